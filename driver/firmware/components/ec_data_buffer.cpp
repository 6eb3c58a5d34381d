/*
 * Keeps one heap copy of the EC image in file-level state, with its size, for the EC writers to
 * read back later. Set replaces any earlier copy, Free releases it, and the load reset only
 * forgets the pointer.
 */
#include "firmware/components/ec_data_buffer.h"

#include "base/log.h"
#include "base/memory_helpers.h"

static UINT8 *EcDataBuffer = NULL;
static UINT32 EcDataSize = 0;

BOOLEAN SetEcDataBuffer(const VOID *Image, UINT32 Size) {
  TraceEnter("SetEcDataBuffer");
  if (Image == NULL && Size != 0) {
    TraceExit("SetEcDataBuffer", u"Input buffer is NULL but size not zero");
    return FALSE;
  }
  FreeEcDataBuffer();
  EcDataBuffer = (UINT8 *)AllocateZeroMemory(Size);
  if (EcDataBuffer == NULL) {
    TraceExit("SetEcDataBuffer", u"Allocate memory failed");
    return FALSE;
  }
  CopyBuffer(EcDataBuffer, Image, Size);
  EcDataSize = Size;
  TraceExit("SetEcDataBuffer");
  return TRUE;
}

UINT8 *GetEcDataBuffer() { return EcDataBuffer; }
UINT32 GetEcDataSize() { return EcDataSize; }

VOID FreeEcDataBuffer() {
  FreeMemory(&EcDataBuffer);
  EcDataSize = 0;
}

// Unlike FreeEcDataBuffer, nothing is released here.
VOID ResetEcDataBufferAtLoad() {
  EcDataBuffer = NULL;
  EcDataSize = 0;
}
