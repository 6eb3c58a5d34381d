/*
 * Holds the model name and BIOS version of the image to be flashed, and shows them beside the
 * board's. SetBvdtInfo_FD fills the kept record from the image's BVDT, which the [Platform_Check]
 * list may override, and marks empty fields N/A. The checks then read the record through
 * ImagePlatform or GetImagePlatformInfo, and SetImageVersion can replace the version. Both display
 * functions refresh the board's texts from the firmware before printing.
 */
#include "control/checks/image_platform_info.h"

#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "base/console.h"
#include "base/log.h"
#include "firmware/images/bvdt_info.h"
#include "firmware/platform/platform_info.h"
#include "uefi/print.h"

namespace {

// Fields are formatted with at most 254 characters (510 bytes).
constexpr UINTN kFieldBytes = (IMAGE_PLATFORM_TEXT_CHARS - 1) * sizeof(CHAR16);
constexpr UINT32 kAsciiChars = 256;
constexpr UINT32 kMultiPlatformFlag = 2;

ImagePlatformInfo ImageInfo = {};

// Zeroes all 256 characters, then formats at most 254 plus a terminator into them, so the last
// character always stays zero.
VOID SetField(CHAR16 *Field, const CHAR8 *Text) {
  ZeroBuffer(Field, IMAGE_PLATFORM_TEXT_CHARS * sizeof(CHAR16));
  UnicodeSPrint(Field, kFieldBytes, u"%a", Text);
}

VOID SetNotAvailableWhenEmpty(CHAR16 *Field) {
  if (Field[0] == 0) SetField(Field, "N/A");
}

BOOLEAN IsSameText(const CHAR8 *A, const CHAR8 *B) { return CompareAsciiStringN(COMPARE_EXACT, A, B, -1); }

// The BVDT's own model and version, or those of the first listed model that
// is the board's.
VOID TakeBvdtModel(const BvdtInfo &Info, const CHAR8 *BoardModel) {
  // Slot 0, the BVDT's own entry, is kept when no listed model equals the board's.
  UINT32 Slot = 0;
  for (UINT32 Index = 0; Index < BVDT_LIST_SLOTS; ++Index) {
    if (IsSameText(Info.ModelNames[Index], BoardModel)) {
      Slot = Index;
      break;
    }
  }
  SetField(ImageInfo.ModelName, Info.ModelNames[Slot]);
  SetField(ImageInfo.Version, Info.Versions[Slot]);
}

// [Platform_Check] Flag 2: the listed names (and versions) stand for the
// image's, up to the first that is the board's.
VOID TakeListedModel(const CHAR8 *BoardModel) {
  LogMessage(LogLevelDetail, u" Multi platform compare\r\n");
  // Each non-empty name overwrites the fields, so without a match the last non-empty name stays.
  // For example, names A, B and an empty entry give B for board B and also for board C.
  for (UINT32 Index = 0; Index < INI_PLATFORM_NAMES; ++Index) {
    const CHAR8 *Name = IniSettings.Platform_Check.PlatformName[Index];
    if (!IsAsciiStringEmpty(Name)) {
      SetField(ImageInfo.ModelName, Name);
      // Versions come from the list only when [PlatformVersion] Flag is 1; otherwise the BVDT's
      // version stays.
      if (IniSettings.PlatformVersion.Flag == 1) SetField(ImageInfo.Version, IniSettings.PlatformVersion.Version[Index]);
    }
    if (IsSameText(Name, BoardModel)) break;
  }
}

struct DisplayTexts {
  const CHAR16 *CurrentModel;
  const CHAR16 *NewModel;
  const CHAR16 *CurrentVersion;
  const CHAR16 *NewVersion;
};

VOID ShowModelLines(const DisplayTexts &Texts) {
  PrintScreenMessage(u"                           Current BIOS Model Name: %s\r\n", Texts.CurrentModel);
  PrintScreenMessage(u"                           New     BIOS Model Name: %s\r\n", Texts.NewModel);
}

VOID ShowVersionLines(const DisplayTexts &Texts) {
  PrintScreenMessage(u"                           Current BIOS Version: %s\r\n", Texts.CurrentVersion);
  PrintScreenMessage(u"                           New     BIOS Version: %s\r\n", Texts.NewVersion);
}

// The board's texts: kept off the stack, read again for each display.
PlatformInfo BoardInfo = {};

}  // namespace

BOOLEAN SetBvdtInfo_FD(const UINT8 *Image, UINT32 Size) {
  TraceEnter("SetBvdtInfo_FD");
  SetField(ImageInfo.ModelName, "N/A");
  SetField(ImageInfo.Version, "N/A");
  // About 16 KB: kept off the stack.
  auto *Info = static_cast<BvdtInfo *>(AllocateZeroMemory(sizeof(BvdtInfo)));
  // Any failure leaves both fields N/A, as set above.
  if (Info == NULL || Image == NULL || !GetBvdtInfoFromBuffer(Image, Size, Info)) {
    FreeMemory(&Info);
    TraceExit("SetBvdtInfo_FD", u"BVDT table signature Not Found");
    return FALSE;
  }
  ZeroBuffer(&BoardInfo, sizeof(BoardInfo));
  SMI_GetPlatformInfo(&BoardInfo);
  CHAR8 BoardModel[kAsciiChars] = {};
  // %s reads the board's CHAR16 model name, so this narrows it to ASCII for the byte-wise
  // comparisons.
  AsciiSPrint(BoardModel, sizeof(BoardModel), "%s", BoardInfo.ModelName);

  TakeBvdtModel(*Info, BoardModel);
  FreeMemory(&Info);
  // Flag 2 runs after the BVDT pick, so the list can override it.
  if (IniSettings.Platform_Check.Flag == kMultiPlatformFlag) TakeListedModel(BoardModel);
  SetNotAvailableWhenEmpty(ImageInfo.ModelName);
  SetNotAvailableWhenEmpty(ImageInfo.Version);
  LogMessage(LogLevelDetail, u" Platform Name: [%s]\r\n  BIOS Version: [%s]\r\n", ImageInfo.ModelName,
             ImageInfo.Version);
  TraceExit("SetBvdtInfo_FD");
  return TRUE;
}

// Copies the whole 1024-byte record, so Out must hold that much.
VOID GetImagePlatformInfo(VOID *Out) {
  if (Out == NULL) {
    TraceExit("GetImagePlatformInfo", u"Buffer for output is NULL");
    return;
  }
  CopyBuffer(Out, &ImageInfo, sizeof(ImageInfo));
}

ImagePlatformInfo *ImagePlatform() { return &ImageInfo; }

VOID SetImageVersion(const CHAR8 *Version) { SetField(ImageInfo.Version, Version); }

// Skipping the model check shows N/A for all four texts. Model lines also need ID display enabled
// and the BIOS switch set; version lines need only their switch.
VOID ShowBiosModelAndVersion() {
  ZeroBuffer(&BoardInfo, sizeof(BoardInfo));
  SMI_GetPlatformInfo(&BoardInfo);
  BiosControlSwitch Switch = {};
  GetBiosControlSwitch(&Switch);
  DisplayTexts Texts = {BoardInfo.ModelName, ImageInfo.ModelName, BoardInfo.Version, ImageInfo.Version};
  if (IsCommandFlagSet(CMD_SKIP_MODEL_CHECK)) Texts = {u"N/A", u"N/A", u"N/A", u"N/A"};
  if (!IsCommandFlagSet(CMD_DISABLE_ID) && Switch.DisplayModelName == 1) ShowModelLines(Texts);
  if (Switch.DisplayModelVersion == 1) ShowVersionLines(Texts);
}

VOID ShowBiosModelAndVersionUefi() {
  ZeroBuffer(&BoardInfo, sizeof(BoardInfo));
  SMI_GetPlatformInfo(&BoardInfo);
  DisplayTexts Texts = {BoardInfo.ModelName, ImageInfo.ModelName, BoardInfo.Version, ImageInfo.Version};
  // Under the multi-platform flag, the new model line repeats the board's name.
  if (GetPlatformCheckFlag() == kMultiPlatformFlag) Texts.NewModel = BoardInfo.ModelName;
  ShowModelLines(Texts);
  ShowVersionLines(Texts);
  PrintScreenMessage(u"\r\n");
}

VOID ResetImagePlatformInfoAtLoad() {
  ZeroVariable(ImageInfo);
  ZeroVariable(BoardInfo);
}
