// A typed password never reaches the console, the log file or the saved
// command line in the clear.
#include <gmock/gmock.h>
#include "control/files/files.h"
#include "control/command_line/argument_parser.h"
#include "control/command_line/option_values.h"
#include "control/command_line/password_mask.h"
#include "base/log.h"
#include "control/config/override_variables.h"
#include "driver_fixture.h"
#include "support/front_end.h"
#include "support/host_files.h"

namespace command_line_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The front end loads the driver and hands over the volume, the directory and
// the arguments; the parse then logs to the console and to the log file.
class PasswordFromFrontEnd : public ::testing::Test {
 protected:
  trevok_test::FrontEnd frontEnd_;
  trevok_test::TempDirectory volume_;
};

TEST_F(PasswordFromFrontEnd, LogConsoleAndSavedLineShowStarsOnly) {
  ASSERT_EQ(frontEnd_.LoadDriver().status, EFI_SUCCESS);
  trevok_test::ShellSetup setup;
  setup.volume = &frontEnd_.AddVolume(volume_.Path());
  setup.arguments = {u"BIOS.BIN", u"-all", u"-p=Secret1", u"/PWD:hunter2", u"-nopause"};
  frontEnd_.PrepareShellRun(setup);
  SetLogFileSink(AppendBufferToFile);
  SetLogSetting(1, 4, 1);
  CHAR16 fileName[IMAGE_FILE_NAME_CHARS] = {};
  CHAR16 commandText[COMMAND_TEXT_CHARS] = {};
  ASSERT_TRUE(ProcessArgument(fileName, commandText));
  EXPECT_EQ(Narrow(fileName), "BIOS.BIN");
  EXPECT_EQ(Narrow(GetPasswordArgument()), "Secret1");
  EXPECT_EQ(std::string(GetPwdCommandPassword()), "hunter2");

  const std::string log = trevok_test::ReadHostFile(volume_.Path() / "KESTRO-Secure.Log").value_or("");
  const std::string console = frontEnd_.ConsoleText();
  ASSERT_THAT(log, HasSubstr("===> ProcessArgument")) << log;
  for (const std::string &seen : {log, console}) {
    EXPECT_THAT(seen, HasSubstr(" Command -p=*******\r\n")) << seen;
    EXPECT_THAT(seen, HasSubstr(" Command -pwd:\r\n")) << seen;
    EXPECT_THAT(seen, Not(HasSubstr("Secret1"))) << seen;
    EXPECT_THAT(seen, Not(HasSubstr("hunter2"))) << seen;
  }

  UINT32 size = 0;
  const CHAR16 *saved = GetSavedCommandLine(&size);
  EXPECT_EQ(Narrow(saved), " -all -p=******* /PWD:******* -nopause");
  EXPECT_EQ(size, (Narrow(saved).size() + 1) * 2);
}

using PasswordMask = DriverFixture;

TEST_F(PasswordMask, RefusedCommandLineShowsTheTokenMasked) {
  SetArguments({u"-p=Secret1", u"-bogus", u"-pwd:hunter2"});
  CHAR16 commandText[COMMAND_TEXT_CHARS] = {};
  EXPECT_FALSE(ProcessArgument(nullptr, commandText));
  EXPECT_THAT(Console(), HasSubstr("Error command: -bogus (Invalid command)"));
  EXPECT_EQ(Narrow(GetSavedCommandLine(nullptr)), " -p=******* -bogus -pwd:*******");
}

// A quoted password reaches the driver as one argument holding a blank. The
// split at blanks would cut it: the rest would be refused as an option and
// printed, and stored with the command line, in the clear.
TEST_F(PasswordMask, PasswordHoldingABlankIsRefusedUnseen) {
  struct Case {
    std::vector<std::u16string> arguments;
    std::string shown;
  } cases[] = {
      {{u"-p=my secret", u"-all"}, "Error command: -p=********* (Invalid command)\r\n"},
      {{u"BIOS.BIN", u"-all /PWD:two secret words"}, "Error command: -all /PWD:**************** (Invalid command)\r\n"},
      {{u"-P=secret "}, "Error command: -P=******* (Invalid command)\r\n"},
  };
  for (const Case &c : cases) {
    platform_.Console().ClearTranscript();
    SetArguments(c.arguments);
    CHAR16 commandText[COMMAND_TEXT_CHARS] = {};
    EXPECT_FALSE(ProcessArgument(nullptr, commandText));
    EXPECT_THAT(Console(), HasSubstr(c.shown)) << Console();
    EXPECT_THAT(Console(), Not(HasSubstr("secret"))) << Console();
    EXPECT_EQ(GetSavedCommandLine(nullptr), nullptr);
    EXPECT_EQ(Narrow(GetPasswordArgument()), "");
    EXPECT_EQ(std::string(GetPwdCommandPassword()), "");
  }
  // A password without a blank, next to a blank-separated argument, is taken.
  SetArguments({u"-all -nopause", u"-p=secret"});
  EXPECT_TRUE(ProcessArgument(nullptr, nullptr));
  EXPECT_EQ(Narrow(GetPasswordArgument()), "secret");
  EXPECT_EQ(Narrow(GetSavedCommandLine(nullptr)), " -all -nopause -p=******");
}

TEST_F(PasswordMask, MaskOfATextCoversEveryPasswordValue) {
  struct Case {
    std::u16string text;
    std::string masked;
  } cases[] = {
      {u" -p=abc", " -p=***"},
      {u" /P=a=b -x", " /P=*** -x"},
      {u" -pwd:x y", " -pwd:* y"},
      {u" -pw -pbi:10 -p= -pwd:", " -pw -pbi:10 -p= -pwd:"},
      {u"-p=1  -p=22", "-p=*  -p=**"},
      {u" x-p=abc", " x-p=abc"},
  };
  for (Case &c : cases) {
    MaskPasswordValues(c.text.data());
    EXPECT_EQ(Narrow(c.text.c_str()), c.masked);
  }
}

TEST_F(PasswordMask, SavedLineIsMaskedWhoeverSavesIt) {
  SaveCommandLine(u" -all -p=abc -pwd:de");
  UINT32 size = 0;
  EXPECT_EQ(Narrow(GetSavedCommandLine(&size)), " -all -p=*** -pwd:**");
  EXPECT_EQ(size, 21u * 2);
}

TEST_F(PasswordMask, ClearedAfterTheCheck) {
  SetArguments({u"-p=Secret1", u"-pwd:hunter2"});
  ASSERT_TRUE(ProcessArgument(nullptr, nullptr));
  GetAsciiPasswordFromCommand();
  ClearCommandPasswords();
  EXPECT_EQ(Narrow(GetPasswordArgument()), "");
  EXPECT_EQ(std::string(GetPwdCommandPassword()), "");
  EXPECT_EQ(std::string(GetAsciiPasswordFromCommand()), "");
}

}  // namespace
}  // namespace command_line_test
