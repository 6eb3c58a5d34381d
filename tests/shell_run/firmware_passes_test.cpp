// What a shell run tells the firmware before its update body: the settings
// marked for it (1Dh) and the parameter words (19h), whatever it answers.
#include "shell_run_fixture.h"

namespace shell_run_test {
namespace {

using Words = std::vector<std::vector<std::string>>;

struct WordsCase {
  const char *name;
  std::vector<std::u16string> arguments;
  const char *platformIni;
  bool ecSlotData;  // the driver file carries an EC image
  std::vector<std::string> words;
};
void PrintTo(const WordsCase &c, std::ostream *out) { *out << c.name; }

const WordsCase kWords[] = {
    {"NoWord", {u"BIOS.BIN"}, "", false, {""}},
    {"CustomerWordUpperCased", {u"BIOS.BIN", u"-OemCus", u"cus01"}, "", false, {"CUS01"}},
    {"CustomerSettingsThenDefaultWords",
     {u"BIOS.BIN", u"-mfg", u"-OemCus", u"cus01", u"-ecb"},
     "[ParamForBiosReference]\nParam1=alpha\nParam3=Beta\n",
     false,
     {"CUS01", "ALPHA", "BETA", "ECCMD", "MFG"}},
    {"EcBiosPercent", {u"BIOS.BIN", u"-ecbp"}, "", false, {"ECCMD"}},
    {"EcImageInTheDriverFile", {u"BIOS.BIN"}, "", true, {"ECCMD"}},
    {"MfgAlone", {u"BIOS.BIN", u"-mfg"}, "", false, {"MFG"}},
    {"EcOnlyUpdate", {u"BIOS.BIN", u"-ec"}, "", false, {"ECCMD"}},
    {"EcPercentOnlyUpdate", {u"BIOS.BIN", u"-ecp"}, "", false, {"ECCMD"}},
};

class ParameterWords : public ShellRunTest, public ::testing::WithParamInterface<WordsCase> {};

TEST_P(ParameterWords, ReachTheFirmwareAfterTheSettings) {
  const WordsCase &c = GetParam();
  WriteFile("platform.ini", c.platformIni);
  WriteFile("BIOS.BIN", std::string(4096, '\xA5'));
  if (c.ecSlotData) slots.setData(image_slots::SlotId::Ec, image_slots::Bytes(64, 0xEC));
  Start();
  Run(c.arguments);
  EXPECT_EQ(live().parameterWords.received, Words{c.words});
  const std::vector<TakenCall> taken = Taken();
  const auto settings = std::find(taken.begin(), taken.end(), Call(0x1D));
  ASSERT_NE(settings, taken.end());
  EXPECT_EQ(settings[1], Call(0x19));
}

INSTANTIATE_TEST_SUITE_P(Table, ParameterWords, ::testing::ValuesIn(kWords),
                         [](const ::testing::TestParamInfo<WordsCase> &info) { return info.param.name; });

// The EC word is announced once in the log; the other words are not.
TEST_F(ShellRunTest, TheEcWordIsLogged) {
  WriteFile("BIOS.BIN", std::string(4096, '\xA5'));
  Start();
  Run({u"BIOS.BIN", u"-ecb", u"-mfg", u"-dbg"});
  EXPECT_EQ(live().parameterWords.received, (Words{{"ECCMD", "MFG"}}));
  std::optional<std::string> log = ReadFile("KESTRO-Secure.Log");
  ASSERT_TRUE(log.has_value());
  const size_t line = log->find(" Set parameter [ECCMD]\r\n");
  ASSERT_NE(line, std::string::npos);
  EXPECT_EQ(log->find(" Set parameter [ECCMD]", line + 1), std::string::npos);
  EXPECT_EQ(log->find("[MFG]"), std::string::npos);
  EXPECT_LT(line, log->find("===== Input Parameter String =====\r\n"));
}

// The keys marked for the firmware, in the order the settings are walked,
// with the names as the file writes them; other keys stay behind.
TEST_F(ShellRunTest, SettingsForTheFirmwareArePassedInTheirTables) {
  WriteFile("platform.ini",
            "[PreFlash]\nEraseDataType=3\n[Region]\nEC=1\nbios=0\nGbE=1\n[ForceFlash]\nALL=0\nUseBvdtRomMap=0\n"
            "[PassToBios]\nClearTXE=1\n[FlashComplete]\nAction=2\n");
  WriteFile("BIOS.BIN", std::string(4096, '\xA5'));
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));
  ASSERT_EQ(live().settingsReceived.size(), 1u);
  const sim::SettingsTables &tables = live().settingsReceived[0];
  EXPECT_EQ(tables.sections,
            (std::vector<std::string>{"PassToBios", "ForceFlash", "Region", "Region", "Region", "PreFlash"}));
  EXPECT_EQ(tables.keys, (std::vector<std::string>{"ClearTXE", "ALL", "bios", "GbE", "EC", "EraseDataType"}));
  EXPECT_EQ(tables.values, (std::vector<std::string>{"1", "0", "0", "1", "1", "3"}));
  EXPECT_TRUE(tables.closed);
}

// The results are not used: refusals of both calls are tried again by their
// own rules, traced, and the run goes on to its update body.
TEST_F(ShellRunTest, RefusedPassesLeaveTheRunGoing) {
  WriteFile("platform.ini", "[Others]\nSMIErrorRetry=1\nSMIErrorRetryDelay=0\n");
  WriteFile("BIOS.BIN", std::string(4096, '\xA5'));
  Start();
  handler().SetStanding(0x1D, sim::ScriptStep::Status(0x03));
  handler().SetStanding(0x19, sim::ScriptStep::Status(0x05));
  EXPECT_FALSE(Run({u"BIOS.BIN", u"-dbg"}));
  const std::vector<TakenCall> taken = Taken();
  const auto settings = std::find(taken.begin(), taken.end(), Call(0x1D));
  ASSERT_GE(taken.end() - settings, 4);
  EXPECT_EQ(std::vector<TakenCall>(settings, settings + 4),
            (std::vector<TakenCall>{Call(0x1D), Call(0x19), Call(0x19), Call(0x17)}))
      << "1Dh is asked again only on EFh; 19h on any failure";
  std::optional<std::string> log = ReadFile("KESTRO-Secure.Log");
  ASSERT_TRUE(log.has_value());
  for (const char *line : {"<=== Zenti_1Dh (BIOS return not success)\r\n",
                           "<=== SMI_PassIniConfigToBios (ZENTI failed)\r\n",
                           " Call ZENTI failed. Error Code: 0x05, Retry Count: 02\r\n",
                           "===== Output Parameter String =====\r\n",
                           "<=== PassParameterStringToBios (ZENTI failed)\r\n", "===> FuncUpd_Legacy\r\n"})
    EXPECT_NE(log->find(line), std::string::npos) << line;
}

// One driver load: each run builds its own words and tables. The first
// run's words, the firmware's answer to them and its settings are not passed
// on again by a later run, nor are the words of a run that ended early.
TEST_F(ShellRunTest, EachRunPassesItsOwnWordsAndSettings) {
  board.parameterWords.answer = std::vector<std::string>{"ACK"};
  WriteFile("platform.ini", "[PassToBios]\nClearTXE=1\n");
  WriteFile("BIOS.BIN", std::string(4096, '\xA5'));
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN", u"-OemCus", u"cus01", u"-dbg"}));
  std::optional<std::string> log = ReadFile("KESTRO-Secure.Log");
  ASSERT_TRUE(log.has_value());
  EXPECT_NE(log->find("BIOS return parameter string (Count: 1)\r\n----------------------------------------\r\n"
                      " ACK\r\n"),
            std::string::npos);

  EXPECT_TRUE(Run({u"-OemCus", u"cus02", u"-pw"}));  // a query: nothing is passed on
  std::filesystem::remove(dir.Path() / "platform.ini");
  EXPECT_FALSE(Run({u"BIOS.BIN"}));

  EXPECT_EQ(live().parameterWords.received, (Words{{"CUS01"}, {""}}));
  EXPECT_EQ(live().settingsReceived,
            (std::vector<sim::SettingsTables>{{{"PassToBios"}, {"ClearTXE"}, {"1"}, true}, {{}, {}, {}, true}}));
}

}  // namespace
}  // namespace shell_run_test
