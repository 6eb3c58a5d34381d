// Query commands end the run with TRUE before platform.ini is read; the help
// screen of a run without arguments comes after the settings.
#include <algorithm>

#include "control/config/platform_ini.h"
#include "shell_run_fixture.h"

namespace shell_run_test {
namespace {

constexpr const char *kBanner = "Pelmor KESTRO Flash Utility Version 2.06\r\n";
constexpr const char *kBannerWithMinor = "Pelmor KESTRO Flash Utility Version 2.06.00\r\n";

struct QueryCase {
  const char *name;
  std::vector<std::u16string> arguments;
  const char *banner;
  const char *shows;  // a piece of what the query prints
};
void PrintTo(const QueryCase &c, std::ostream *out) { *out << c.name; }

const QueryCase kQueries[] = {
    {"Help", {u"-h"}, kBannerWithMinor, "Usage: KESTRO-S.exe filename [Option]"},
    {"HelpBeforeSaveRom", {u"BIOS.BIN", u"-g", u"-h"}, kBannerWithMinor, "Usage: KESTRO-S.exe filename [Option]"},
    {"ExternalRegions", {u"-pr"}, kBanner, ""},
    {"PrivateRegions", {u"-priv"}, kBanner, ""},
    {"ProtectionRegions", {u"-pq"}, kBanner, ""},
    {"ImageRegionMap", {u"BIOS.BIN", u"-pi"}, kBanner, ""},
    {"WholeRomMap", {u"/pw"}, kBanner, "Whole BIOS Region MAP"},
    {"ExternalEcVersion", {u"-ecver:EC.BIN"}, kBanner, ""},
    {"SaveRomWithoutName", {u"-g"}, kBanner, "\r\nError: No filename input!\r\n"},
    {"ExtractFdOutsidePackage", {u"-extrfd"}, kBanner,
     "\r\n\r\n       Error:\r\n       command -extrFD supports in package mode ONLY.\r\n"},
};

class QueryCommand : public ShellRunTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryCommand, EndsTheRunWithTrueBeforeTheSettings) {
  const QueryCase &q = GetParam();
  WriteFile("platform.ini", "[FlashComplete]\nAction=2\n");
  WriteFile("BIOS.BIN", std::string(4096, '\xFF'));
  Start();
  fe.Keys().PushText(u"    ");  // the usage pages
  EXPECT_TRUE(Run(q.arguments));
  const std::string console = Console();
  EXPECT_EQ(console.find(q.banner), console.find("Pelmor KESTRO Flash Utility Version ")) << "one banner, the query's";
  EXPECT_NE(console.find(q.shows), std::string::npos) << console;
  EXPECT_EQ(console.find("Read Current ROM Start"), std::string::npos) << "no query ran but the first";
  EXPECT_EQ(GetIniSource(), 0) << "platform.ini is not read";
  // The completion is left as the defaults made it: the settings' reboot is
  // not in force.
  ASSERT_EQ(live().completions.size(), 1u);
  EXPECT_EQ(live().completions[0], (sim::CompletionRequest{0, 0, 0}));
  EXPECT_EQ(TakenFrom(Taken().size() - 2), (std::vector<TakenCall>{Hook(0x00), Call(0x16)}));
  EXPECT_EQ(CountTaken(0x1D), 0u) << "no settings are passed on";
  EXPECT_EQ(CountTaken(0x19), 0u) << "no parameter words are passed on";
}

INSTANTIATE_TEST_SUITE_P(Table, QueryCommand, ::testing::ValuesIn(kQueries),
                         [](const ::testing::TestParamInfo<QueryCase> &info) { return info.param.name; });

// "-g" with the image file name: the whole flash goes into that file.
TEST_F(ShellRunTest, SaveRomQueryWritesTheFlashToTheNamedFile) {
  constexpr uint32_t kRomSize = 0x100000;
  board.flash.size = kRomSize;
  board.flash.wholeRomMap = sim::DefaultWholeRomMap(kRomSize);
  board.flash.contents.resize(kRomSize);
  for (uint32_t i = 0; i < kRomSize; ++i) board.flash.contents[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
  WriteFile("platform.ini", "[FlashComplete]\nAction=2\n");
  Start();
  EXPECT_TRUE(Run({u"SAVED.BIN", u"-g"}));
  EXPECT_NE(Console().find("Read Progress: Completed"), std::string::npos);
  std::optional<std::string> saved = ReadFile("SAVED.BIN");
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(std::equal(saved->begin(), saved->end(), board.flash.contents.begin(), board.flash.contents.end(),
                         [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
  EXPECT_EQ(GetIniSource(), 0);
}

// No argument on a front end that is no package and without [MULTI_FD]: the
// settings are read and handed on (1Dh), then the usage; no parameter words
// (19h), no power check, no update.
TEST_F(ShellRunTest, NoArgumentsShowsTheHelpAfterTheSettings) {
  WriteFile("platform.ini", "[AC_Adapter]\nFlag=1\n[PassToBios]\nClearTXE=1\n");
  Start();
  fe.Keys().PushText(u"    ");
  EXPECT_TRUE(Run());
  const std::string console = Console();
  EXPECT_NE(console.find(kBannerWithMinor), std::string::npos);
  EXPECT_NE(console.find("Usage: KESTRO-S.exe filename [Option]"), std::string::npos);
  EXPECT_EQ(GetIniSource(), INI_SOURCE_EXTERNAL);
  EXPECT_EQ(console.find("Update Progress: Completed"), std::string::npos);
  ASSERT_EQ(live().completions.size(), 1u);
  EXPECT_EQ(live().completions[0], (sim::CompletionRequest{0, 0, 0}));
  const std::vector<TakenCall> taken = Taken();
  const auto settings = std::find(taken.begin(), taken.end(), Call(0x1D));
  ASSERT_NE(settings, taken.end());
  EXPECT_EQ(settings[-1], Call(0x12));
  EXPECT_EQ(live().settingsReceived,
            (std::vector<sim::SettingsTables>{{{"PassToBios"}, {"ClearTXE"}, {"1"}, true}}));
  EXPECT_EQ(CountTaken(0x19), 0u);
}

TEST_F(ShellRunTest, NoArgumentsAndNoPlatformIniStillShowsTheHelp) {
  Start();
  fe.Keys().PushText(u"    ");
  EXPECT_TRUE(Run());
  EXPECT_NE(Console().find("Usage: KESTRO-S.exe filename [Option]"), std::string::npos);
  EXPECT_EQ(GetIniSource(), 0);
  ASSERT_EQ(live().settingsReceived.size(), 1u);
  EXPECT_EQ(live().settingsReceived[0], (sim::SettingsTables{{}, {}, {}, true}));
  EXPECT_EQ(CountTaken(0x19), 0u);
}

}  // namespace
}  // namespace shell_run_test
