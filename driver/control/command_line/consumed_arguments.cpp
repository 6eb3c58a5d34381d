/*
 * Marks argument indexes 0 to 1023 as consumed, one bit each in a static bitmap. An index outside
 * that range is never marked and always reads as not consumed.
 */
#include "control/command_line/consumed_arguments.h"

static constexpr UINT32 MAX_MARKED_ARGUMENTS = 1024;
static UINT8 ConsumedArguments[MAX_MARKED_ARGUMENTS / 8] = {};

VOID ClearConsumedArguments() {
  for (UINT8 &Bits : ConsumedArguments) Bits = 0;
}

BOOLEAN MarkArgumentConsumed(UINT32 Index) {
  if (Index >= MAX_MARKED_ARGUMENTS) return FALSE;
  // Index 10 sets bit 2 of byte 1.
  ConsumedArguments[Index / 8] |= (UINT8)(1u << (Index % 8));
  return TRUE;
}

BOOLEAN IsArgumentConsumed(UINT32 Index) {
  if (Index >= MAX_MARKED_ARGUMENTS) return FALSE;
  return (ConsumedArguments[Index / 8] >> (Index % 8)) & 1;
}
