// Which volume the file helpers use, and the shell-execute callback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "control/files/files.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/files/shell_execute.h"
#include "support/front_end.h"
#include "support/host_files.h"

namespace {

using ::testing::HasSubstr;

using sim::DeviceKind;
using trevok_test::FrontEnd;
using trevok_test::ReadHostFile;
using trevok_test::TempDirectory;
using trevok_test::WriteHostFile;

// Two volumes, each holding a "which.txt" that names it.
struct TwoVolumes {
  // The files are written before the volumes are added, so each volume already holds its which.txt
  // when the driver loads. Volumes are added in order: first, then second.
  TwoVolumes(FrontEnd &fe, DeviceKind firstKind, DeviceKind secondKind) {
    WriteHostFile(first.Path() / "which.txt", "first");
    WriteHostFile(second.Path() / "which.txt", "second");
    a = &fe.AddVolume(first.Path(), firstKind);
    b = &fe.AddVolume(second.Path(), secondKind);
  }
  TempDirectory first{"first"}, second{"second"};
  sim::Volume *a, *b;
};

// Reads which.txt through the driver's own file helper from whichever volume it picked. The buffer
// is freed, and "(none)" is returned when the read fails.
std::string Which() {
  VOID *data = nullptr;
  UINT32 size = 0;
  if (!ReadFileToBuffer(u"which.txt", &data, &size)) return "(none)";
  std::string text(static_cast<const char *>(data), size);
  FreeMemory(&data);
  return text;
}

// With no volume handed over by the front end, a USB volume is chosen even though an NVMe volume
// was added before it.
TEST(Volume, WithoutImageHandleTheFirstUsbVolumeIsUsed) {
  FrontEnd fe;
  TwoVolumes volumes(fe, DeviceKind::Nvme, DeviceKind::Usb);
  ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS);
  EXPECT_EQ(Which(), "second");
}

TEST(Volume, WithoutUsbTheFirstVolumeIsUsed) {
  FrontEnd fe;
  TwoVolumes volumes(fe, DeviceKind::Sata, DeviceKind::Nvme);
  ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS);
  EXPECT_EQ(Which(), "first");
}

TEST(Volume, TheFrontEndsVolumeWinsOverUsb) {
  FrontEnd fe;
  TwoVolumes volumes(fe, DeviceKind::Usb, DeviceKind::Emmc);
  ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS);
  // A volume passed with the shell run is used even though the other volume is USB.
  fe.PrepareShellRun({.volume = volumes.b});
  EXPECT_EQ(Which(), "second");
  // A later image handle replaces the volume.
  fe.PrepareShellRun({.volume = volumes.a});
  EXPECT_EQ(Which(), "first");
}

TEST(Volume, NoVolumeAtAllFailsEveryAccess) {
  FrontEnd fe;
  ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS);
  EXPECT_EQ(Which(), "(none)");
  // With no volume, every file helper returns FALSE.
  EXPECT_FALSE(WriteBufferToFile(u"x.bin", "x", 1));
  EXPECT_FALSE(AppendBufferToFile(u"x.log", "x", 1));
  EXPECT_FALSE(DeleteFileIfPresent(u"x.bin"));
  EXPECT_FALSE(CreateDirectory(u"x"));
  // The log file is silently not written.
  SetLogFileSink(AppendBufferToFile);
  SetLogSetting(1, 4, 0);
  TraceEnter("ShellFlashMain");
  // The trace and the message land nowhere, and the console stays empty as well.
  LogMessage(0, u"lost\r\n");
  EXPECT_EQ(fe.ConsoleText(), "");
}

TEST(Volume, UnopenableFrontEndVolumeFallsBackLater) {
  FrontEnd fe;
  TwoVolumes volumes(fe, DeviceKind::Nvme, DeviceKind::Usb);
  ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS);
  // Opening the front end's volume fails, so access falls back to the USB volume instead of
  // failing.
  volumes.a->Faults().openVolumeStatus = EFI_DEVICE_ERROR;
  fe.PrepareShellRun({.volume = volumes.a});
  EXPECT_EQ(Which(), "second");
}

TEST(ShellExecute, RunsTheFrontEndsCallback) {
  FrontEnd fe;
  ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS);
  // Before PrepareShellRun no callback is set, so execution fails, the command name appears on the
  // console, and no command is recorded.
  EXPECT_FALSE(ExecuteShellCommand(u"fs0:\\MeUpdate.nsh"));
  EXPECT_THAT(fe.ConsoleText(), HasSubstr("MeUpdate.nsh"));
  EXPECT_TRUE(fe.ShellCommands().empty());

  fe.PrepareShellRun({});
  EXPECT_TRUE(ExecuteShellCommand(u"fs0:\\MeUpdate.nsh"));
  ASSERT_EQ(fe.ShellCommands().size(), 1u);
  EXPECT_EQ(fe.ShellCommands()[0], u"fs0:\\MeUpdate.nsh");
}

}  // namespace
