// A typed password never reaches the console, the log file or the saved
// command line in the clear.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "control/command_line/argument_parser.h"
#include "control/command_line/option_values.h"
#include "control/command_line/password_mask.h"
#include "control/current_directory.h"
#include "control/log.h"
#include "control/override_variables.h"
#include "driver_fixture.h"

namespace command_line_test {
namespace {

class PasswordMask : public DriverFixture {
 protected:
  PasswordMask() {
    directory_ = std::filesystem::temp_directory_path() /
                 ("trevok_pwd_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(directory_);
    platform_.AddVolume(directory_, sim::DeviceKind::Usb);
    SetCurrentDirectory(u"fs0:\\");
  }
  ~PasswordMask() override { std::filesystem::remove_all(directory_); }

  std::string LogFile() {
    std::ifstream in(directory_ / "KESTRO-Secure.Log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path directory_;
};

TEST_F(PasswordMask, LogConsoleAndSavedLineShowStarsOnly) {
  SetLogSetting(1, 4, 1);
  SetArguments({u"BIOS.BIN", u"-all", u"-p=Secret1", u"/PWD:hunter2", u"-nopause"});
  CHAR16 fileName[IMAGE_FILE_NAME_CHARS] = {};
  CHAR16 commandText[COMMAND_TEXT_CHARS] = {};
  ASSERT_TRUE(ProcessArgument(fileName, commandText));
  EXPECT_EQ(Narrow(GetPasswordArgument()), "Secret1");
  EXPECT_EQ(std::string(GetPwdCommandPassword()), "hunter2");

  const std::string log = LogFile();
  const std::string console = Console();
  ASSERT_FALSE(log.empty());
  for (const std::string &seen : {log, console}) {
    EXPECT_NE(seen.find(" Command -p=*******\r\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find(" Command -pwd:\r\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Secret1"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("hunter2"), std::string::npos) << seen;
  }

  UINT32 size = 0;
  const CHAR16 *saved = GetSavedCommandLine(&size);
  EXPECT_EQ(Narrow(saved), " -all -p=******* /PWD:******* -nopause");
  EXPECT_EQ(size, (Narrow(saved).size() + 1) * 2);
}

TEST_F(PasswordMask, RefusedCommandLineShowsTheTokenMasked) {
  SetArguments({u"-p=Secret1", u"-bogus", u"-pwd:hunter2"});
  CHAR16 commandText[COMMAND_TEXT_CHARS] = {};
  EXPECT_FALSE(ProcessArgument(nullptr, commandText));
  EXPECT_NE(Console().find("Error command: -bogus (Invalid command)"), std::string::npos);
  EXPECT_EQ(Narrow(GetSavedCommandLine(nullptr)), " -p=******* -bogus -pwd:*******");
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
