// SetCurrentDirectory: the shell's directory becomes the prefix of every name.
#include <gtest/gtest.h>

#include <string>

#include "control/files/current_directory.h"
#include "control/files/files.h"
#include "base/memory_helpers.h"
#include "support/front_end.h"
#include "support/host_files.h"

namespace {

using trevok_test::FrontEnd;
using trevok_test::ReadHostFile;
using trevok_test::TempDirectory;
using trevok_test::WriteHostFile;

// A colon makes the text after it relative. A '.' goes in front, and a closing '\' is added unless
// one is already there, so "fs0:" alone gives ".\". Text without a colon is kept exactly as given.
TEST(CurrentDirectory, ShellFormBecomesARelativePrefix) {
  struct Case {
    std::u16string given, kept;
  } cases[] = {
      {u"\\TOOLS", u"\\TOOLS"},  // no colon: unchanged, no '\' added
      {u"fs0:\\TOOLS\\", u".\\TOOLS\\"},
      {u"fs0:", u".\\"},
      {u"fs0:\\FLASH", u".\\FLASH\\"},
      {u"FS1:\\a\\b", u".\\a\\b\\"},
      {u"fs0:\\x:y", u".\\x:y\\"},  // only the first colon counts
      {u"", u""},
  };
  for (const Case &c : cases) {
    SetCurrentDirectory(c.given.c_str());
    EXPECT_EQ(std::u16string(GetCurrentDirectory()), c.kept);
  }
}

TEST(CurrentDirectory, LongPathIsCutTo255Characters) {
  // The given text is cut first. Its first 255 characters are "fs0:" and 251 d's, and the result
  // is then 253 characters long.
  std::u16string path = u"fs0:" + std::u16string(400, u'd');
  SetCurrentDirectory(path.c_str());
  // ".", the 251 characters after the colon that fit, and the closing '\'.
  EXPECT_EQ(std::u16string(GetCurrentDirectory()), u"." + std::u16string(251, u'd') + u"\\");
  SetCurrentDirectory(std::u16string(300, u'e').c_str());
  EXPECT_EQ(std::u16string(GetCurrentDirectory()), std::u16string(255, u'e'));
}

TEST(CurrentDirectory, PrefixesEveryRelativeName) {
  TempDirectory dir;
  WriteHostFile(dir.Path() / "TOOLSplatform.ini", "joined");
  WriteHostFile(dir.Path() / "tools" / "platform.ini", "inside");
  FrontEnd fe;
  sim::Volume &volume = fe.AddVolume(dir.Path());
  ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS);
  // A failed read returns "(missing)", so a miss shows up clearly in the expected-value output.
  auto read = [](const CHAR16 *name) {
    VOID *data = nullptr;
    UINT32 size = 0;
    if (!ReadFileToBuffer(name, &data, &size)) return std::string("(missing)");
    std::string text(static_cast<const char *>(data), size);
    FreeMemory(&data);
    return text;
  };

  fe.PrepareShellRun({.volume = &volume, .currentDirectory = u"\\TOOLS"});
  // The prefix \TOOLS has no colon and therefore no closing '\', so it joins the name directly and
  // finds TOOLSplatform.ini.
  EXPECT_EQ(read(u"platform.ini"), "joined");  // no '\' between them
  SetCurrentDirectory(u"fs0:\\Tools");
  // The reads match names whatever their letter case.
  EXPECT_EQ(read(u"PLATFORM.INI"), "inside");
  SetCurrentDirectory(u"fs0:");
  EXPECT_EQ(read(u"tools\\platform.ini"), "inside");
  EXPECT_EQ(volume.OpenHandles(), 1u);  // the root only
}

}  // namespace
