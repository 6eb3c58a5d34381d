// The command line: -f / --filename and the slash options, against exit
// code, console and what the EC was sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_machine.h"
#include "support/host_files.h"

namespace {

using sim_ec::EcOp;

// The image is 4096 bytes, so each completed run erases as many blocks as its /f choice selects
// and never more for the image's own size.
constexpr size_t kImageSize = 4096;
// Each run that opens the image prints this size line before any slash option is looked at.
// Refusals at start-up and files that are not regular print no size line.
const std::string kSizeLine = "\n\rfile size = 4096 bytes\n\r";
// This follows a refused slash option. The help text comes before it for /ah, with the letter in
// either case.
const std::string kPleaseCheck = "Please kindly to check your parameter.";

const std::string kHelp =
    "\n"
    "        /ad -> Autoload Disable                  \n"
    "        /an -> Autoload oN                       \n"
    "        /af -> Autoload oFF                      \n"
    "        /bi -> flash burn in test, syntax: dravin64 filename1 /b filename2\n"
    "        /br -> flash burn in test, It count the file FlashTimes.NSH \n"
    "        /cx -> wait x(0~9) second(s) to do Coldboot.  \n"
    "        /f  -> assign update Flash size 0:64K, 2: 128K, 4:192K, 8:256K\n"
    "        /e  -> erase EC only \n"
    "        /fx -> assign ROM size to write, 1: 64K, 2: 128K, 4: 192K, 8: 256K\n"
    "        /g  -> flash will reserv Gsensor Data ROM for IT8380 \n"
    "        /hx -> wait x(0~9) second(s) to do sHutdown.  \n"
    "        /i  -> don't check EC ID code.           \n"
    "        /k  -> sKip check the AC adapter.        \n"
    "        /l  -> support ITE5570\t\t\t\t\t\t       \n"
    "        /o  -> flash i/O port 0:60/64, 1:62/66, 2:68/6C, 3:6A/6E\n"
    "        /p  -> stay in DOS                       \n"
    "        /r  -> fetch EC ROM code.                \n"
    "        /s  -> update Special ROM type, as MXIC  \n"
    "        /u  -> plugged NODLEX tool. as NODLEX.exe\n"
    "        /v  -> for VPRO system (PS: time >= 4 Second) \n"
    "        /wx -> wait x(0~9) second(s) to do EC reset by watch-dog timeout only support IT8380\n"
    "        /y  -> force to update EC ROM, it's non check project name \n"
    "\n";

// What a run before flash mode sent: port access, the flash-state reset and
// the EC RAM read of InitVariable.
const std::vector<std::string> kInitOnly = {"ioperm 60h+8", "end-flash-run", "quit-flash", "sleep 1",
                                            "ram-read 2002h=80h"};

// Each row is one command line and what it must produce. For a stopped run (nonzero exit), stdout
// and the filtered event log must match exactly. For a completed run, out only has to appear
// somewhere in stdout, and the flash fields are checked.
struct OptionCase {
  const char* name;
  std::vector<std::string> args;  // "{img}" stands for the image's path
  int exit_code;
  std::string out;                // the whole output, or for completed runs a part of it
  // Completed runs: blocks erased and the command port of the flash commands;
  // stopped runs: the whole log as text (empty: no port was touched).
  uint32_t erased_blocks = 0;
  // This is the command port that flash mode must be entered on. The test derives the matching
  // data port from it before the run.
  uint16_t flash_cmd_port = 0x66;
  std::vector<std::string> log = {};
};

// gtest prints only the case name for a failing row, not the whole struct.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class Options : public ::testing::TestWithParam<OptionCase> {};

// Each "{img}" (5 characters) is replaced by the image path, so "{img}.fifo" becomes
// "<dir>/ec.bin.fifo". The search restarts from the front after each replacement.
std::string Expand(std::string text, const std::string& image) {
  for (size_t at; (at = text.find("{img}")) != std::string::npos;) text.replace(at, 5, image);
  return text;
}

// The image, the FIFO and the socket share one temporary directory. The simulated EC's flash pair
// is set to match the row before the run.
TEST_P(Options, ExitCodeConsoleAndCommands) {
  const OptionCase& c = GetParam();
  ec_test::TempDir dir;
  const std::string image = dir.Write("ec.bin", ec_test::MakeImage(kImageSize));
  // A FIFO and a listening socket beside the image ("{img}.fifo",
  // "{img}.socket"): neither may block the run.
  const trevok_test::SpecialFiles special(image + ".fifo", image + ".socket");
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(Expand(arg, image));
  sim_ec::EcMachine sim(4);
  // The data port follows the command port as in SetIO_Port's table: 6Eh gives 6Ah and 6Ch gives
  // 68h. Any other value gives 62h, so /o7 still flashes through 62h/66h.
  sim.ec().SetFlashPair(c.flash_cmd_port == 0x6E ? 0x6A : c.flash_cmd_port == 0x6C ? 0x68 : 0x62,
                        c.flash_cmd_port);

  const ec_test::RunResult run = ec_test::RunDravin64(sim, args);

  EXPECT_EQ(run.exit_code, c.exit_code);
  const std::string out = Expand(c.out, image);
  // EC-space reads and writes are left out, so the log holds only port requests, flash-state
  // commands, sleeps, RAM reads and later steps, as kInitOnly lists them.
  std::vector<std::string> log;
  for (const sim_ec::EcEvent& e : sim.log().events())
    if (e.op != EcOp::kEcRead && e.op != EcOp::kEcWrite) log.push_back(sim_ec::Describe(e));
  // A stopped run must print exactly the expected text and send exactly the expected events. An
  // empty log means that not even the port request was made.
  if (c.exit_code != 0) {
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(log, c.log);
    return;
  }
  // Completed runs print more than the row gives, such as the size and progress, so only the row's
  // text and the verification message are searched for.
  EXPECT_NE(run.out.find(out), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Verfied success"), std::string::npos) << run.out;
  // Each selected block shows up as 64 erase events. For example, /f4 selects 3 blocks, which
  // gives 192.
  EXPECT_EQ(sim.log().Count(EcOp::kErase), c.erased_blocks * 64);
  // Flash mode must be entered exactly once, and on the chosen command port. All flash writes then
  // have to go to that same port.
  const auto entered = sim.log().Only(EcOp::kEnterFlash);
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0].port, c.flash_cmd_port);
  for (const sim_ec::EcEvent& e : sim.log().Only(EcOp::kWrite)) EXPECT_EQ(e.port, c.flash_cmd_port);
  // The last non-EC-space event of a completed run is the shutdown shell command, so nothing may
  // be sent after it.
  EXPECT_EQ(log.back(), "shell sudo shutdown -h now");
}

// The /f digit sets the block count: 8 or none gives 4 blocks (256K), 4 gives 3 (192K), 2 gives 2
// (128K), and 0 or any other character gives 1 (64K). The /o digit picks the pair: 2 gives
// 68h/6Ch, 3 gives 6Ah/6Eh, and any other digit keeps 62h/66h.
const OptionCase kOptionCases[] = {
    // Start-up refusals: nothing reaches the ports.
    {"NoImageOption", {}, 1, "Error in opening file (no -f or --filename given)"},
    {"OnlySlashOptions", {"/f8"}, 1, "Error in opening file (no -f or --filename given)"},
    {"WrongDashOption", {"-x", "-f", "{img}"}, 1, "Usage: dravin64 [...]\n"},
    {"DashFWithoutName", {"-f"}, 1, "Usage: dravin64 [...]\n"},
    {"MissingFile", {"-f", "{img}.missing"}, 1, "Error in opening file {img}.missing"},
    // Not a regular file: refused as one that cannot be opened, no size shown.
    {"DirectoryAsImage", {"-f", "."}, 1, "Error in opening file ."},
    {"DeviceAsImage", {"--filename", "/dev/null"}, 1, "Error in opening file /dev/null"},
    {"FifoAsImage", {"-f", "{img}.fifo"}, 1, "Error in opening file {img}.fifo"},
    {"SocketAsImage", {"-f", "{img}.socket"}, 1, "Error in opening file {img}.socket"},
    // Stopped after InitVariable.
    {"HelpThenParameterMessage", {"-f", "{img}", "/ah"}, 1, kSizeLine + kHelp + kPleaseCheck, 0, 0x66, kInitOnly},
    {"BurnInIgnoresWhatFollows", {"-f", "{img}", "/bi", "/zz", "/ah"}, 1, kSizeLine, 0, 0x66, kInitOnly},
    // The letter in either case; the choice after /a and /b only in lower case.
    {"BurnInUpperCaseLetter", {"-f", "{img}", "/Bi"}, 1, kSizeLine, 0, 0x66, kInitOnly},
    {"BurnInUpperCaseChoice", {"-f", "{img}", "/BI"}, 1, kSizeLine + kPleaseCheck, 0, 0x66, kInitOnly},
    {"HelpUpperCaseLetter", {"-f", "{img}", "/Ah"}, 1, kSizeLine + kHelp + kPleaseCheck, 0, 0x66, kInitOnly},
    {"HelpUpperCaseChoice", {"-f", "{img}", "/aH"}, 1, kSizeLine + kPleaseCheck, 0, 0x66, kInitOnly},
    {"AutoloadUpperCaseChoice", {"-f", "{img}", "/AD"}, 1, kSizeLine + kPleaseCheck, 0, 0x66, kInitOnly},
    {"FetchRom", {"-f", "{img}", "/r"}, 1, kSizeLine, 0, 0x66, kInitOnly},
    {"FetchRomThenWrongOption", {"-f", "{img}", "/r", "/q"}, 1, kSizeLine + kPleaseCheck, 0, 0x66, kInitOnly},
    {"UnknownLetter", {"-f", "{img}", "/z"}, 1, kSizeLine + kPleaseCheck, 0, 0x66, kInitOnly},
    {"SlashAlone", {"-f", "{img}", "/"}, 1, kSizeLine + kPleaseCheck, 0, 0x66, kInitOnly},
    {"AutoloadWrongChoice", {"-f", "{img}", "/ax"}, 1, kSizeLine + kPleaseCheck, 0, 0x66, kInitOnly},
    {"BurnInWrongChoice", {"-f", "{img}", "/bq"}, 1, kSizeLine + kPleaseCheck, 0, 0x66, kInitOnly},
    {"PortWithoutDigit", {"-f", "{img}", "/o"}, 1, kSizeLine + kPleaseCheck, 0, 0x66, kInitOnly},
    {"PortWithLetter", {"-f", "{img}", "/ox"}, 1, kSizeLine + kPleaseCheck, 0, 0x66, kInitOnly},
    {"WrongOptionAfterGoodOnes", {"-f", "{img}", "/k", "/f8", "/x"}, 1, kSizeLine + kPleaseCheck, 0, 0x66,
     kInitOnly},
    // Completed runs. The 4096-byte image leaves the block count as given.
    {"NoOptions", {"-f", "{img}"}, 0, "Rom Size(256)K", 4},
    {"LongOption", {"--filename", "{img}"}, 0, "Rom Size(256)K", 4},
    {"LongOptionWithEquals", {"--filename={img}", "/f2"}, 0, "Rom Size(128)K", 2},
    {"FlashSize8", {"-f", "{img}", "/f8"}, 0, "Rom Size(256)K", 4},
    {"FlashSize4", {"-f", "{img}", "/f4"}, 0, "0x04      Rom Size(192)K", 3},
    {"FlashSize2", {"-f", "{img}", "/f2"}, 0, "0x01      Rom Size(128)K", 2},
    {"FlashSize0", {"-f", "{img}", "/f0"}, 0, "Rom Size(64)K", 1},
    {"FlashSizeLetter", {"-f", "{img}", "/fz"}, 0, "Rom Size(64)K", 1},
    {"FlashSizeUpperCase", {"-f", "{img}", "/F2"}, 0, "Rom Size(128)K", 2},
    {"SlashOptionBeforeDashF", {"/f2", "-f", "{img}"}, 0, "Rom Size(128)K", 2},
    {"LaterWordsNeedNoSlash", {"-f", "{img}", "/k", "xf2"}, 0, "Rom Size(128)K", 2},
    {"PortPair3", {"-f", "{img}", "/o3"}, 0, "Rom Size(256)K", 4, 0x6E},
    {"PortPair3UpperCase", {"-f", "{img}", "/O3"}, 0, "Rom Size(256)K", 4, 0x6E},
    {"PortPair2", {"-f", "{img}", "/o2"}, 0, "Rom Size(256)K", 4, 0x6C},
    {"PortPairOtherDigit", {"-f", "{img}", "/o7"}, 0, "Rom Size(256)K", 4, 0x66},
    {"AcceptedOptions",
     {"-f", "{img}", "/ad", "/an", "/af", "/br", "/c5", "/h", "/w9", "/e12", "/g", "/i", "/k", "/l", "/p", "/s",
      "/u", "/v", "/y"},
     0, "Rom Size(256)K", 4},
    {"AcceptedOptionsUpperCaseLetters",
     {"-f", "{img}", "/Ad", "/Br", "/C5", "/H", "/W9", "/E12", "/G", "/I", "/K", "/L", "/P", "/S", "/U", "/V",
      "/Y"},
     0, "Rom Size(256)K", 4},
};

// Each row's name becomes the test's name, so names must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Dravin64, Options, ::testing::ValuesIn(kOptionCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// The pairs 68h/6Ch and 6Ah/6Eh lie outside 60h..67h: their ports are asked
// for after the options, before any byte goes to them.
TEST(OptionsPorts, SelectedPairOutsideTheFirstRangeIsRequested) {
  ec_test::TempDir dir;
  const std::string image = dir.Write("ec.bin", ec_test::MakeImage(kImageSize));
  sim_ec::EcMachine sim(4);
  sim.ec().SetFlashPair(0x6A, 0x6E);
  // /o3 selects 6Ah/6Eh. The simulated EC was moved to that pair, so the run completes only if its
  // flash traffic goes there.
  ASSERT_EQ(ec_test::RunDravin64(sim, {"-f", image, "/o3"}).exit_code, 0);
  const auto requests = sim.log().Only(EcOp::kPortAccess);
  // The first request is the 60h+8 range asked for at start. After the options are read, the
  // chosen pair's two ports are requested one port each, data port first.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(sim_ec::Describe(requests[1]), "ioperm 6Ah+1");
  EXPECT_EQ(sim_ec::Describe(requests[2]), "ioperm 6Eh+1");
}

}  // namespace
