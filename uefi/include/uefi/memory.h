// Memory set, copy and compare, and the 64-bit arithmetic helpers.
#pragma once

#include "uefi/base.h"

VOID *SetMem(VOID *Buffer, UINTN Length, UINT8 Value);
VOID *ZeroMem(VOID *Buffer, UINTN Length);
VOID *CopyMem(VOID *Destination, const VOID *Source, UINTN Length);  // overlap allowed
INTN CompareMem(const VOID *First, const VOID *Second, UINTN Length);  // first differing bytes, unsigned

// A zero divisor gives 0 (remainder 0) and a shift of 64 or more gives 0,
// where the hardware would fault or the language leave the result undefined.

UINT64 DivU64x32Remainder(UINT64 Dividend, UINT32 Divisor, UINT32 *Remainder);
UINT64 DivU64x32(UINT64 Dividend, UINT32 Divisor);
UINT64 LShiftU64(UINT64 Operand, UINTN Count);
UINT64 RShiftU64(UINT64 Operand, UINTN Count);
UINT64 MultU64x32(UINT64 Multiplicand, UINT32 Multiplier);
