/*
 * Compares two BIOS version strings into VERSION_NEWER, VERSION_SAME or VERSION_OLDER by
 * AsciiStrCmp on rewritten copies. BiosVerCmp drops letters and turns each dotted piece into a
 * zero-padded number. BiosVerFmtCmp instead masks both versions position by position with a format
 * of D, '.', 'X', 'N' and 'T'. Both copy their inputs into file-level buffers, so the comparisons
 * are not re-entrant. PlatformCheckResultName maps result codes to log text.
 */
#include "control/checks/version_compare.h"

#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "base/log.h"
#include "firmware/transport/zenti_status.h"
#include "uefi/print.h"
#include "uefi/strings.h"

namespace {

// Size of each working copy; CopyVersion fills at most VERSION_WORK_CHARS of it.
constexpr UINT32 kWorkSize = 255;
// A rebuilt version: each piece of at least one character and its dot
// becomes a dot and up to ten digits.
constexpr UINT32 kRebuiltSize = (VERSION_WORK_CHARS / 2 + 1) * 11 + 1;

// Kept off the stack; the comparisons are not re-entrant.
CHAR8 NewWork[kWorkSize];
CHAR8 CurrentWork[kWorkSize];
CHAR8 NewRebuilt[kRebuiltSize];
CHAR8 CurrentRebuilt[kRebuiltSize];

// The entry with CODE_TEXT_END_GROUP ends the table for GetCodeDescription.
constexpr CodeTextEntry kPlatformCheckResultNames[] = {
    {CHECK_RESULT_GROUP_VERSION, VERSION_NEWER, u"Newer version"},
    {CHECK_RESULT_GROUP_VERSION, VERSION_SAME, u"Same version"},
    {CHECK_RESULT_GROUP_VERSION, VERSION_OLDER, u"Older version"},
    {CHECK_RESULT_GROUP_VERSION, VERSION_INVALID, u"Version invalid"},
    {CHECK_RESULT_GROUP_VERSION, VERSION_SAME_NOT_ALLOWED, u"Not allow same version update"},
    {CHECK_RESULT_GROUP_VERSION, VERSION_FORMAT_INVALID, u"Version format invalid"},
    {CHECK_RESULT_GROUP_VERSION, VERSION_ZENTI_FAILED, u"ZENTI 45h failed"},
    {CHECK_RESULT_GROUP_VERSION, VERSION_NOT_ALLOWED_BY_BIOS, u"ZENTI 45h not allow"},
    {CHECK_RESULT_GROUP_MODEL, MODEL_MATCH, u"Model name match"},
    {CHECK_RESULT_GROUP_MODEL, MODEL_NOT_MATCH, u"Model name not match"},
    {CHECK_RESULT_GROUP_MODEL, MODEL_NO_LIST_MATCH, u"Multi model name not match"},
    {CODE_TEXT_END_GROUP, 0, NULL},
};

// A bounded, zero-filled working copy.
VOID CopyVersion(CHAR8 (&Work)[kWorkSize], const CHAR8 *Text) {
  // A NULL Text leaves an empty string; longer texts are cut at VERSION_WORK_CHARS.
  ZeroBuffer(Work, sizeof(Work));
  for (UINT32 Index = 0; Text != NULL && Index < VERSION_WORK_CHARS && Text[Index] != 0; ++Index)
    Work[Index] = Text[Index];
}

BOOLEAN IsLetter(CHAR8 Char) { return (Char >= 'A' && Char <= 'Z') || (Char >= 'a' && Char <= 'z'); }
BOOLEAN IsBlank(CHAR8 Char) { return Char == ' ' || Char == '\t'; }

// The decimal number at the start of a piece (blanks and tabs skipped),
// held at the largest 32-bit value.
UINT32 PieceNumber(const CHAR8 *Piece, UINT32 Length) {
  // Leading blanks are skipped, and the number ends at the first character that is not a digit.
  UINT32 At = 0;
  while (At < Length && IsBlank(Piece[At])) ++At;
  UINT64 Value = 0;
  for (; At < Length && Piece[At] >= '0' && Piece[At] <= '9'; ++At) {
    Value = Value * 10 + static_cast<UINT64>(Piece[At] - '0');
    // Values are clamped at each step, so a long run of digits stays at 4294967295 and does not
    // wrap.
    if (Value > 0xFFFFFFFFu) Value = 0xFFFFFFFFu;
  }
  return static_cast<UINT32>(Value);
}

// Letters as blanks; then every piece between dots that holds more than
// blanks becomes a dot and its number in at least four digits.
VOID RebuildVersion(CHAR8 (&Work)[kWorkSize], CHAR8 (&Rebuilt)[kRebuiltSize]) {
  // For example, "V1.02.A3" becomes " 1.02. 3" and then ".0001.0002.0003". Empty or blank pieces
  // are dropped, so "1..2" gives ".0001.0002". Letters vanish, so "1.0A" and "1.0B" rebuild alike.
  // Padding to four digits keeps pieces up to 9999 in numeric order under string comparison.
  ZeroBuffer(Rebuilt, sizeof(Rebuilt));
  for (CHAR8 &Char : Work)
    if (IsLetter(Char)) Char = ' ';
  UINTN Used = 0;
  for (UINT32 Start = 0; Work[Start] != 0;) {
    UINT32 End = Start;
    while (Work[End] != 0 && Work[End] != '.') ++End;
    UINT32 First = Start, Last = End;
    while (First < Last && Work[First] == ' ') ++First;
    while (Last > First && Work[Last - 1] == ' ') --Last;
    if (Last > First)
      Used += AsciiSPrint(Rebuilt + Used, sizeof(Rebuilt) - Used, ".%04u", PieceNumber(Work + First, Last - First));
    // Steps past the dot, or stays on the terminator, which ends the loop.
    Start = Work[End] == '.' ? End + 1 : End;
  }
}

UINT8 CompareWorkTexts(const CHAR8 *New, const CHAR8 *Current, const CHAR8 *TraceName) {
  const INTN Order = AsciiStrCmp(New, Current);
  // Only the sign of AsciiStrCmp counts: below zero means the new version sorts before the current
  // one.
  const UINT8 Result = Order == 0 ? VERSION_SAME : Order < 0 ? VERSION_OLDER : VERSION_NEWER;
  TraceExit(TraceName, PlatformCheckResultName(CHECK_RESULT_GROUP_VERSION, Result));
  return Result;
}

UINT8 FormatInvalid(const CHAR16 *Reason) {
  TraceExit("BiosVerFmtCmp", Reason);
  return VERSION_FORMAT_INVALID;
}

}  // namespace

const CHAR16 *PlatformCheckResultName(UINT8 Group, UINT8 Result) {
  return GetCodeDescription(kPlatformCheckResultNames, Group, Result);
}

UINT8 BiosVerCmp(const CHAR8 *NewVersion, const CHAR8 *CurrentVersion) {
  TraceEnter("BiosVerCmp");
  CopyVersion(NewWork, NewVersion);
  CopyVersion(CurrentWork, CurrentVersion);
  RebuildVersion(NewWork, NewRebuilt);
  RebuildVersion(CurrentWork, CurrentRebuilt);
  return CompareWorkTexts(NewRebuilt, CurrentRebuilt, "BiosVerCmp");
}

UINT8 BiosVerFmtCmp(CHAR8 *Format, const CHAR8 *NewVersion, const CHAR8 *CurrentVersion) {
  TraceEnter("BiosVerFmtCmp");
  CopyVersion(NewWork, NewVersion);
  CopyVersion(CurrentWork, CurrentVersion);
  // A leading run of D skips that many characters on the left. Without a leading run, each D in
  // the format lowers the count of significant characters instead.
  const UINT32 FormatLength = GetAsciiStringLength(Format);
  UINT32 LeadingRun = 0;
  while (Format[LeadingRun] == 'D') ++LeadingRun;
  UINT32 Significant = FormatLength - LeadingRun;
  if (LeadingRun == 0) {
    for (UINT32 Index = 0; Index < FormatLength; ++Index)
      if (Format[Index] == 'D') --Significant;
  }
  const UINT32 NewLength = GetAsciiStringLength(NewWork);
  const UINT32 CurrentLength = GetAsciiStringLength(CurrentWork);
  // Each version must be at least as long as the significant part and no longer than the format.
  if (NewLength < Significant || NewLength > FormatLength)
    return FormatInvalid(u"The version length of new BIOS is wrong");
  if (CurrentLength < Significant || CurrentLength > FormatLength)
    return FormatInvalid(u"The BIOS version length in platform.ini is wrong");

  // After a leading run of D only the last characters of each version count.
  if (LeadingRun > 0 && Significant > 0) {
    CopyBuffer(NewWork, NewWork + NewLength - Significant, Significant);
    ZeroBuffer(NewWork + Significant, kWorkSize - Significant);
    CopyBuffer(CurrentWork, CurrentWork + CurrentLength - Significant, Significant);
    ZeroBuffer(CurrentWork + Significant, kWorkSize - Significant);
    CopyBuffer(Format, Format + LeadingRun, Significant + 1);
  }
  // '.' and 'X' set both sides to '.' so that position never differs, 'N' compares as is and 'T'
  // compares after FoldAsciiCase. Any other character makes the format invalid.
  for (UINT32 Index = 0; Index < Significant; ++Index) {
    switch (Format[Index]) {
      case '.':
      case 'X':
        NewWork[Index] = CurrentWork[Index] = '.';
        break;
      case 'N':
        break;
      case 'T':
        NewWork[Index] = FoldAsciiCase(NewWork[Index]);
        CurrentWork[Index] = FoldAsciiCase(CurrentWork[Index]);
        break;
      default:
        return FormatInvalid(u"Version format use unsupported character");
    }
  }
  return CompareWorkTexts(NewWork, CurrentWork, "BiosVerFmtCmp");
}

// Zeroes all four working buffers back to their load-time state.
VOID ResetVersionCompareAtLoad() {
  ZeroVariable(NewWork);
  ZeroVariable(CurrentWork);
  ZeroVariable(NewRebuilt);
  ZeroVariable(CurrentRebuilt);
}
