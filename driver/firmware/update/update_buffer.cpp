#include "firmware/update/update_buffer.h"

#include "base/memory_helpers.h"
#include "firmware/layout/flash_part.h"

namespace {

constexpr UINT32 kSlack = 4096;

UINT8 *UpdateBuffer = NULL;
UINT32 UpdateBufferSize = 0;

}  // namespace

UINT8 *AllocateUpdateBuffer() {
  FreeMemory(&UpdateBuffer);
  UpdateBufferSize = 0;
  const UINT64 Size = static_cast<UINT64>(GetRomSize()) + kSlack;
  if (Size > 0xFFFFFFFFull) return NULL;
  UpdateBuffer = static_cast<UINT8 *>(AllocateZeroMemory(static_cast<UINT32>(Size)));
  if (UpdateBuffer != NULL) UpdateBufferSize = static_cast<UINT32>(Size);
  return UpdateBuffer;
}

UINT8 *GetUpdateBuffer() { return UpdateBuffer; }

UINT32 GetUpdateBufferSize() { return UpdateBufferSize; }

VOID ResetUpdateBufferAtLoad() {
  UpdateBuffer = NULL;
  UpdateBufferSize = 0;
}
