// The index of the installed platform.ini text: the offsets of every '[' and
// every '=' in the lower-case copy. A section header ('[name]') can only
// begin at a '[' and a key pattern ('key=') can only end at an '=', so a
// lookup tries those places in order instead of every byte: the same first
// match as a search of the text, without reading the text again for every
// key of every section.
#include "control/config/ini_text_state.h"
#include "base/memory_helpers.h"

namespace {

// The first entry of the ascending list that is at least Value.
UINT32 LowerBound(const UINT32 *List, UINT32 Count, UINT32 Value) {
  UINT32 Low = 0, High = Count;
  while (Low < High) {
    const UINT32 Middle = Low + (High - Low) / 2;
    if (List[Middle] < Value)
      Low = Middle + 1;
    else
      High = Middle;
  }
  return Low;
}

// Compared from the end: the keys of a section often share a long start
// ("HookPointErrorMessage01", "HookPointErrorMessage02", ...).
BOOLEAN MatchesAt(UINT32 At, const CHAR8 *Pattern, UINT32 Length) {
  for (UINT32 i = Length; i > 0; --i)
    if (IniText.Lower[At + i - 1] != Pattern[i - 1]) return FALSE;
  return TRUE;
}

// The chain of a key pattern's end: its two characters before the '='.
UINT32 ChainOf(CHAR8 Before2, CHAR8 Before1) { return ((UINT8)Before2 * 31u + (UINT8)Before1) % INI_INDEX_CHAINS; }

UINT32 ChainAt(UINT32 Equal) {
  return ChainOf(Equal >= 2 ? IniText.Lower[Equal - 2] : 0, Equal >= 1 ? IniText.Lower[Equal - 1] : 0);
}

}  // namespace

void FreeIniTextIndex() {
  FreeMemory(&IniText.Index.Opens);
  IniText.Index = {};
}

BOOLEAN BuildIniTextIndex() {
  FreeIniTextIndex();
  if (IniText.Lower == nullptr) return FALSE;
  UINT32 Opens = 0, Equals = 0;
  for (UINT32 i = 0; i < IniText.Length; ++i) {
    if (IniText.Lower[i] == '[') ++Opens;
    if (IniText.Lower[i] == '=') ++Equals;
  }
  const UINT64 Bytes = ((UINT64)Opens + 2ull * Equals + INI_INDEX_CHAINS) * sizeof(UINT32);
  UINT32 *Block = Bytes <= 0xFFFFFFFFull ? (UINT32 *)AllocateZeroMemory((UINT32)Bytes) : nullptr;
  if (Block == nullptr) return FALSE;  // lookups search the text instead
  IniTextIndex &Index = IniText.Index;
  Index.Opens = Block;
  Index.Equals = Block + Opens;
  Index.Next = Index.Equals + Equals;
  Index.Heads = Index.Next + Equals;
  for (UINT32 i = 0; i < IniText.Length; ++i) {
    if (IniText.Lower[i] == '[') Index.Opens[Index.OpenCount++] = i;
    if (IniText.Lower[i] == '=') Index.Equals[Index.EqualCount++] = i;
  }
  // Each chain in ascending order: built from the last '=' back.
  for (UINT32 c = 0; c < INI_INDEX_CHAINS; ++c) Index.Heads[c] = INI_INDEX_NONE;
  for (UINT32 i = Index.EqualCount; i > 0; --i) {
    const UINT32 Chain = ChainAt(Index.Equals[i - 1]);
    Index.Next[i - 1] = Index.Heads[Chain];
    Index.Heads[Chain] = i - 1;
  }
  Index.Built = TRUE;
  return TRUE;
}

IniIndexResult FindInIniIndex(const CHAR8 *Pattern, UINT32 Length, UINT32 Start, UINT32 End, UINT32 *Offset) {
  const IniTextIndex &Index = IniText.Index;
  if (!Index.Built || Length == 0) return IniIndexResult::Unanswered;
  if (End - Start < Length) return IniIndexResult::Missing;
  if (Pattern[0] == '[') {
    for (UINT32 i = LowerBound(Index.Opens, Index.OpenCount, Start);
         i < Index.OpenCount && Index.Opens[i] <= End - Length; ++i) {
      if (!MatchesAt(Index.Opens[i], Pattern, Length)) continue;
      *Offset = Index.Opens[i];
      return IniIndexResult::Found;
    }
    return IniIndexResult::Missing;
  }
  if (Pattern[Length - 1] == '=' && Length >= 3) {
    // Only the '=' with the same two characters before them can end it.
    const UINT32 Back = Length - 1;  // from the pattern's start to its '='
    for (UINT32 i = Index.Heads[ChainOf(Pattern[Length - 3], Pattern[Length - 2])]; i != INI_INDEX_NONE;
         i = Index.Next[i]) {
      const UINT32 Equal = Index.Equals[i];
      if (Equal >= End) break;
      if (Equal < Start + Back || !MatchesAt(Equal - Back, Pattern, Length)) continue;
      *Offset = Equal - Back;
      return IniIndexResult::Found;
    }
    return IniIndexResult::Missing;
  }
  if (Pattern[Length - 1] == '=') {
    const UINT32 Back = Length - 1;
    for (UINT32 i = LowerBound(Index.Equals, Index.EqualCount, Start + Back);
         i < Index.EqualCount && Index.Equals[i] < End; ++i) {
      if (!MatchesAt(Index.Equals[i] - Back, Pattern, Length)) continue;
      *Offset = Index.Equals[i] - Back;
      return IniIndexResult::Found;
    }
    return IniIndexResult::Missing;
  }
  return IniIndexResult::Unanswered;
}
