// The settings and options a shell run leaves in "FlashINISettings" and
// "FlashCommand" before a secure-capsule hand-over: what is stored, and the
// one capsule run that applies and deletes them.
#include "capsule_run_fixture.h"
#include "control/config/override_variables.h"

namespace capsule_run_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Text(const std::vector<uint8_t> &bytes) { return std::string(bytes.begin(), bytes.end()); }

class OverrideVariables : public CapsuleRunTest {
 protected:
  OverrideVariables() {
    SetBios();
    SetIni(std::string(kTraceToLog) + "[FlashComplete]\nAction=2\n");
  }
  std::vector<uint8_t> Stored(const char16_t *name) {
    const std::vector<uint8_t> *data = live().variables.Find(kOverrideGuid, name);
    return data != nullptr ? *data : std::vector<uint8_t>();
  }
  std::u16string StoredCommand() {
    const std::vector<uint8_t> bytes = Stored(u"FlashCommand");
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return text;
  }
};

// A shell run keeps its platform.ini and command line; before it would hand
// a capsule over, both are stored. The next capsule run takes them, once.
TEST_F(OverrideVariables, AShellRunsSettingsActOnTheNextCapsuleRunOnly) {
  WriteFile("platform.ini",
            "; kept from the shell run\n[Log_file]\nFlag=1\nLevel=4\n[Version]\nMajor=1\n[FlashComplete]\n"
            "Action=1\n[MULTI_FD]\nFlag=0\n[Options]\nA=1\n");
  WriteImage("BIOS.BIN", newImage);
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN", u"-forceit", u"-n", u"-dbg"}));
  SetIniOverrideVariable(NULL, 0);
  SetCommandOverrideVariable(NULL, 0);

  EXPECT_EQ(Text(Stored(u"FlashINISettings")), "[Log_file]\nFlag=1\nLevel=4\n[FlashComplete]\nAction=1\n");
  const std::string shellLog = Log();
  EXPECT_THAT(shellLog, HasSubstr(" Variable FlashINISettings()\r\n-----+---------------------------\r\n"
                                  "       Version\r\n       MULTI_FD\r\n       Option\r\n"));
  EXPECT_NE(StoredCommand().find(u"-forceit"), std::u16string::npos);
  EXPECT_EQ(StoredCommand().back(), u'\0');

  // The first capsule run: the shell run's settings replace the INI slot's,
  // and only the options that may override are taken ("-n" is not).
  live().completions.clear();
  EXPECT_TRUE(RunCapsule());
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 1, 1}}));
  EXPECT_FALSE(HasOverride(u"FlashINISettings"));
  EXPECT_FALSE(HasOverride(u"FlashCommand"));
  std::string log = Log().substr(shellLog.size());
  EXPECT_THAT(log, HasSubstr(" Command -forceit\r\n"));
  EXPECT_THAT(log, HasSubstr(" Reference command from Variable\r\n"));
  EXPECT_THAT(log, Not(HasSubstr("Reference configure from capsule")));
  EXPECT_THAT(Console(), Not(HasSubstr("Settings buffer is empty!")));

  // The run after it has only its own INI slot.
  const size_t before = Log().size();
  EXPECT_TRUE(RunCapsule());
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 1, 1}, {0, 2, 1}}));
  log = Log().substr(before);
  EXPECT_THAT(log, HasSubstr("Reference configure from capsule"));
  EXPECT_THAT(log, Not(HasSubstr(" Command -forceit")));
  EXPECT_TRUE(Flash() == Expected());
}

// Sections pass whole from their '[' to the next; an empty one ("[[") is
// passed over and the rest still stored.
TEST_F(OverrideVariables, StoresEachKeptSectionWhole) {
  Start();
  EXPECT_TRUE(Run({u"-pw"}));  // the channel open
  const std::string text = "lead\n[[UI]\nA=1\n[options]\nB=2\n[[]\n[Region]\nBIOS=1\n";
  SetIniOverrideVariable(text.data(), static_cast<UINT32>(text.size()));
  EXPECT_EQ(Text(Stored(u"FlashINISettings")), "[UI]\nA=1\n[]\n[Region]\nBIOS=1\n");
}

// More than the variable functions carry: nothing is stored.
TEST_F(OverrideVariables, ATooLargeTextIsNotStored) {
  Start();
  EXPECT_TRUE(Run({u"-pw"}));
  const size_t writes = CountTaken(0x01);
  const std::string text = "[UI]\n" + std::string(0x4000, 'x');
  SetIniOverrideVariable(text.data(), static_cast<UINT32>(text.size()));
  EXPECT_FALSE(HasOverride(u"FlashINISettings"));
  EXPECT_EQ(CountTaken(0x01), writes);
}

// Without a saved command line nothing is stored.
TEST_F(CapsuleRunTest, NoSavedCommandLineStoresNothing) {
  Start();
  EXPECT_FALSE(RunCapsule());  // the channel open; a capsule run has no command line
  SetCommandOverrideVariable(NULL, 0);
  EXPECT_FALSE(HasOverride(u"FlashCommand"));
}

// A variable that cannot be what a shell run stored is not applied: the run
// takes its INI slot, and only a variable it could read is deleted.
struct LeftOverCase {
  const char *name;
  std::vector<uint8_t> iniVariable;   // empty: none
  std::vector<uint8_t> commandVariable;
  bool iniKept;      // left in place (a failed read)
  bool commandKept;
};
void PrintTo(const LeftOverCase &c, std::ostream *out) { *out << c.name; }

std::vector<uint8_t> Utf16(const std::u16string &text, bool terminated = true) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (terminated) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

const LeftOverCase kLeftOvers[] = {
    {"BinarySettings", {'[', 'U', 'I', ']', 0, 1, 2, 3}, {}, false, false},
    {"OneByte", {'['}, {}, true, false},
    {"LargerThanTheRead", std::vector<uint8_t>(0x4001, '['), {}, true, false},
    {"OddSizedCommand", {}, {'-', 0, 'a', 0, 'l', 0, 'l', 0, 0}, false, false},
    {"UnterminatedCommand", {}, Utf16(u"-forceit", false), false, false},
    {"CommandWithControls", {}, Utf16(u"-forceit\x01"), false, false},
};

// A capsule without images: the run ends soon after the configuration.
class MalformedOverride : public CapsuleRunTest, public ::testing::WithParamInterface<LeftOverCase> {
 protected:
  MalformedOverride() { SetIni(kTraceToLog); }
};

TEST_P(MalformedOverride, IsNotApplied) {
  const LeftOverCase &c = GetParam();
  if (!c.iniVariable.empty()) board.variables.Set(kOverrideGuid, u"FlashINISettings", c.iniVariable);
  if (!c.commandVariable.empty()) board.variables.Set(kOverrideGuid, u"FlashCommand", c.commandVariable);
  Start();
  EXPECT_FALSE(RunCapsule());

  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("(ini file found in: Capsule )"));
  EXPECT_THAT(log, Not(HasSubstr(" Command -")));
  EXPECT_THAT(log, Not(HasSubstr("Reference command from Variable")));
  EXPECT_EQ(HasOverride(u"FlashINISettings"), c.iniKept);
  EXPECT_EQ(HasOverride(u"FlashCommand"), c.commandKept);
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedOverride, ::testing::ValuesIn(kLeftOvers),
                         [](const ::testing::TestParamInfo<LeftOverCase> &info) { return info.param.name; });

}  // namespace
}  // namespace capsule_run_test
