// The log reaches "KESTRO-Secure.Log" through the file helpers, in the
// current directory of the volume the front end was loaded from.
#include <gtest/gtest.h>

#include <filesystem>

#include "control/files/files.h"
#include "base/log.h"
#include "support/front_end.h"
#include "support/host_files.h"

namespace {

using trevok_test::FrontEnd;
using trevok_test::ReadHostFile;
using trevok_test::TempDirectory;

TEST(LogFile, FollowsTheCurrentDirectory) {
  TempDirectory dir;
  std::filesystem::create_directories(dir.Path() / "work");
  FrontEnd fe;
  sim::Volume &volume = fe.AddVolume(dir.Path());
  ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS);
  SetLogFileSink(AppendBufferToFile);
  SetLogSetting(1, 4, 0);
  fe.PrepareShellRun({.volume = &volume, .currentDirectory = u"fs0:\\WORK"});
  TraceEnter("ShellFlashMain");

  // Before the directory was set, the trace went to the root.
  EXPECT_EQ(ReadHostFile(dir.Path() / "KESTRO-Secure.Log"),
            "===> SetFileHandle_Launcher\r\n<=== SetFileHandle_Launcher\r\n");
  EXPECT_EQ(ReadHostFile(dir.Path() / "work" / "KESTRO-Secure.Log"),
            "Current Dir: .\\WORK\\\r\n===> ShellFlashMain\r\n");
  EXPECT_EQ(fe.ConsoleText(), "");
  // Two roots stay open: the fallback one the first trace opened, then the
  // front end's (roots are never closed).
  EXPECT_EQ(volume.OpenHandles(), 2u);
}

}  // namespace
