/*
 * The allocators here return NULL, and the fill, copy and zero calls do nothing. Comparison and
 * search report FALSE, and SetSignaturePrefix returns its argument unchanged.
 */
#include "control/memory_helpers.h"

TrackedAllocation *TrackedAllocationList = nullptr;
UINT32 TrackedAllocationCounter = 0;

VOID *AllocateTrackedMemory(UINT32) { return nullptr; }
VOID *AllocateZeroMemory(UINT32) { return nullptr; }
void FreeMemory(VOID **Pointer) {
  // It only clears the caller's pointer, and a NULL address of that pointer is skipped.
  if (Pointer) *Pointer = nullptr;
}
void ZeroBuffer(VOID *, UINT32) {}
void SetBuffer(VOID *, UINT32, UINT8) {}
void CopyBuffer(VOID *, const VOID *, UINT32) {}
BOOLEAN AreBuffersEqual(const VOID *, const VOID *, UINT32) { return FALSE; }
BOOLEAN FindBytePattern(const VOID *, UINT32, const VOID *, UINT32, UINT32 *) { return FALSE; }
BOOLEAN FindSignature(const VOID *, UINT32, const VOID *, UINT32, UINT32 *, UINT32 *) { return FALSE; }
CHAR8 *SetSignaturePrefix(CHAR8 *Signature) { return Signature; }
