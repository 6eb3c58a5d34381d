/*
 * Picks the first [MULTI_FD] entry whose condition holds and keeps the file names it gives.
 * IsCondi_match walks FD#01 to FD#99 in order and hands each non-empty entry to ParseMultiFdEntry.
 * That reads a type field, runs the IsMatch_ test that kConditionTypes pairs with it from the same
 * position, then reads up to three name fields. Only a fully accepted entry replaces MultiFdMatch,
 * which IsCondi_match clears first, so after a failed search GetMultiFdFileName yields an empty
 * name.
 */
#include "control/config/multi_fd.h"

#include "control/config/ini_settings.h"
#include "control/config/multi_fd_fields.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "base/console.h"
#include "base/log.h"

namespace {

// The names of the entry that matched last.
struct MultiFdNames {
  CHAR8 FD[MULTI_FD_FILE_NAME_CHARS];
  CHAR8 ME[MULTI_FD_FILE_NAME_CHARS];
  CHAR8 Cfg[MULTI_FD_FILE_NAME_CHARS];
};
MultiFdNames MultiFdMatch = {};

typedef BOOLEAN (*ConditionTest)(const CHAR8 *Entry, UINT16 *Position);

struct ConditionType {
  const CHAR8 *Name;
  ConditionTest Test;
};

constexpr ConditionType kConditionTypes[] = {
    {"IO", IsMatch_IO}, {"PCI", IsMatch_PCI}, {"MEMORY", IsMatch_MEMORY}, {"ID", IsMatch_ID}, {"MPCIIO", IsMatch_MPCIIO},
};

constexpr UINT32 kTypeChars = 15;
constexpr UINT32 kFirstSearchedEntry = 1;  // FD#00 is read but never searched

BOOLEAN IsSameIgnoringCase(const CHAR8 *A, const CHAR8 *B) {
  for (; *A != 0 && *B != 0; ++A, ++B)
    if (FoldAsciiCase(*A) != FoldAsciiCase(*B)) return FALSE;
  return *A == *B;
}

ConditionTest FindConditionTest(const MultiFdField &Type) {
  // Type fields longer than kTypeChars characters are rejected before any name comparison.
  if (Type.Length > kTypeChars) return NULL;
  for (const ConditionType &Row : kConditionTypes)
    if (IsSameIgnoringCase(Type.Text, Row.Name)) return Row.Test;
  return NULL;
}

// A file name field: present, not empty and short enough for its record.
BOOLEAN TakeName(const MultiFdField &Field, CHAR8 *Name) {
  // CopyBuffer copies Length + 1 bytes, the byte after the field included, and this check keeps
  // that inside the record.
  if (Field.Length == 0 || Field.Length >= MULTI_FD_FILE_NAME_CHARS) return FALSE;
  CopyBuffer(Name, Field.Text, Field.Length + 1);
  return TRUE;
}

}  // namespace

UINT8 IsMultiFdEnabled() { return IniSettings.MULTI_FD.Flag; }

BOOLEAN ParseMultiFdEntry(const CHAR8 *Entry) {
  UINT16 Position = 0;
  MultiFdField Type;
  // An entry that ends right after its type has no condition, so it cannot match.
  if (!ReadMultiFdField(Entry, &Position, &Type) || Position == MULTI_FD_ENTRY_END) return FALSE;
  const ConditionTest Test = FindConditionTest(Type);
  if (Test == NULL || !Test(Entry, &Position)) return FALSE;

  // Names collect in a local record, so a rejected entry leaves the previous match untouched.
  MultiFdNames Names = {};
  MultiFdField Name;
  if (!ReadMultiFdField(Entry, &Position, &Name) || Name.Length == 0) {
    PrintScreenMessage(u"Configure type format error\r\nFD file setting NOT found\r\n\r\n\r\n[Multi_FD]\r\n%a\r\n",
                       Entry);
    return FALSE;
  }
  // A name too long for its record makes the entry not match.
  if (!TakeName(Name, Names.FD)) return FALSE;
  // ME and Cfg are optional: a missing or empty field leaves that name empty, but one too long for
  // its record rejects the whole entry.
  if (ReadMultiFdField(Entry, &Position, &Name)) {
    if (Name.Length != 0 && !TakeName(Name, Names.ME)) return FALSE;
    if (ReadMultiFdField(Entry, &Position, &Name) && Name.Length != 0 && !TakeName(Name, Names.Cfg)) return FALSE;
  }
  MultiFdMatch = Names;
  LogMessage(LogLevelKey, u" M-FD matched\r\n-------+-----------------\r\n   FD   %a\r\n   ME   %a\r\n  Cfg   %a\r\n",
             MultiFdMatch.FD, MultiFdMatch.ME, MultiFdMatch.Cfg);
  return TRUE;
}

BOOLEAN IsCondi_match() {
  TraceEnter("IsCondi_match");
  ZeroBuffer(&MultiFdMatch, sizeof(MultiFdMatch));
  for (UINT32 n = kFirstSearchedEntry; n < INI_MULTI_FD_ENTRIES; ++n) {
    const CHAR8 *Entry = IniSettings.MULTI_FD.FD[n];
    if (Entry[0] == 0) continue;
    LogMessage(LogLevelKey, u"IsCondi_match() # (%02d) %a\r\n", n, Entry);
    if (ParseMultiFdEntry(Entry)) {
      TraceExit("IsCondi_match");
      return TRUE;
    }
  }
  TraceExit("IsCondi_match", u"No condition matched");
  return FALSE;
}

VOID GetMultiFdFileName(CHAR16 *Name) {
  if (Name == NULL) return;
  UINT32 i = 0;
  // Each byte is zero-extended; Name must hold MULTI_FD_FILE_NAME_CHARS characters, since the copy
  // stops one short to leave room for the terminator.
  for (; i + 1 < MULTI_FD_FILE_NAME_CHARS && MultiFdMatch.FD[i] != 0; ++i) Name[i] = (CHAR16)(UINT8)MultiFdMatch.FD[i];
  Name[i] = 0;
}

VOID ResetMultiFdAtLoad() {
  ZeroVariable(MultiFdMatch);
}
