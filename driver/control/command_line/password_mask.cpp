#include "control/command_line/password_mask.h"

#include "control/command_line/option_records.h"
#include "uefi/strings.h"

// Length of the option word (after the prefix) that carries a password
// value, or 0 when the token is no password option.
static UINT32 PasswordWordLength(const CHAR16 *Token) {
  if (Token[0] != u'-' && Token[0] != u'/') return 0;
  for (const OptionRecord &Record : kOptionRecords) {
    if (!CarriesPassword(Record)) continue;
    const CHAR16 *Word = MatchOptionWord(Record, Token + 1);
    if (Word != NULL) return (UINT32)StrLen(Word);
  }
  return 0;
}

// Where the value of the first password option of a blank-separated text
// begins, or 0 when it has none (a value never begins the text).
static UINTN FindPasswordValue(const CHAR16 *Text) {
  UINTN Cursor = 0;
  while (Text[Cursor] != 0) {
    while (Text[Cursor] == u' ') ++Cursor;
    if (Text[Cursor] == 0) break;
    UINT32 Word = PasswordWordLength(Text + Cursor);
    if (Word != 0) return Cursor + 1 + Word;
    while (Text[Cursor] != 0 && Text[Cursor] != u' ') ++Cursor;
  }
  return 0;
}

VOID MaskPasswordValues(CHAR16 *Text) {
  if (Text == NULL) return;
  CHAR16 *Cursor = Text;
  while (*Cursor != 0) {
    while (*Cursor == u' ') ++Cursor;
    if (*Cursor == 0) break;
    UINT32 Word = PasswordWordLength(Cursor);
    CHAR16 *Value = Word != 0 ? Cursor + 1 + Word : NULL;
    while (*Cursor != 0 && *Cursor != u' ') {
      if (Value != NULL && Cursor >= Value) *Cursor = u'*';
      ++Cursor;
    }
  }
}

VOID MaskPasswordArgument(CHAR16 *Argument) {
  if (Argument == NULL) return;
  UINTN Value = FindPasswordValue(Argument);
  if (Value == 0) return;
  for (CHAR16 *Cursor = Argument + Value; *Cursor != 0; ++Cursor) *Cursor = u'*';
}

BOOLEAN IsPasswordCutByBlank(const CHAR16 *Argument) {
  if (Argument == NULL) return FALSE;
  UINTN Value = FindPasswordValue(Argument);
  if (Value == 0) return FALSE;
  for (const CHAR16 *Cursor = Argument + Value; *Cursor != 0; ++Cursor)
    if (*Cursor == u' ') return TRUE;
  return FALSE;
}
