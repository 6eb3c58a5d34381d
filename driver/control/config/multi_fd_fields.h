// The comma-separated fields of a [MULTI_FD] entry, read with bounds.
#pragma once

#include "control/config/ini_settings.h"
#include "uefi/base.h"

// The longest field kept whole: an MPCIIO sub-condition (79 characters).
inline constexpr UINT32 MULTI_FD_FIELD_CHARS = 80;
// Position after the entry's last field.
inline constexpr UINT16 MULTI_FD_ENTRY_END = 0xFFFF;

struct MultiFdField {
  CHAR8 Text[MULTI_FD_FIELD_CHARS];  // cut to fit, always terminated
  UINT32 Length;                     // as written, which may be longer
};

// The field at *Position (up to the next ',' or the end of the entry);
// *Position moves past its ','. FALSE when the entry has no field left.
BOOLEAN ReadMultiFdField(const CHAR8 *Entry, UINT16 *Position, MultiFdField *Field);
// A hexadecimal field of at most MaxChars characters ("0x" counted).
BOOLEAN IsHexField(const MultiFdField &Field, UINT32 MaxChars, UINT32 *Value);
// The field widened for the "%s" of the log texts.
VOID WidenField(const MultiFdField &Field, CHAR16 *Out);
