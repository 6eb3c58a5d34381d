/*
 * Decides whether the image to flash belongs on this board, and reports a mismatch.
 * IsNeedToCheckModelName applies the command flag, the [Platform_Check] Flag and the BIOS switch.
 * DoModelNameCheck reads the board's model from the firmware and compares it through
 * CompareModelName with the image's model, or with the listed names under Flag 2. It then either
 * applies the Quor rules with their red box or prints the platform.ini or default error. The texts
 * and the box live in file-scope buffers that ResetModelCheckAtLoad zeroes.
 */
#include "control/checks/model_check.h"

#include "control/checks/image_platform_info.h"
#include "control/checks/red_box.h"
#include "control/checks/version_compare.h"
#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "base/console.h"
#include "base/log.h"
#include "firmware/platform/hook_points.h"
#include "firmware/platform/platform_info.h"
#include "firmware/platform/vendor_rules.h"
#include "uefi/print.h"

namespace {

constexpr UINT32 kBoardModelChars = 256;
constexpr UINT32 kModelMultiPlatformFlag = 2;
// Flag 3 checks only while the BIOS switch CheckModelName is on; any other non-zero Flag always
// checks.
constexpr UINT32 kCheckBySwitchFlag = 3;

// A name row of the mismatch box: "# ", the text in 76 columns, " #".
constexpr UINT32 kNameColumns = RED_BOX_COLUMNS - 4;
// The head row, the two name rows and the four tail rows.
constexpr UINT32 kMismatchRows = 7;

#define FRAME_ROW u"#==============================================================================#"
constexpr const CHAR16 *kMismatchHead = u"#===================================== ERROR ==================================#";
constexpr const CHAR16 *kMismatchTail =
    u"#                                                                              #"
    u"# ROM update not performed.                                                    #"
    u"# press any key to exit.                                                       #" FRAME_ROW;
#undef FRAME_ROW
static_assert(IsBoxOfRows(kMismatchHead));
static_assert(IsBoxOfRows(kMismatchTail));

PlatformInfo ModelBoardInfo = {};
CHAR8 BoardModel[kBoardModelChars];
CHAR8 ImageModel[kBoardModelChars];
// One 80-column row per line, plus the terminator that ShowModelMismatchBox writes.
CHAR16 MismatchBox[kMismatchRows * RED_BOX_COLUMNS + 1];

BOOLEAN IsSameModelText(const CHAR8 *A, const CHAR8 *B) { return CompareAsciiStringN(COMPARE_EXACT, A, B, -1); }

BOOLEAN ModelCheckOff(const CHAR16 *Reason) {
  TraceExit("IsNeedToCheckModelName", Reason);
  return FALSE;
}

// Appends "# " + Text cut or padded to 76 columns + " #".
UINT32 AppendNameRow(UINT32 At, const CHAR16 *Text) {
  MismatchBox[At++] = u'#';
  MismatchBox[At++] = u' ';
  BOOLEAN Ended = FALSE;
  for (UINT32 Column = 0; Column < kNameColumns; ++Column) {
    // After the first terminator only spaces are written and Text is no longer read, so a short
    // Text is never read past its end.
    Ended = Ended || Text[Column] == 0;
    MismatchBox[At++] = Ended ? u' ' : Text[Column];
  }
  MismatchBox[At++] = u' ';
  MismatchBox[At++] = u'#';
  return At;
}

UINT32 AppendRows(UINT32 At, const CHAR16 *Rows) {
  for (const CHAR16 *Scan = Rows; *Scan != 0; ++Scan) MismatchBox[At++] = *Scan;
  return At;
}

}  // namespace

// When parsing gives NULL, an empty line is printed.
VOID PrintSettingMessage(const CHAR8 *Value) {
  CHAR8 *Text = ParseIniStringValue(Value);
  PrintScreenMessage(u"%a\r\n", Text != NULL ? Text : "");
  FreeMemory(&Text);
}

BOOLEAN IsNeedToCheckModelName() {
  TraceEnter("IsNeedToCheckModelName");
  if (IsCommandFlagSet(CMD_SKIP_MODEL_CHECK)) return ModelCheckOff(u"Disable by command");
  const UINT32 Flag = IniSettings.Platform_Check.Flag;
  if (Flag == 0) return ModelCheckOff(u"Disable by ini");
  BiosControlSwitch Switch = {};
  GetBiosControlSwitch(&Switch);
  if (Flag == kCheckBySwitchFlag && Switch.CheckModelName == 0) return ModelCheckOff(u"Disable by BIOS config");
  TraceExit("IsNeedToCheckModelName");
  return TRUE;
}

UINT8 CompareModelName(const CHAR8 *Board, const CHAR8 *Image, INT32 *Index) {
  TraceEnter("CompareModelName");
  // Stays -1 unless the list is scanned and holds a non-empty name; without a match it ends as the
  // last non-empty entry.
  INT32 Tried = -1;
  UINT8 Result;
  const CHAR16 *Reason;
  if (IniSettings.Platform_Check.Flag == kModelMultiPlatformFlag) {
    Result = MODEL_NO_LIST_MATCH;
    Reason = u"No model name matched";
    for (UINT32 Entry = 0; Entry < INI_PLATFORM_NAMES; ++Entry) {
      const CHAR8 *Name = IniSettings.Platform_Check.PlatformName[Entry];
      // Empty entries are skipped, and the image's model plays no part in this branch.
      if (IsAsciiStringEmpty(Name)) continue;
      Tried = static_cast<INT32>(Entry);
      if (IsSameModelText(Board, Name)) {
        Result = MODEL_MATCH;
        Reason = NULL;
        break;
      }
    }
  } else {
    const BOOLEAN Same = IsSameModelText(Board, Image);
    Result = Same ? MODEL_MATCH : MODEL_NOT_MATCH;
    Reason = Same ? u"Model name match." : u"Model name NOT match!";
  }
  if (Index != NULL) *Index = Tried;
  TraceExit("CompareModelName", Reason);
  return Result;
}

VOID ShowModelMismatchBox() {
  // Each holds 128 characters. UnicodeSPrint cuts longer names, and AppendNameRow then shows only
  // the first 76.
  CHAR16 ImageText[kBoardModelChars / 2];
  CHAR16 BoardText[kBoardModelChars / 2];
  UnicodeSPrint(ImageText, sizeof(ImageText), u"Cannot use a \"%s\" BIOS", ImagePlatform()->ModelName);
  UnicodeSPrint(BoardText, sizeof(BoardText), u"In a \"%s\" ", ModelBoardInfo.ModelName);
  UINT32 At = AppendRows(0, kMismatchHead);
  At = AppendNameRow(At, ImageText);
  At = AppendNameRow(At, BoardText);
  At = AppendRows(At, kMismatchTail);
  // AppendRows copies no terminator, so the box is ended here.
  MismatchBox[At] = 0;
  PrintRedBoxText(MismatchBox);
  PauseWithHookPoint();
}

// The override flag passes whatever Result is. Otherwise only a match passes, and any other result
// shows the mismatch box and waits for a key.
BOOLEAN CheckModelNameOemQ(UINT8 Result) {
  if (IsCommandFlagSet(CMD_FORCE_TYPE_OVERRIDE)) {
    LogMessage(LogLevelDetail, u" Skip platform check (Quor)\r\n");
    return TRUE;
  }
  if (Result == MODEL_MATCH) return TRUE;
  ShowModelMismatchBox();
  return FALSE;
}

BOOLEAN DoModelNameCheck() {
  TraceEnter("DoModelNameCheck");
  ZeroBuffer(&ModelBoardInfo, sizeof(ModelBoardInfo));
  SMI_GetPlatformInfo(&ModelBoardInfo);
  AsciiSPrint(BoardModel, sizeof(BoardModel), "%s", ModelBoardInfo.ModelName);
  AsciiSPrint(ImageModel, sizeof(ImageModel), "%s", ImagePlatform()->ModelName);
  INT32 Index = -1;
  const UINT8 Result = CompareModelName(BoardModel, ImageModel, &Index);

  // Quor rules return before any listed version is taken, and they print no platform.ini message.
  if (PlatformVendorRules().ImageCheckRules == ImageCheckRuleKind::Quor) {
    const BOOLEAN Passed = CheckModelNameOemQ(Result);
    TraceExit("DoModelNameCheck", Passed ? NULL : u"OEMQ model check failed");
    return Passed;
  }
  // A listed version replaces the image's only when [PlatformVersion] Flag is 1 and an entry was
  // tried. Without a list match that is the last non-empty entry, although the check then fails.
  if (IniSettings.PlatformVersion.Flag == 1 && Index >= 0)
    SetImageVersion(IniSettings.PlatformVersion.Version[Index]);
  if (Result == MODEL_NOT_MATCH) {
    const CHAR8 *Message = IniSettings.Platform_Check.NotTargetPlatformErrorMessage;
    if (!IsAsciiStringEmpty(Message))
      PrintSettingMessage(Message);
    else
      PrintScreenMessage(u"Error:\r\n    Model name not match.\r\n");
    TraceExit("DoModelNameCheck", u"Model name not match");
    return FALSE;
  }
  if (Result == MODEL_NO_LIST_MATCH) {
    PrintScreenMessage(u"Error:\r\n    No matched ID in [Platform_Check].\r\n");
    TraceExit("DoModelNameCheck", u"Multi model name not match");
    return FALSE;
  }
  TraceExit("DoModelNameCheck");
  return TRUE;
}

VOID ResetModelCheckAtLoad() {
  ZeroVariable(ModelBoardInfo);
  ZeroVariable(BoardModel);
  ZeroVariable(ImageModel);
  ZeroVariable(MismatchBox);
}
