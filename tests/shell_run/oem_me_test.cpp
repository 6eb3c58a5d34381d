// The OEM ME update through Intel's tool: the script's exact text, the
// command line the front end's callback gets, "error.log", and the names and
// commands that are refused before any file is written.
#include <gmock/gmock.h>

#include "control/config/settings_walker.h"
#include "firmware/components/me_update.h"
#include "shell_run_fixture.h"
#include "uefi/strings.h"

namespace shell_run_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Prepare must come before UpdateOemMe. It writes the tool, starts the board, hands over the front
// end, resets the settings with InitialIniConfig and only then copies in the two [UpdateOEMME]
// fields, so the defaults cannot overwrite them.
class OemMeTest : public ShellRunTest {
 protected:
  // The front end handed over as for a shell run from fs0:\TOOLS, the
  // settings at their defaults, the tool in the current directory.
  void Prepare(const char *meFileName, const char *command, bool callback = true) {
    std::filesystem::create_directories(dir.Path() / "TOOLS");
    WriteFile("TOOLS/FwUpdLcl.efi", "tool");
    Start();
    trevok_test::ShellSetup setup = RunSetup({});
    setup.currentDirectory = u"fs0:\\TOOLS";
    setup.shellCallback = callback;
    fe.PrepareShellRun(setup);
    InitialIniConfig();
    // AsciiStrCpyS is bounded by each field's size.
    AsciiStrCpyS(IniSettings.UpdateOEMME.MEFileName, sizeof(IniSettings.UpdateOEMME.MEFileName), meFileName);
    AsciiStrCpyS(IniSettings.UpdateOEMME.Command, sizeof(IniSettings.UpdateOEMME.Command), command);
    // The default handler reads the script while the callback runs, because UpdateOemMe deletes it
    // afterwards.
    fe.shellHandler = [this](const std::u16string &) { script = ReadFile("TOOLS/FwUpdZMB.nsh"); };
  }

  std::optional<std::string> script;  // as the callback found it
};

TEST_F(OemMeTest, RunsTheScriptByItsFullPathAndLeavesNoFile) {
  Prepare("ME_16.bin", "-allowsv -y");
  EXPECT_TRUE(UpdateOemMe());
  EXPECT_THAT(fe.ShellCommands(), ElementsAre(u"fs0:\\TOOLS\\FwUpdZMB.nsh"));
  // The script is the tool name, "-f", the file name and then the command, as one line.
  EXPECT_EQ(script, "FwUpdLcl.efi -f ME_16.bin -allowsv -y");
  EXPECT_FALSE(ReadFile("TOOLS/FwUpdZMB.nsh")) << "the script is deleted";
  EXPECT_TRUE(ReadFile("TOOLS/FwUpdLcl.efi")) << "the user's tool stays";
}

TEST_F(OemMeTest, AnErrorLogWithTextFailsTheUpdate) {
  Prepare("ME.bin", "");
  // Stands in for the tool writing its own error report; the script text is not captured here.
  fe.shellHandler = [this](const std::u16string &) { WriteFile("TOOLS/error.log", "Image is invalid.\n"); };
  EXPECT_FALSE(UpdateOemMe());
  // Each line of a non-empty error.log is shown inside a warning frame named after the tool.
  EXPECT_THAT(Console(), HasSubstr("\r\n ===== Warning (FwUpdLcl.efi) ========\r\n  Image is invalid.\r\n ==========\r\n"));
  EXPECT_TRUE(ReadFile("TOOLS/error.log")) << "left in place";
}

TEST_F(OemMeTest, AnEmptyErrorLogIsSuccessAndAnOldOneIsDeletedFirst) {
  Prepare("ME.bin", "");
  // A stale log must be gone before the tool runs, or its text would fail this update.
  WriteFile("TOOLS/error.log", "from an earlier run");
  fe.shellHandler = [this](const std::u16string &) {
    EXPECT_FALSE(ReadFile("TOOLS/error.log")) << "deleted before the tool runs";
    WriteFile("TOOLS/error.log", "");
  };
  EXPECT_TRUE(UpdateOemMe());
}

TEST_F(OemMeTest, WithoutTheToolOrTheCallbackItFails) {
  Prepare("ME.bin", "");
  std::filesystem::remove(dir.Path() / "TOOLS" / "FwUpdLcl.efi");
  EXPECT_FALSE(UpdateOemMe());
  EXPECT_THAT(Console(), HasSubstr("Warning!\r\n Utility FwUpdLcl.efi not found.\r\n"));
  EXPECT_TRUE(fe.ShellCommands().empty());
}

TEST_F(OemMeTest, AMissingCallbackFailsTheUpdate) {
  // Without the callback the script is still written, then deleted.
  Prepare("ME.bin", "", /*callback=*/false);
  EXPECT_FALSE(UpdateOemMe());
  EXPECT_THAT(Console(), HasSubstr("<=== UpdateOemMe (No shell execute callback)"));
  EXPECT_FALSE(ReadFile("TOOLS/FwUpdZMB.nsh")) << "the script is deleted";
}

// An empty file name returns true without running anything, even with a command that the checks
// would refuse.
TEST_F(OemMeTest, AnEmptyFileNameTouchesNothing) {
  Prepare("", "anything; at all");
  EXPECT_TRUE(UpdateOemMe());
  EXPECT_TRUE(fe.ShellCommands().empty());
}

struct Refused {
  const char *name;
  const char *meFileName;
  const char *command;
};
void PrintTo(const Refused &r, std::ostream *out) { *out << r.name; }

// The rows cover path separators, blanks, a leading '-', "..", and the shell characters &, >, %
// and the double quote.
const Refused kRefused[] = {
    {"NameWithPath", "..\\ME.bin", ""},
    {"NameWithBlank", "ME 1.bin", ""},
    {"NameAsOption", "-f", ""},
    {"NameOfDots", "..", ""},
    {"CommandChained", "ME.bin", "-y & del *.*"},
    {"CommandRedirected", "ME.bin", "-y > out.txt"},
    {"CommandVariable", "ME.bin", "%path%"},
    {"CommandQuoted", "ME.bin", "-o \"x\""},
};

class OemMeRefused : public OemMeTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(OemMeRefused, BeforeAnyScriptIsWritten) {
  Prepare(GetParam().meFileName, GetParam().command);
  // An empty handler: the test checks that no command was issued and no script file exists.
  fe.shellHandler = {};
  EXPECT_FALSE(UpdateOemMe());
  EXPECT_THAT(Console(), HasSubstr("Error: [UpdateOEMME] MEFileName or Command holds characters that are not allowed."));
  EXPECT_TRUE(fe.ShellCommands().empty());
  EXPECT_FALSE(ReadFile("TOOLS/FwUpdZMB.nsh"));
}

INSTANTIATE_TEST_SUITE_P(Table, OemMeRefused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<Refused> &info) { return info.param.name; });

}  // namespace
}  // namespace shell_run_test
