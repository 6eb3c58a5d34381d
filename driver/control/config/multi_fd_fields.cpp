/*
 * Splits a [MULTI_FD] entry into comma-separated fields one call at a time, carrying the caller's
 * position between calls, and turns a field into a number or a wide text for the logs.
 */
#include "control/config/multi_fd_fields.h"

#include "base/number_helpers.h"

BOOLEAN ReadMultiFdField(const CHAR8 *Entry, UINT16 *Position, MultiFdField *Field) {
  Field->Text[0] = 0;
  Field->Length = 0;
  if (Entry == NULL || *Position == MULTI_FD_ENTRY_END || *Position >= INI_STRING_SIZE) return FALSE;
  UINT32 i = *Position;
  for (; i < INI_STRING_SIZE && Entry[i] != 0 && Entry[i] != ','; ++i) {
    if (Field->Length + 1 < MULTI_FD_FIELD_CHARS) Field->Text[Field->Length] = Entry[i];
    ++Field->Length;
  }
  const UINT32 Kept = Field->Length < MULTI_FD_FIELD_CHARS ? Field->Length : MULTI_FD_FIELD_CHARS - 1;
  Field->Text[Kept] = 0;
  *Position = i < INI_STRING_SIZE && Entry[i] == ',' ? (UINT16)(i + 1) : MULTI_FD_ENTRY_END;
  return TRUE;
}

BOOLEAN IsHexField(const MultiFdField &Field, UINT32 MaxChars, UINT32 *Value) {
  return Field.Length <= MaxChars && AsciiHexToUint32(Field.Text, Value);
}

VOID WidenField(const MultiFdField &Field, CHAR16 *Out) {
  UINT32 i = 0;
  for (; i + 1 < MULTI_FD_FIELD_CHARS && Field.Text[i] != 0; ++i) Out[i] = (CHAR16)(UINT8)Field.Text[i];
  Out[i] = 0;
}
