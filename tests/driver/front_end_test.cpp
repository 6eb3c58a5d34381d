// The test front end hands the driver what a real front end hands it.
#include <gtest/gtest.h>

#include <string>

#include "control/files/command_line.h"
#include "control/files/current_directory.h"
#include "support/front_end.h"
#include "support/host_files.h"

namespace {

using trevok_test::FrontEnd;
using trevok_test::TempDirectory;

TEST(FrontEnd, HandsOverDirectoryAndArgumentsBeforeTheRun) {
  TempDirectory dir;
  FrontEnd fe;
  sim::Volume &volume = fe.AddVolume(dir.Path());
  ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS);
  // The colon form fs0:\Flash becomes .\Flash\. The argument list gets TrevokFlash.efi ahead of
  // the two given arguments, so the count is 3.
  fe.PrepareShellRun({.volume = &volume, .currentDirectory = u"fs0:\\Flash", .arguments = {u"bios.bin", u"-all"}});

  EXPECT_EQ(std::u16string(GetCurrentDirectory()), u".\\Flash\\");
  ASSERT_EQ(GetArgumentCount(), 3u);
  CHAR16 **list = GetArgumentList();
  EXPECT_EQ(std::u16string(list[0]), u"TrevokFlash.efi");
  EXPECT_EQ(std::u16string(list[1]), u"bios.bin");
  EXPECT_EQ(std::u16string(list[2]), u"-all");

  const auto &f = fe.Functions();
  // The front end's function table starts with update type 0 and not paused.
  EXPECT_EQ(f.GetUpdateType(), 0);
  EXPECT_EQ(f.IsPaused(), 0);
}

}  // namespace
