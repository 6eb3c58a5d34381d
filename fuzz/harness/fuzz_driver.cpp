/*
 * Builds the fixtures that every fuzz target shares, each on first use. Driver loads the driver
 * into a front end, Firmware attaches simulated firmware to that front end's platform and opens
 * the driver's channel, and WorkDirectory adds a temporary host directory as a volume. Each
 * fixture is a function-local static made by a lambda and never freed, so its setup runs once per
 * process and every input sees the same driver state. MemoryBalance compares pool and page counts
 * around one input. The word splitters turn raw fuzz bytes into NUL-separated words.
 */
#include "harness/fuzz_driver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/log.h"
#include "control/config/settings_walker.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/smi_discovery.h"
#include "sim/uefi/failure.h"
#include "uefi/globals.h"

namespace fuzz {
namespace {

// A prompt with no scripted key is what a person at the keyboard would
// answer later; every other misuse of the platform (a double free, a write
// into a red zone) is a finding.
void OnPlatformFailure(const std::string &message) {
  if (message.find("no key left") != std::string::npos) return;
  Fail("simulated platform: " + message);
}

}  // namespace

front_end::FrontEnd &Driver() {
  static front_end::FrontEnd *driver = [] {
    // The handler is installed before the driver loads, so a platform misuse during loading is
    // already a finding.
    sim::SetFailureHandler(OnPlatformFailure);
    auto *made = new front_end::FrontEnd([](const std::string &message) { Fail("front end: " + message); });
    // Freed pool blocks come back after 16 MiB instead of the whole pool: a
    // target's inputs then reuse pages already touched, not fresh ones.
    made->Platform().Memory().SetPoolBumpBytes(16ull << 20);
    // A failed load aborts the process, since no target could run without the driver.
    if (made->LoadDriver().status != EFI_SUCCESS) Fail("the driver did not load");
    UefiLibInitialize(nullptr, made->Platform().SystemTable());
    InitialIniConfig();
    SetLogSetting(0, 0, 0);
    return made;
  }();
  return *driver;
}

sim::SimulatedFirmware &Firmware() {
  static sim::SimulatedFirmware *firmware = [] {
    auto *made = new sim::SimulatedFirmware(Driver().Platform());
    // Driver() runs first through the constructor argument, so the driver is loaded before its SMI
    // buffers and channel are set up.
    if (!AllocateSmiBuffers() || !InitialSmi()) Fail("the firmware channel did not open");
    return made;
  }();
  return *firmware;
}

const std::filesystem::path &WorkDirectory() {
  static const std::filesystem::path *directory = [] {
    char pattern[] = "/tmp/trevok-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Fail("no temporary directory");
    auto *made = new std::filesystem::path(pattern);
    front_end::ShellSetup setup;
    setup.volume = &Driver().AddVolume(*made);
    // The volume is added before PrepareShellRun, so the shell run starts from the new directory.
    Driver().PrepareShellRun(setup);
    return made;
  }();
  return *directory;
}

void ForgetConsole() { Driver().Console().ClearTranscript(); }

void Fail(const std::string &message) {
  std::fprintf(stderr, "==fuzz== %s\n", message.c_str());
  std::abort();
}

MemoryBalance::MemoryBalance() {
  // The transcript is dropped before the counts are taken, so the baseline does not depend on
  // earlier inputs.
  ForgetConsole();
  pool_ = Driver().Platform().Memory().PoolBlocksInUse();
  pages_ = Driver().Platform().Memory().PagesInUse();
}

MemoryBalance::~MemoryBalance() {
  const uint64_t pool = Driver().Platform().Memory().PoolBlocksInUse();
  const uint64_t pages = Driver().Platform().Memory().PagesInUse();
  // Any change in either count fails, whether it grew or shrank.
  if (pool != pool_ || pages != pages_)
    Fail("memory left allocated: pool blocks " + std::to_string(pool_) + " -> " + std::to_string(pool) +
         ", pages " + std::to_string(pages_) + " -> " + std::to_string(pages));
  ForgetConsole();
}

bool IsTerminated(const char *Text, size_t Size) {
  for (size_t i = 0; i < Size; ++i)
    if (Text[i] == 0) return true;
  return false;
}

bool IsTerminated(const char16_t *Text, size_t Count) {
  for (size_t i = 0; i < Count; ++i)
    if (Text[i] == 0) return true;
  return false;
}

std::vector<std::string> SplitWords(const uint8_t *Data, size_t Size, size_t MaxWords) {
  // Starts with one empty word, so empty input gives one empty word. Example: "a\0\0b" with
  // MaxWords 3 gives "a", "", "b". With MaxWords 2 it gives "a", "" and stops at the second NUL,
  // dropping "b".
  std::vector<std::string> words(1);
  for (size_t i = 0; i < Size; ++i) {
    if (Data[i] != 0) {
      words.back().push_back(static_cast<char>(Data[i]));
    } else if (words.size() < MaxWords) {
      words.emplace_back();
    } else {
      break;
    }
  }
  return words;
}

std::vector<std::u16string> SplitWords16(const uint8_t *Data, size_t Size, size_t MaxWords) {
  std::vector<std::u16string> wide;
  for (const std::string &word : SplitWords(Data, Size, MaxWords)) {
    std::u16string text;
    // Casting through uint8_t maps bytes 0x80 to 0xFF to U+0080 to U+00FF, rather than
    // sign-extending them.
    for (char c : word) text.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    wide.push_back(text);
  }
  return wide;
}

}  // namespace fuzz
