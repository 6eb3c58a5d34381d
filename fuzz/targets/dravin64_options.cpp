// dravin64's slash options: the words after the image file name (the input
// split at NUL bytes), read into the parameter record. Every field keeps a
// value the program can act on.
#include <cstdio>
#include <string>
#include <vector>

#include "dravin64/context.h"
#include "dravin64/ec_port.h"
#include "dravin64/options.h"

namespace {

// The options touch no port; a machine that would is a finding.
class NoMachine final : public dravin64::Machine {
 public:
  // Every override except the two sleeps ends the run through Fail, naming the access, so any port
  // request, port read or write, or shell command made while parsing options shows up as a crash.
  int RequestPorts(uint16_t, uint16_t) override { return Fail("ports"); }
  uint8_t In(uint16_t) override { return static_cast<uint8_t>(Fail("port read")); }
  void Out(uint16_t, uint8_t) override { Fail("port write"); }
  void SleepMicroseconds(uint32_t) override {}
  void SleepSeconds(uint32_t) override {}
  void RunShellCommand(const char *) override { Fail("shell command"); }

 private:
  // Fail is typed int only so RequestPorts and In can return its result; it aborts and never
  // returns.
  static int Fail(const char *what) {
    std::fprintf(stderr, "==fuzz== the options reached the machine: %s\n", what);
    std::abort();
  }
};

// An abort is what libFuzzer records as a crash, with the message naming the broken rule.
void Check(bool condition, const char *what) {
  if (condition) return;
  std::fprintf(stderr, "==fuzz== invariant broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  // Opened once for the driver's life; both output streams of the context write here.
  static std::FILE *Sink = std::fopen("/dev/null", "w");
  std::vector<std::string> Words = {"dravin64", "-f", "EC.BIN"};
  std::string Word;
  // Splits the input at NUL bytes, so "/a\0/b" adds "/a" and "/b"; bytes are dropped once 64 words
  // are held, and the trailing word is still pushed, even when empty.
  for (size_t i = 0; i < Size && Words.size() < 64; ++i) {
    if (Data[i] == 0) {
      Words.push_back(Word);
      Word.clear();
    } else {
      Word.push_back(static_cast<char>(Data[i]));
    }
  }
  Words.push_back(Word);
  std::vector<char *> Argv;
  for (std::string &W : Words) Argv.push_back(W.data());
  Argv.push_back(nullptr);

  NoMachine Machine;
  dravin64::Context Ctx{Machine, Sink, Sink};
  // The starting record is set before parsing, so fields no option changes are checked from known
  // values.
  Ctx.gParameter.block_count = 1;
  dravin64::SetIO_Port(Ctx, 1);
  // Argv[2] is "EC.BIN", handed over as the image file name.
  dravin64::AnalysisParameter(Ctx, static_cast<int>(Words.size()), Argv.data(), Argv[2]);

  const dravin64::Parameter &P = Ctx.gParameter;
  Check(P.block_count >= 1 && P.block_count <= 4, "block count 1 to 4");
  Check((P.data_port == 0x60 && P.cmd_port == 0x64) || (P.data_port == 0x62 && P.cmd_port == 0x66) ||
            (P.data_port == 0x68 && P.cmd_port == 0x6C) || (P.data_port == 0x6A && P.cmd_port == 0x6E),
        "one of the four port pairs");
  Check(P.after_flash == 0 || P.after_flash == 'c' || P.after_flash == 'h' || P.after_flash == 'w',
        "after-flash action");
  Check(P.after_flash_seconds <= 9, "after-flash seconds");
  Check(P.autoload == 0 || P.autoload == 'd' || P.autoload == 'n' || P.autoload == 'f', "autoload choice");
  return 0;
}
