// The shell run's side: what it leaves for the capsule run that follows a
// secure-capsule hand-over.
#include "control/config/override_variables.h"
#include "control/config/platform_ini.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "base/log.h"
#include "uefi/strings.h"

namespace {

// Sections a capsule run may not take over, matched at the start of the
// section text: "Options" and "Version2" are left out too.
constexpr const CHAR8 *kExcludedIniSections[] = {
    "Version",      "FDFile",           "BackupROM",            "UpdateBlock", "FlashSecureBIOSOverride",
    "Option",       "ReturnErrorCode",  "UpdateExtraData",      "ReturnCodeDefinition",
    "VARIABLE",     "MULTI_FD",         "PermitFlashVersion",   "PasswordCheck",
};

// The dump of a stored text shows at most this many bytes.
constexpr UINT32 kOverrideDumpBytes = 128;

// Text (Length characters, not necessarily terminated) begins with Name.
BOOLEAN StartsWithName(const CHAR8 *Text, UINT32 Length, const CHAR8 *Name) {
  const UINT32 NameLength = GetAsciiStringLength(Name);
  if (Length < NameLength) return FALSE;
  for (UINT32 i = 0; i < NameLength; ++i)
    if (FoldAsciiCase(Text[i]) != FoldAsciiCase(Name[i])) return FALSE;
  return TRUE;
}

// The first '[' at or after From, or Length.
UINT32 NextSectionStart(const CHAR8 *Text, UINT32 Length, UINT32 From) {
  while (From < Length && Text[From] != '[') ++From;
  return From;
}

}  // namespace

BOOLEAN IsExcludedIniSection(const CHAR8 *Text, UINT32 Length) {
  if (Text == NULL) return FALSE;
  for (const CHAR8 *Name : kExcludedIniSections) {
    if (!StartsWithName(Text, Length, Name)) continue;
    LogMessage(LogLevelKey, u"       %a\r\n", Name);
    return TRUE;
  }
  return FALSE;
}

VOID SetIniOverrideVariable(const CHAR8 *Text, UINT32 Size) {
  TraceEnter("SetIniOverrideVariable");
  if (Text == NULL && Size == 0) GetIniBuffer(const_cast<CHAR8 **>(&Text), &Size);
  if (Text == NULL || Size == 0xFFFFFFFFu) Size = 0;
  CHAR8 *Result = static_cast<CHAR8 *>(AllocateZeroMemory(Size + 1));
  if (Result == NULL) {
    TraceExit("SetIniOverrideVariable", u"Allocate memory failed");
    return;
  }
  LogMessage(LogLevelKey, u" Variable FlashINISettings()\r\n-----+---------------------------\r\n");
  // Each section runs from its '[' to the next '['; what stands before the
  // first '[' is not a section. An empty section ("[[") is passed over and
  // the walk goes on. Sections are taken whole, whatever their length.
  UINT32 Length = 0;
  for (UINT32 Start = NextSectionStart(Text, Size, 0); Start < Size;) {
    const UINT32 Body = Start + 1;
    const UINT32 End = NextSectionStart(Text, Size, Body);
    if (End > Body && !IsExcludedIniSection(Text + Body, End - Body)) {
      Result[Length++] = '[';
      CopyBuffer(Result + Length, Text + Body, End - Body);
      Length += End - Body;
    }
    Start = End;
  }
  LogMessage(LogLevelDetail, Length <= kOverrideDumpBytes ? u"===== ini Override =====\r\n"
                                                          : u"===== ini Override (Partial) =====\r\n");
  DumpHexData(Result, Length <= kOverrideDumpBytes ? Length : kOverrideDumpBytes);
  SetOverrideVariable(kIniOverrideVariableName, Result, Length);
  FreeMemory(&Result);
  TraceExit("SetIniOverrideVariable");
}

VOID SetCommandOverrideVariable(const VOID *Data, UINT32 Size) {
  TraceEnter("SetCommandOverrideVariable");
  if (Data == NULL && Size == 0) Data = GetSavedCommandLine(&Size);
  LogMessage(LogLevelDetail, u"===== Command Override =====\r\n");
  DumpHexData(Data, Data != NULL ? Size : 0);
  SetOverrideVariable(kCommandOverrideVariableName, Data, Size);
  TraceExit("SetCommandOverrideVariable");
}
