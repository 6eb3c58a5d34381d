// Routines the compiler calls on its own in freestanding code (struct copies,
// initialisation, comparisons). Only the UEFI build has them; the host build
// takes them from its C library.
#include <stddef.h>

#include "uefi/memory.h"

extern "C" {

void *memset(void *dest, int value, size_t count) { return SetMem(dest, count, static_cast<UINT8>(value)); }

void *memcpy(void *dest, const void *source, size_t count) { return CopyMem(dest, source, count); }

void *memmove(void *dest, const void *source, size_t count) { return CopyMem(dest, source, count); }

int memcmp(const void *first, const void *second, size_t count) {
  INTN difference = CompareMem(first, second, count);
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

}  // extern "C"
