/*
 * Owns the single update buffer of a driver load: each allocation frees the previous buffer and
 * takes a fresh zeroed one.
 */
#include "firmware/update/update_buffer.h"

#include "base/memory_helpers.h"
#include "firmware/layout/flash_part.h"

namespace {

constexpr UINT32 kSlack = 4096;

UINT8 *UpdateBuffer = NULL;

}  // namespace

UINT8 *AllocateUpdateBuffer() {
  FreeMemory(&UpdateBuffer);
  const UINT64 Size = static_cast<UINT64>(GetRomSize()) + kSlack;
  // A ROM size above 0xFFFFF000 would overflow the 32-bit allocation size, so no buffer is
  // returned.
  if (Size > 0xFFFFFFFFull) return NULL;
  UpdateBuffer = static_cast<UINT8 *>(AllocateZeroMemory(static_cast<UINT32>(Size)));
  return UpdateBuffer;
}

UINT8 *GetUpdateBuffer() { return UpdateBuffer; }

VOID ResetUpdateBufferAtLoad() { UpdateBuffer = NULL; }
