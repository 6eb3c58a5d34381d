/*
 * Keeps a singly linked list of the blocks AllocateTrackedMemory hands out, newest first.
 * FreeMemory uses it to wipe a block by its recorded size and unlink it, and FreeAllTrackedMemory
 * wipes and releases whatever is left. Each tracked block costs two pool allocations: its node and
 * the block itself. The other helpers wrap ZeroMem, SetMem, CopyMem and CompareMem with NULL
 * guards, and search raw bytes for a pattern.
 */
#include "base/memory_helpers.h"

#include "uefi/globals.h"
#include "uefi/memory.h"
#include "uefi/print.h"

TrackedAllocation *TrackedAllocationList = nullptr;
UINT32 TrackedAllocationCounter = 0;

namespace {

VOID *AllocatePoolBlock(UINTN Size) {
  VOID *Block = nullptr;
  // A failed AllocatePool reaches the caller only as NULL; its status is not passed on.
  if (EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, Size, &Block))) return nullptr;
  return Block;
}

}  // namespace

VOID *AllocateTrackedMemory(UINT32 Size) {
  auto *Node = static_cast<TrackedAllocation *>(AllocatePoolBlock(sizeof(TrackedAllocation)));
  if (Node == nullptr) {
    Print(u"Allocate Node failed\r\n");
    return nullptr;
  }
  VOID *Block = AllocatePoolBlock(Size);
  if (Block == nullptr) {
    // The node is given back when the block cannot be had, so the list never holds a node without
    // a block.
    gBS->FreePool(Node);
    return nullptr;
  }
  // The first allocation after load gets Id 1.
  Node->Id = ++TrackedAllocationCounter;
  Node->Buffer = Block;
  Node->Size = Size;
  Node->Next = TrackedAllocationList;
  TrackedAllocationList = Node;
  return Block;
}

VOID *AllocateZeroMemory(UINT32 Size) {
  VOID *Block = AllocateTrackedMemory(Size);
  // ZeroBuffer skips NULL, so a failed allocation still returns NULL here with nothing written.
  ZeroBuffer(Block, Size);
  return Block;
}

void FreeMemory(VOID **Pointer) {
  if (Pointer == nullptr || *Pointer == nullptr) return;
  // Link walks the addresses of the Next fields, so unlinking the head and unlinking a middle node
  // are the same assignment.
  for (TrackedAllocation **Link = &TrackedAllocationList; *Link != nullptr; Link = &(*Link)->Next) {
    TrackedAllocation *Node = *Link;
    if (Node->Buffer == *Pointer) {
      // A block may have held a password or a record that carried one:
      // nothing the driver frees keeps its contents.
      ZeroMem(Node->Buffer, Node->Size);
      *Link = Node->Next;
      // Only the node is freed here; the block itself is released after the loop, whether or not
      // it was found in the list.
      gBS->FreePool(Node);
      break;
    }
  }
  // Untracked pool blocks are released the same way.
  gBS->FreePool(*Pointer);
  *Pointer = nullptr;
}

void FreeAllTrackedMemory() {
  while (TrackedAllocationList != nullptr) {
    TrackedAllocation *Node = TrackedAllocationList;
    TrackedAllocationList = Node->Next;
    // Zeroed before release for the same reason as in FreeMemory.
    ZeroMem(Node->Buffer, Node->Size);
    gBS->FreePool(Node->Buffer);
    gBS->FreePool(Node);
  }
}

void ZeroBuffer(VOID *Buffer, UINT32 Size) {
  if (Buffer != nullptr) ZeroMem(Buffer, Size);
}

void SetBuffer(VOID *Buffer, UINT32 Size, UINT8 Value) {
  if (Buffer != nullptr) SetMem(Buffer, Size, Value);
}

void CopyBuffer(VOID *Destination, const VOID *Source, UINT32 Size) {
  if (Destination != nullptr && Source != nullptr) CopyMem(Destination, Source, Size);
}

UINT32 ReadUnaligned32(const VOID *At) {
  UINT32 Value = 0;
  CopyBuffer(&Value, At, sizeof(Value));
  return Value;
}

BOOLEAN AreBuffersEqual(const VOID *A, const VOID *B, UINT32 Size) {
  if (Size == 0) return TRUE;
  if (A == nullptr || B == nullptr) return FALSE;
  return CompareMem(A, B, Size) == 0 ? TRUE : FALSE;
}

BOOLEAN FindBytePattern(const VOID *Data, UINT32 DataLength, const VOID *Pattern, UINT32 PatternLength,
                        UINT32 *Offset) {
  // The not-found value is written first, so every FALSE return leaves it set.
  if (Offset != nullptr) *Offset = 0xFFFFFFFF;
  if (DataLength < PatternLength) return FALSE;
  if (PatternLength == 0) {
    if (Offset != nullptr) *Offset = 0;
    return TRUE;
  }
  if (Data == nullptr || Pattern == nullptr) return FALSE;
  const auto *Bytes = static_cast<const UINT8 *>(Data);
  const UINT8 First = *static_cast<const UINT8 *>(Pattern);
  // DataLength >= PatternLength is known here, so this cannot wrap; with 10 bytes of data and a
  // 4-byte pattern, starts 0 to 6 are tried.
  const UINT32 LastStart = DataLength - PatternLength;
  for (UINT32 Start = 0;; ++Start) {
    // The first-byte test only saves a call per position.
    if (Bytes[Start] == First && AreBuffersEqual(Bytes + Start, Pattern, PatternLength)) {
      if (Offset != nullptr) *Offset = Start;
      return TRUE;
    }
    // Tested after the compare so that LastStart itself is tried before the loop ends.
    if (Start == LastStart) return FALSE;
  }
}

BOOLEAN FindSignature(const VOID *Data, UINT32 DataLength, const VOID *Pattern, UINT32 PatternLength,
                      UINT32 *Offset, UINT32 *Length) {
  UINT32 Found = 0;
  BOOLEAN Result = FindBytePattern(Data, DataLength, Pattern, PatternLength, &Found);
  // On failure *Offset still receives FindBytePattern's FFFFFFFFh, and *Length is the pattern
  // length either way.
  if (Offset != nullptr) *Offset = Found;
  if (Length != nullptr) *Length = PatternLength;
  return Result;
}

CHAR8 *SetSignaturePrefix(CHAR8 *Signature) {
  if (Signature != nullptr) Signature[0] = '$';
  return Signature;
}

VOID ResetTrackedMemoryAtLoad() {
  TrackedAllocationList = nullptr;
  TrackedAllocationCounter = 0;
}
