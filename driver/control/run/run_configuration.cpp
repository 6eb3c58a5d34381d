/*
 * Loads the run's platform.ini settings from several sources in turn. In shell mode
 * FuncChk_configure takes either the package's INI pack or the external platform.ini. When
 * [MULTI_FD] is enabled and matches, the image file name is swapped for its choice. The image then
 * goes to LoadConfigFromInputImage, which may first apply the multi-SKU choice and, for a secure
 * image, loads the text of its INI slot after the first one. LoadConfigFromCapsule serves capsule
 * mode from the driver's own INI slot. Texts this code does not own are loaded from
 * zero-terminated copies, because LoadConfig changes its text.
 */
#include "control/run/run_configuration.h"

#include "control/output/banner.h"
#include "control/command_line/argument_parser.h"
#include "control/config/ini_settings.h"
#include "control/config/platform_ini.h"
#include "base/console.h"
#include "control/files/files.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/config/multi_fd.h"
#include "firmware/images/capsule_slot_search.h"
#include "firmware/images/multi_sku_capsule.h"
#include "firmware/images/packages.h"
#include "firmware/platform/vendor_rules.h"
#include "firmware/images/secure_capsule.h"
#include "image_slots.h"
#include "uefi/strings.h"

// Shared by the missing [MULTI_FD] file and a failed image read, so both look the same to the
// user.
static constexpr const CHAR16 *kFdFileNotFoundText = u"\r\n    Error:\r\n    the FD file not found. (%s)\r\n\r\n";

// LoadConfig cleans its text in place, so a text that is not ours is loaded
// from a copy (one zero byte after the data).
static BOOLEAN LoadConfigCopy(const VOID *Text, UINT32 Size, UINT8 ReadMultiFdSection) {
  // Size + 1 would wrap to 0 for 0xFFFFFFFF, so that size is refused.
  if (Size == 0xFFFFFFFFu) return FALSE;
  CHAR8 *Copy = (CHAR8 *)AllocateZeroMemory(Size + 1);
  if (Copy == NULL) return FALSE;
  CopyBuffer(Copy, Text, Size);
  UINT32 Length = Size;
  // LoadConfig's outcome is not checked; TRUE here only means the copy could be made.
  LoadConfig(Copy, &Length, ReadMultiFdSection, 0);
  FreeMemory(&Copy);
  return TRUE;
}

static VOID ReportNoMultiFdMatch() {
  ShowUtilityBanner(0);
  PrintScreenMessage(u"No match file in Multi-FD.\r\n");
}

BOOLEAN FuncChk_configure(CHAR16 *FileName) {
  TraceEnter("FuncChk_configure");
  if (IsPackage()) {
    if (!LoadConfigInPackageMode()) {
      TraceExit("FuncChk_configure", u"Process config in package mode");
      return FALSE;
    }
  } else if (!LoadConfigInNormalMode(FileName)) {
    TraceExit("FuncChk_configure", u"Process config in normal mode");
    return FALSE;
  }
  // Only the two settings count here: the "-all" option does not.
  if (IniSettings.Others.EnableProtectionRegionMovement == 1 && IsForceFlashAll() == 1) {
    PrintScreenMessage(
        u"Platform.ini can't set [ForceFlash] ALL=1 and [Others] EnableProtectionRegionMovement=1 at the same "
        u"time\n");
    TraceExit("FuncChk_configure", u"ini setting conflict");
    return FALSE;
  }
  TraceExit("FuncChk_configure");
  return TRUE;
}

BOOLEAN LoadConfigInPackageMode() {
  TraceEnter("LoadConfigInPackageMode");
  CHAR8 *Text = NULL;
  UINT32 TextSize = 0;
  GetIniPack(&Text, &TextSize);
  // Without an INI pack, the package's image is still read for a secure image's INI slot.
  if (Text != NULL && TextSize != 0) {
    SetIniSourceFlag(INI_SOURCE_PACKAGE);
    // The copy's result is dropped: if allocation fails, nothing is loaded and the run goes on.
    LoadConfigCopy(Text, TextSize, 1);
    if (!IsMultiFdEnabled()) {
      // The update body fetches the package's image itself.
      TraceExit("LoadConfigInPackageMode");
      return TRUE;
    }
    // With [MULTI_FD] on but no matching condition, the run stops here before any image is read.
    if (!IsCondi_match()) {
      ReportNoMultiFdMatch();
      TraceExit("LoadConfigInPackageMode", u"No match file in Multi-FD");
      return FALSE;
    }
  }
  UINT8 *Image = NULL;
  UINT32 Size = 0;
  if (!GetInputImageFromPackage(&Image, &Size)) {
    TraceExit("LoadConfigInPackageMode", u"Get input image from package failed");
    return FALSE;
  }
  // LoadConfigFromInputImage may replace Image through the multi-SKU choice, so the block freed
  // here is whatever Image holds afterwards.
  BOOLEAN Result = LoadConfigFromInputImage(&Image, &Size);
  FreeMemory(&Image);
  TraceExit("LoadConfigInPackageMode");
  return Result;
}

// The image file whole. No name reads as an empty image, which is no secure
// capsule, so a run without one goes on with the settings it has.
static BOOLEAN ReadImageFile(const CHAR16 *FileName, UINT8 **Image, UINT32 *Size) {
  *Image = NULL;
  *Size = 0;
  // An empty name gives TRUE with NULL and 0, which LoadConfigFromInputImage treats as not secure.
  if (FileName[0] == 0) return TRUE;
  return ReadFileToBuffer(FileName, (VOID **)Image, Size);
}

static VOID ReportFdFileNotFound(const CHAR16 *FileName) {
  ShowUtilityBanner(0);
  PrintScreenMessage(kFdFileNotFoundText, FileName);
}

BOOLEAN LoadConfigInNormalMode(CHAR16 *FileName) {
  TraceEnter("LoadConfigInNormalMode");
  CHAR8 *Text = NULL;
  UINT32 TextSize = 0;
  // Without this file the INI steps are skipped and only the image's INI slot can supply settings.
  if (ReadFileToBuffer(u"platform.ini", (VOID **)&Text, &TextSize)) {
    SetIniSourceFlag(INI_SOURCE_EXTERNAL);
    // Loaded in place with no copy, since this buffer belongs to the function and is freed right
    // after.
    LoadConfig(Text, &TextSize, 1, 0);
    FreeMemory(&Text);
    if (!IsMultiFdEnabled()) {
      // The image file is read by the update body, which reports it missing.
      TraceExit("LoadConfigInNormalMode");
      return TRUE;
    }
    if (!IsCondi_match()) {
      ReportNoMultiFdMatch();
      TraceExit("LoadConfigInNormalMode", u"No match file in Multi-FD");
      return FALSE;
    }
    CHAR16 FdName[MULTI_FD_FILE_NAME_CHARS] = {};
    GetMultiFdFileName(FdName);
    // The caller's FileName buffer holds IMAGE_FILE_NAME_CHARS characters, and the chosen name
    // replaces the one given.
    StrCpyS(FileName, IMAGE_FILE_NAME_CHARS, FdName);
    if (!IsFileExist(FileName)) {
      ReportFdFileNotFound(FileName);
      TraceExit("LoadConfigInNormalMode", u"FD file not found");
      return FALSE;
    }
  }
  UINT8 *Image = NULL;
  UINT32 Size = 0;
  // Any read failure is reported as the FD file not being found.
  if (!ReadImageFile(FileName, &Image, &Size)) {
    ReportFdFileNotFound(FileName);
    TraceExit("LoadConfigInNormalMode", u"Read image file failed");
    return FALSE;
  }
  BOOLEAN Result = LoadConfigFromInputImage(&Image, &Size);
  FreeMemory(&Image);
  TraceExit("LoadConfigInNormalMode");
  return Result;
}

BOOLEAN LoadConfigFromInputImage(UINT8 **Image, UINT32 *Size) {
  TraceEnter("LoadConfigFromInputImage");
  // The multi-SKU choice runs before the secure check, so the check sees the image it chose.
  if (PlatformVendorRules().TakesMultiSkuCapsules) CheckAndSetMultiSkuPackage(Image, Size);
  // An image that is missing, empty or not secure has no INI slot to read, and that is not a
  // failure.
  if (*Image == NULL || *Size == 0 || !IsSecureImageCheck(*Image, *Size)) {
    TraceExit("LoadConfigFromInputImage", u"Not secure image");
    return TRUE;
  }
  BOOLEAN Result = LoadConfigFromSecureImage(*Image, *Size);
  TraceExit("LoadConfigFromInputImage");
  return Result;
}

BOOLEAN LoadConfigFromSecureImage(const UINT8 *Image, UINT32 Size) {
  TraceEnter("LoadConfigFromSecureImage");
  // Only a slot whose header and data both lie inside the image counts.
  CapsuleSlot Slot;
  // A secure image without a present INI slot fails the run.
  if (FindCapsuleSlot(Image, Size, ImageSlotId::Ini, &Slot) != CapsuleSlotState::Present) {
    TraceExit("LoadConfigFromSecureImage", u"embedded ini signature not found");
    return FALSE;
  }
  SetIniSourceFlag(INI_SOURCE_CAPSULE);
  // Passes 0 for ReadMultiFdSection, so the embedded text's [MULTI_FD] section is not read.
  if (!LoadConfigCopy(Slot.Data, Slot.DataSize, 0)) {
    TraceExit("LoadConfigFromSecureImage", u"Allocate memory failed");
    return FALSE;
  }
  TraceExit("LoadConfigFromSecureImage");
  return TRUE;
}

BOOLEAN LoadConfigFromCapsule() {
  TraceEnter("LoadConfigFromCapsule");
  ImageSlot *Slot = GetImageSlot(ImageSlotId::Ini);
  UINT32 DataSize = Slot != NULL ? Slot->DataSize : 0;
  if (DataSize == 0) {
    PrintScreenMessage(u"Error:\r\nSettings buffer is empty!\r\n");
    TraceExit("LoadConfigFromCapsule", u"ini in capsule is empty");
    return FALSE;
  }
  // Sixteen zero bytes follow the data. Sizes above 0xFFFFFFEF would wrap the sum; for example,
  // 0xFFFFFFF0 gets no buffer and is reported as an allocation failure.
  CHAR8 *Copy = DataSize <= 0xFFFFFFFFu - 16 ? (CHAR8 *)AllocateZeroMemory(DataSize + 16) : NULL;
  if (Copy == NULL) {
    PrintScreenMessage(u"Error:\r\nAllocate memory failed (0x%X)\r\n", DataSize);
    TraceExit("LoadConfigFromCapsule", u"Allocate memory failed");
    return FALSE;
  }
  CopyBuffer(Copy, GetImageSlotData(Slot), DataSize);
  SetIniSourceFlag(INI_SOURCE_CAPSULE);
  LogMessage(LogLevelDetail, u"Reference configure from capsule\r\n");
  UINT32 Length = DataSize;
  // LoadConfig's outcome is not checked; success here only means the slot was present and could be
  // copied.
  LoadConfig(Copy, &Length, 0, 0);
  FreeMemory(&Copy);
  TraceExit("LoadConfigFromCapsule");
  return TRUE;
}
