// A run that reaches the update body: the firmware calls in their order, the
// completion after EndProgram, the trace in the log file with -dbg.
#include "shell_run_fixture.h"

namespace shell_run_test {
namespace {

constexpr EFI_GUID kOverrideGuid = {0x382AF2BB, 0xFFFF, 0xABCD, {0xAA, 0xEE, 0xCC, 0xE0, 0x99, 0x33, 0x88, 0x77}};

class GoldenRun : public ShellRunTest {
 protected:
  void SetUp() override {
    WriteFile("platform.ini", "[FlashComplete]\nAction=2\n");
    WriteFile("BIOS.BIN", std::string(4096, '\xA5'));
    // Left behind by an earlier secure-capsule hand-over: every shell run
    // deletes both.
    board.variables.SetText(kOverrideGuid, u"FlashINISettings", "[Region]\nBIOS=1\n");
    board.variables.SetText(kOverrideGuid, u"FlashCommand", "-all");
  }
};

TEST_F(GoldenRun, CallsTheFirmwareInOrderUpToTheUpdateBody) {
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));  // 4 KiB without a BVDT: refused before the update route

  const std::vector<TakenCall> expected = {
      Call(0x83),                                        // reserved memory
      Call(0x10),                                        // tool information and permission
      Hook(0x01),                                        // AP Launch
      Call(0x11),                                        // platform information
      Call(0x1E), Call(0x13),                            // whole ROM map, decoded on the flash part
      Call(0x00),                                        // "SetupMode": secure boot capable
      Call(0x1C),                                        // anti-theft
      Call(0x00), Call(0x01), Call(0x00), Call(0x01),    // both override variables deleted
      Call(0x12),                                        // ROM map
      Call(0x1D),                                        // the settings passed on
      Call(0x19),                                        // the parameter words
      Call(0x17),                                        // a 4 KiB image: is it the BIOS region?
      Call(0x48),                                        // the secure-flash probe: not supported, legacy
      Call(0x4C),                                        // the OEM secure-flash probe: not supported
      Call(0x4D),                                        // the firmware's own image check: allowed
      Hook(0x00),                                        // AP Terminate (EndProgram)
      Call(0x16),                                        // flash complete
  };
  EXPECT_EQ(Taken(), expected);
  // No setting of this platform.ini is for the firmware, and no word was given.
  EXPECT_EQ(live().settingsReceived, (std::vector<sim::SettingsTables>{{{}, {}, {}, true}}));
  EXPECT_EQ(live().parameterWords.received, (std::vector<std::vector<std::string>>{{""}}));
  EXPECT_FALSE(live().variables.Contains(kOverrideGuid, u"FlashINISettings"));
  EXPECT_FALSE(live().variables.Contains(kOverrideGuid, u"FlashCommand"));
  // A failed run returns to the OS whatever the settings ask for, at once.
  ASSERT_EQ(live().completions.size(), 1u);
  EXPECT_EQ(live().completions[0], (sim::CompletionRequest{0, 0, 0}));
  const std::vector<sim::ZentiCall> hooks = handler().CallsTo(0x1F);
  const std::vector<sim::ZentiCall> completes = handler().CallsTo(0x16);
  EXPECT_LT(completes.back().timeNs - hooks.back().timeNs, 1'000'000'000u);
  EXPECT_TRUE(IsWorkBufferHeld());  // released by a failure of the set-up or the unload only
}

// Only "not found" (10h) spares the delete: a question that fails otherwise,
// or a left-over too large for the read, still ends with both deleted.
struct LeftOverCase {
  const char *name;
  uint8_t readStatus;  // of both existence questions; 0 for the board's answer
  size_t iniBytes;     // size of the left-over FlashINISettings
};
void PrintTo(const LeftOverCase &c, std::ostream *out) { *out << c.name; }

const LeftOverCase kLeftOvers[] = {
    {"QuestionFails", 0x03, 16},
    {"LargerThanTheRead", 0, 0x4001},
};

class LeftOverVariables : public GoldenRun, public ::testing::WithParamInterface<LeftOverCase> {};

TEST_P(LeftOverVariables, AreDeletedUnlessTheFirmwareSaysNotFound) {
  const LeftOverCase &c = GetParam();
  board.variables.Set(kOverrideGuid, u"FlashINISettings", std::vector<uint8_t>(c.iniBytes, '['));
  Start();
  if (c.readStatus != 0) handler().ScriptStatuses(0x00, {0x00, c.readStatus, c.readStatus});  // SetupMode first
  EXPECT_TRUE(Run({u"-pw"}));
  EXPECT_FALSE(live().variables.Contains(kOverrideGuid, u"FlashINISettings"));
  EXPECT_FALSE(live().variables.Contains(kOverrideGuid, u"FlashCommand"));
  EXPECT_EQ(CountTaken(0x01), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, LeftOverVariables, ::testing::ValuesIn(kLeftOvers),
                         [](const ::testing::TestParamInfo<LeftOverCase> &info) { return info.param.name; });

TEST_F(GoldenRun, DbgWritesTheRunsTraceToTheLogFile) {
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN", u"-dbg"}));
  std::optional<std::string> log = ReadFile("KESTRO-Secure.Log");
  ASSERT_TRUE(log.has_value());
  // The switches are set from "-dbg" right after the run began.
  for (const char *line : {"===> ProcessArgument\r\n", "===> Initialize\r\n", "<=== Initialize\r\n",
                           "===> CallingNecessarySmi\r\n", "<=== CallingNecessarySmi\r\n",
                           "===> FuncChk_configure\r\n", "<=== FuncChk_configure\r\n", "===> FuncUpd_Legacy\r\n",
                           "<=== ShellFlashMain (BIOS update failed)\r\n", "===> EndProgram\r\n",
                           "<=== EndProgram\r\n"})
    EXPECT_NE(log->find(line), std::string::npos) << line;
  EXPECT_LT(log->find("===> Initialize"), log->find("===> CallingNecessarySmi"));
  EXPECT_LT(log->find("===> CallingNecessarySmi"), log->find("===> FuncChk_configure"));
}

}  // namespace
}  // namespace shell_run_test
