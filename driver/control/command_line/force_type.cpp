/*
 * Parses the "-ft:" value as hexadecimal and stores it as one byte only when it is below
 * ROM_REGION_PRIVATE. Any refusal leaves Type untouched.
 */
#include "control/command_line/force_type.h"

#include "base/number_helpers.h"
#include "base/string_helpers.h"
#include "base/tokenizers.h"
#include "firmware/layout/rom_region_types.h"

BOOLEAN ParseForceType(const CHAR16 *Value, UINT8 *Type) {
  if (Value == NULL || Type == NULL || Value[0] == 0) return FALSE;
  UINT32 Number = 0;
  if (!UnicodeHexToUint32(Value, &Number)) return FALSE;
  if (Number >= ROM_REGION_PRIVATE) return FALSE;
  *Type = (UINT8)Number;
  return TRUE;
}
