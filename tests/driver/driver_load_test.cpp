// Loading and unloading the driver: the protocols it installs and removes.
#include <gtest/gtest.h>

#include "base/memory_helpers.h"
#include "flash_driver.h"
#include "image_slots.h"
#include "support/front_end.h"
#include "uefi/protocols/component_name.h"
#include "uefi/protocols/loaded_image.h"

namespace {

using image_slots::SlotArea;
using image_slots::SlotId;
using trevok_test::FrontEnd;

constexpr char kInitFailed[] = "Driver Initial Module Variable failed\r\n";

// Keeps only the first two slot ids and omits every other one up to kSlotCount.
SlotArea OnlyRequiredSlots() {
  SlotArea area;
  for (size_t i = 2; i < image_slots::kSlotCount; ++i) area.omit(static_cast<SlotId>(i));
  return area;
}

TEST(DriverLoad, EmptyBiosAndIniSlotsLoad) {
  FrontEnd fe;
  sim::LoadResult load = fe.LoadDriver(OnlyRequiredSlots());
  ASSERT_EQ(load.status, EFI_SUCCESS);

  auto &db = fe.Platform().Protocols();
  // The engine is installed on the image handle, the load prints nothing, and FlashDriverUnload is
  // hooked.
  EXPECT_EQ(db.Find(load.handle, gFlashEngineProtocolGuid), &gFlashEngine);
  auto *name = static_cast<EFI_COMPONENT_NAME_PROTOCOL *>(db.Find(load.handle, gEfiComponentNameProtocolGuid));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->SupportedLanguages, "eng");
  EXPECT_EQ(load.image->Unload, &FlashDriverUnload);
  EXPECT_EQ(fe.ConsoleText(), "");

  EXPECT_TRUE(IsBiosImageEmpty());
  // With those slots empty, the BIOS image reads as empty and every packed-image query answers
  // false.
  for (auto packed : {IsEcImagePacked, IsIshImagePacked, IsPdtImagePacked, IsIomImagePacked, IsMgphyImagePacked,
                      IsTbtImagePacked, IsRetimerImagePacked, IsMeImagePacked, IsPfatImagePacked,
                      IsDeviceFwImagePacked})
    EXPECT_FALSE(packed());
}

TEST(DriverLoad, MissingRequiredSlotRefusesTheLoadAndLeavesNoProtocol) {
  FrontEnd fe;
  // One FrontEnd serves both rows, so the console is cleared each time. Leaving out either slot
  // gives EFI_UNSUPPORTED and the init-failed line, and installs no protocol of either kind and no
  // engine.
  for (SlotId missing : {SlotId::Ini, SlotId::Bios}) {
    SCOPED_TRACE(static_cast<int>(missing));
    fe.Console().ClearTranscript();
    sim::LoadResult load = fe.LoadDriver(SlotArea().omit(missing));
    EXPECT_EQ(load.status, EFI_UNSUPPORTED);
    EXPECT_EQ(fe.ConsoleText(), kInitFailed);
    EXPECT_EQ(fe.Platform().Protocols().CountInstalled(gFlashEngineProtocolGuid), 0u);
    EXPECT_EQ(fe.Platform().Protocols().CountInstalled(gEfiComponentNameProtocolGuid), 0u);
    EXPECT_EQ(fe.Engine(), nullptr);
  }
}

TEST(DriverLoad, SecondCopyInstallsNoSecondEngine) {
  FrontEnd fe;
  sim::LoadResult first = fe.LoadDriver();
  sim::LoadResult second = fe.LoadDriver();
  ASSERT_EQ(first.status, EFI_SUCCESS);
  ASSERT_EQ(second.status, EFI_SUCCESS);
  auto &db = fe.Platform().Protocols();
  // Both loads succeed, but the engine is installed only once, on the first handle.
  EXPECT_EQ(db.CountInstalled(gFlashEngineProtocolGuid), 1u);
  EXPECT_EQ(db.Find(first.handle, gFlashEngineProtocolGuid), &gFlashEngine);
  EXPECT_EQ(db.Find(second.handle, gFlashEngineProtocolGuid), nullptr);
  // The second copy still hooks its unload and names itself.
  EXPECT_EQ(second.image->Unload, &FlashDriverUnload);
  EXPECT_NE(db.Find(second.handle, gEfiComponentNameProtocolGuid), nullptr);
}

TEST(DriverLoad, SecondCopyWithoutIniSlotLeavesTheFirstEngine) {
  FrontEnd fe;
  sim::LoadResult first = fe.LoadDriver();
  sim::LoadResult second = fe.LoadDriver(SlotArea().omit(SlotId::Ini));
  ASSERT_EQ(first.status, EFI_SUCCESS);
  EXPECT_EQ(second.status, EFI_UNSUPPORTED);
  auto &db = fe.Platform().Protocols();
  // A refused second load leaves the first engine in place, and only the first copy's Component
  // Name remains.
  EXPECT_EQ(db.Find(first.handle, gFlashEngineProtocolGuid), &gFlashEngine);
  EXPECT_EQ(db.CountInstalled(gEfiComponentNameProtocolGuid), 1u);
}

// A failed step after the engine was installed takes the engine away again.
TEST(DriverLoad, FailedLoadedImageLookupUninstallsTheEngine) {
  FrontEnd fe;
  EFI_HANDLE handle = nullptr;
  // The handle carries only an unrelated protocol. Calling the entry point directly on it returns
  // an error, removes the engine and prints nothing.
  static int marker;
  const EFI_GUID other = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  ASSERT_EQ(fe.Platform().Protocols().Install(&handle, &other, &marker), EFI_SUCCESS);
  EXPECT_TRUE(EFI_ERROR(FlashDriverEntryPoint(handle, fe.Platform().SystemTable())));
  EXPECT_EQ(fe.Platform().Protocols().CountInstalled(gFlashEngineProtocolGuid), 0u);
  EXPECT_EQ(fe.ConsoleText(), "");
}

TEST(DriverLoad, FailedComponentNameInstallUninstallsTheEngine) {
  FrontEnd fe;
  EFI_HANDLE handle = fe.Platform().CreateImageHandle({});
  EFI_COMPONENT_NAME_PROTOCOL taken{};
  // Component Name is already on this handle, so the driver's own install returns
  // EFI_INVALID_PARAMETER. The entry point passes that status on and removes its engine; the
  // earlier instance stays.
  ASSERT_EQ(fe.Platform().Protocols().Install(&handle, &gEfiComponentNameProtocolGuid, &taken), EFI_SUCCESS);
  EXPECT_EQ(FlashDriverEntryPoint(handle, fe.Platform().SystemTable()), EFI_INVALID_PARAMETER);
  EXPECT_EQ(fe.Platform().Protocols().CountInstalled(gFlashEngineProtocolGuid), 0u);
  EXPECT_EQ(fe.Platform().Protocols().Find(handle, gEfiComponentNameProtocolGuid), &taken);
  EXPECT_EQ(fe.ConsoleText(), "");
}

TEST(DriverUnload, RemovesBothProtocols) {
  FrontEnd fe;
  sim::LoadResult load = fe.LoadDriver();
  ASSERT_EQ(load.status, EFI_SUCCESS);
  EXPECT_EQ(fe.Platform().UnloadImage(load.handle), EFI_SUCCESS);
  EXPECT_EQ(fe.Platform().Protocols().CountInstalled(gFlashEngineProtocolGuid), 0u);
  EXPECT_EQ(fe.Platform().Protocols().CountInstalled(gEfiComponentNameProtocolGuid), 0u);
}

// What a run keeps for the rest of the load (its image, update buffer,
// settings) is freed with the driver, zeroed; a copy that holds no engine
// frees nothing.
TEST(DriverUnload, FreesWhatTheRunsKept) {
  FrontEnd fe;
  sim::LoadResult first = fe.LoadDriver();
  sim::LoadResult second = fe.LoadDriver();
  sim::Arena &memory = fe.Platform().Memory();
  const uint64_t blocksBefore = memory.PoolBlocksInUse();
  // Allocated through the driver's tracked list after both loads, so it is one of the things
  // unload must free.
  auto *kept = static_cast<UINT8 *>(AllocateZeroMemory(64));
  ASSERT_NE(kept, nullptr);
  kept[0] = 0x5A;

  EXPECT_EQ(fe.Platform().UnloadImage(second.handle), EFI_SUCCESS);
  // Unloading the copy without an engine frees nothing, so kept is still at the head of the list.
  EXPECT_EQ(TrackedAllocationList->Buffer, kept);
  EXPECT_EQ(fe.Platform().UnloadImage(first.handle), EFI_SUCCESS);
  EXPECT_EQ(TrackedAllocationList, nullptr);
  // After the first copy unloads, the list is empty and the pool holds no more blocks than it did
  // before kept was allocated.
  EXPECT_LE(memory.PoolBlocksInUse(), blocksBefore);
}

TEST(DriverUnload, AnswersSuccessWhenNothingIsInstalled) {
  FrontEnd fe;
  sim::LoadResult first = fe.LoadDriver();
  sim::LoadResult second = fe.LoadDriver();
  ASSERT_EQ(second.status, EFI_SUCCESS);
  // The second copy holds no engine: its unload leaves the first one alone.
  EXPECT_EQ(fe.Platform().UnloadImage(second.handle), EFI_SUCCESS);
  EXPECT_EQ(fe.Platform().Protocols().Find(first.handle, gFlashEngineProtocolGuid), &gFlashEngine);
  // A direct second unload of that copy still answers EFI_SUCCESS.
  EXPECT_EQ(FlashDriverUnload(second.handle), EFI_SUCCESS);
}

}  // namespace
