// The steps around the update body: the "-u" prompt, the choice of the EC
// write that follows the BIOS, and the end of a run that updated the BIOS.
#include "control/files/files.h"
#include "control/command_line/command_table.h"
#include "control/config/settings_walker.h"
#include "control/run/ec_after_bios.h"
#include "control/run/flash_confirm.h"
#include "base/log.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/images/secure_capsule.h"
#include "image_builders/secure_capsule.h"
#include "shell_run_fixture.h"

namespace shell_run_test {
namespace {

constexpr const char *kQuestion = "\r\n                Dangerous! Do you want to flash BIOS? (Y/N)\r\n";

TEST_F(ShellRunTest, ConfirmFlashTakesOnlyYes) {
  Start();
  ASSERT_TRUE(RunWithoutEnd({u"-pw"}));  // the channel is open for the dialog's hook points
  struct {
    EFI_INPUT_KEY key;
    bool confirmed;
  } const keys[] = {
      {{0, u'Y'}, true}, {{0, u'y'}, true}, {{0, u'n'}, false}, {{SCAN_ESC, 0}, false}, {{0, u'\r'}, false}};
  for (const auto &k : keys) {
    fe.Console().ClearTranscript();
    fe.Keys().PushKey(k.key);
    const size_t before = Taken().size();
    EXPECT_EQ(ConfirmFlash() != FALSE, k.confirmed) << static_cast<int>(k.key.UnicodeChar);
    EXPECT_EQ(Console(),
              k.confirmed ? std::string(kQuestion) : std::string(kQuestion) + "\r\n                Exit by user.\r\n");
    EXPECT_EQ(TakenFrom(before), (std::vector<TakenCall>{Hook(0x05), Hook(0x06)}));
  }
}

struct EcRuleCase {
  const char *name;
  std::vector<uint8_t> options;
  bool capsuleWithEc;  // the input was a secure capsule with an EC slot and no BIOS
  uint8_t progressBar;
  const char *logLine;  // nullptr: no EC write
};
void PrintTo(const EcRuleCase &c, std::ostream *out) { *out << c.name; }

const EcRuleCase kEcRules[] = {
    {"Nothing", {}, false, 1, nullptr},
    {"EcbpFirst", {CMD_EC_BIOS_PERCENT, CMD_EC_WITH_BIOS}, true, 0, " Command -ecbp\r\n"},
    {"Ecb", {CMD_EC_WITH_BIOS}, false, 1, " Command -ecb\r\n"},
    {"CapsuleEcWithBar", {}, true, 1, " ProgressBar=1\r\n"},
    {"CapsuleEcWithoutBar", {}, true, 0, " ProgressBar=0\r\n"},
};

class EcAfterBios : public ShellRunTest, public ::testing::WithParamInterface<EcRuleCase> {};

TEST_P(EcAfterBios, FirstRuleThatAppliesWrites) {
  const EcRuleCase &c = GetParam();
  Start();
  fe.PrepareShellRun(RunSetup({}));
  InitialIniConfig();
  IniSettings.UpdateEC.Progress_Bar = c.progressBar;
  for (uint8_t id : c.options) SetCommandFlag(id, 1);
  if (c.capsuleWithEc) {
    image_builders::Bytes capsule =
        image_builders::SecureCapsuleBuilder().withDriver().ec(image_builders::Bytes(0x100, 0xEC)).build();
    ASSERT_TRUE(IsSecureImageCheck(capsule.data(), static_cast<UINT32>(capsule.size())));
  }
  SetLogFileSink(AppendBufferToFile);
  SetLogSetting(1, 4, 0);
  // No EC image is kept here: every write that is tried fails.
  EXPECT_EQ(UpdateEcAfterBios() != FALSE, c.logLine == nullptr);
  const std::string log = ReadFile("KESTRO-Secure.Log").value_or("");
  if (c.logLine == nullptr) {
    EXPECT_EQ(log.find("===> UpdateEc\r\n"), std::string::npos);
    return;
  }
  EXPECT_NE(log.find(std::string(c.logLine) + "===> UpdateEc\r\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Table, EcAfterBios, ::testing::ValuesIn(kEcRules),
                         [](const ::testing::TestParamInfo<EcRuleCase> &info) { return info.param.name; });

// After a BIOS update the run prints its closing line, then (with Pause set)
// waits for a key between the dialog hook points; only then does the front
// end's EndProgram report the end.
TEST_F(ShellRunTest, UpdatedRunEndsWithTheClosingLineAndThePause) {
  constexpr uint32_t kRomSize = 0x100000;
  board.flash.size = kRomSize;
  board.flash.wholeRomMap = sim::DefaultWholeRomMap(kRomSize);
  board.flash.contents.assign(kRomSize, 0x11);
  WriteFile("platform.ini", "[FlashComplete]\nPause=1\n");
  WriteFile("BIOS.BIN", RomWithBvdt(kRomSize, '\x77'));
  Start();
  fe.Keys().PushText(u"x");
  EXPECT_TRUE(Run({u"BIOS.BIN"}));

  const std::string console = Console();
  const std::string ending = "\r\n                           Update Progress: Completed\r\n"
                             "\r\n                           Press any key to continue... ";
  ASSERT_GE(console.size(), ending.size());
  EXPECT_EQ(console.substr(console.size() - ending.size()), ending);
  EXPECT_EQ(fe.Keys().KeysConsumed(), 1u);
  const std::vector<TakenCall> taken = Taken();
  ASSERT_GE(taken.size(), 4u);
  EXPECT_EQ(std::vector<TakenCall>(taken.end() - 4, taken.end()),
            (std::vector<TakenCall>{Hook(0x05), Hook(0x06), Hook(0x00), Call(0x16)}));
  ASSERT_EQ(live().completions.size(), 1u);
  EXPECT_EQ(live().completions[0].status, COMPLETE_STATUS_FLASH_ENTIRE);
}

}  // namespace
}  // namespace shell_run_test
