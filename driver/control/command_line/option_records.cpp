#include "control/command_line/option_records.h"

#include "base/string_helpers.h"
#include "uefi/strings.h"

namespace {

// TRUE when Text begins with Start, A-Z folded as the parsers fold them.
constexpr bool StartsWith(const CHAR16 *Text, const CHAR16 *Start) {
  for (UINTN i = 0; Start[i] != 0; ++i)
    if (FoldAsciiCase(Text[i]) != FoldAsciiCase(Start[i])) return false;
  return true;
}

// TRUE when some token would name both words.
constexpr bool WordsOverlap(const CHAR16 *A, OptionMatch MatchA, const CHAR16 *B, OptionMatch MatchB) {
  const bool AStartsB = StartsWith(B, A);
  const bool BStartsA = StartsWith(A, B);
  if (MatchA == OptionMatch::Exact && MatchB == OptionMatch::Exact) return AStartsB && BStartsA;
  if (MatchA == OptionMatch::Prefix && MatchB == OptionMatch::Prefix) return AStartsB || BStartsA;
  return MatchA == OptionMatch::Prefix ? AStartsB : BStartsA;
}

// No token names two options that one parser takes: which row is tried
// first never decides.
constexpr bool WordsAreDistinct(bool Override) {
  for (UINTN a = 0; a < kOptionRecordCount; ++a) {
    for (UINTN b = a; b < kOptionRecordCount; ++b) {
      const OptionRecord &A = kOptionRecords[a];
      const OptionRecord &B = kOptionRecords[b];
      const bool Taken = Override ? A.OverrideLogLine != NULL && B.OverrideLogLine != NULL
                                  : A.CommandLine && B.CommandLine;
      if (!Taken) continue;
      for (UINTN i = 0; i < 2; ++i)
        for (UINTN j = 0; j < 2; ++j) {
          if (A.Words[i] == NULL || B.Words[j] == NULL || (a == b && i == j)) continue;
          if (WordsOverlap(A.Words[i], A.Match, B.Words[j], B.Match)) return false;
        }
    }
  }
  return true;
}
static_assert(WordsAreDistinct(false), "no command-line token names two options");
static_assert(WordsAreDistinct(true), "no override token names two options");

// Every row is one the parsers and the tables can use.
constexpr bool RecordsAreWellFormed() {
  for (const OptionRecord &Record : kOptionRecords) {
    if (Record.Id != CMD_END && Record.Name == NULL) return false;
    if (Record.AlsoSets != CMD_END && FindOptionRecord(Record.AlsoSets) == NULL) return false;
    if ((Record.Usage == OptionUsage::None) != (Record.UsageText == NULL)) return false;
    if (Record.OemvOnly && Record.OverrideLogLine == NULL) return false;
    // A row without words is a flag that another row's words set.
    if (Record.Words[0] == NULL && (Record.Words[1] != NULL || Record.Id == CMD_END)) return false;
    for (const CHAR16 *Word : Record.Words)
      if (Word != NULL && Word[0] == 0) return false;
    // A value follows one word only; a password is always a value.
    if (Record.Match == OptionMatch::Prefix && Record.Words[1] != NULL) return false;
    if (CarriesPassword(Record) && Record.Match != OptionMatch::Prefix) return false;
  }
  return true;
}
static_assert(RecordsAreWellFormed(), "each option record is complete");
}  // namespace

const CHAR16 *MatchOptionWord(const OptionRecord &Record, const CHAR16 *Text) {
  for (const CHAR16 *Word : Record.Words) {
    if (Word == NULL) continue;
    const INT32 Length = (INT32)StrLen(Word);
    const INT32 Compared = Record.Match == OptionMatch::Exact ? Length + 1 : Length;
    if (CompareUnicodeStringN(COMPARE_IGNORE_CASE, Text, Word, Compared)) return Word;
  }
  return NULL;
}
