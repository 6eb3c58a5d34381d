// The time-stamp counter (UEFI build only; the host build links the simulated
// clock).
#include "uefi/io.h"

UINT64 AsmReadTsc() {
  UINT32 low;
  UINT32 high;
  __asm__ __volatile__("rdtsc" : "=a"(low), "=d"(high));
  return (static_cast<UINT64>(high) << 32) | low;
}
