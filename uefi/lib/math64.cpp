// 64-bit arithmetic helpers. A zero divisor or a shift of 64 or more gives 0
// instead of a fault.
#include "uefi/memory.h"

UINT64 DivU64x32Remainder(UINT64 Dividend, UINT32 Divisor, UINT32 *Remainder) {
  UINT64 quotient = Divisor == 0 ? 0 : Dividend / Divisor;
  if (Remainder != nullptr) *Remainder = Divisor == 0 ? 0 : static_cast<UINT32>(Dividend % Divisor);
  return quotient;
}

UINT64 DivU64x32(UINT64 Dividend, UINT32 Divisor) { return DivU64x32Remainder(Dividend, Divisor, nullptr); }

UINT64 LShiftU64(UINT64 Operand, UINTN Count) { return Count >= 64 ? 0 : Operand << Count; }

UINT64 RShiftU64(UINT64 Operand, UINTN Count) { return Count >= 64 ? 0 : Operand >> Count; }

UINT64 MultU64x32(UINT64 Multiplicand, UINT32 Multiplier) { return Multiplicand * Multiplier; }
