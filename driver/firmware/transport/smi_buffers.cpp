/*
 * Holds the shared SmiBuffers state and the page-mode side of the transport. Buffers 1 and 2 are
 * boot-services pages below 256 MB, filled and emptied by the copy routines, and getters report
 * the layout that the reserved-mode code sets up. CopyToPhysicalMemory replaces a page buffer that
 * is too small but refuses to grow any buffer once the reserved area is in use.
 * CopyFromPhysicalMemory finds its buffer by the physical address that CopyToPhysicalMemory handed
 * out.
 */
#include "firmware/transport/smi_buffers.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/transport/smi_buffer_state.h"
#include "uefi/globals.h"

SmiBufferState SmiBuffers = {};

namespace {

// With AllocateMaxAddress this is the highest address any allocated page may reach.
constexpr EFI_PHYSICAL_ADDRESS kHighestPageAddress = 0x0FFFFFFF;  // pages below 256 MB

SmiPhysicalBuffer *SelectBuffer(UINT8 Which) {
  switch (Which) {
    case SMI_BUFFER_1:
      return &SmiBuffers.Buffer1;
    case SMI_BUFFER_2:
      return &SmiBuffers.Buffer2;
    case SMI_CAPSULE_BUFFER:
      return &SmiBuffers.Capsule;
    default:
      return NULL;
  }
}

// Pages for Size bytes below 256 MB, the first Size bytes zeroed; the
// address, or 0 when none could be had.
UINT64 AllocatePhysicalPages(UINT32 Size, UINT32 *Pages) {
  // Rounds up to whole pages: 0x20000 bytes take 32 pages and 0x20001 take 33.
  UINTN Count = EFI_SIZE_TO_PAGES(Size);
  EFI_PHYSICAL_ADDRESS Address = kHighestPageAddress;
  if (EFI_ERROR(gBS->AllocatePages(AllocateMaxAddress, EfiBootServicesData, Count, &Address))) return 0;
  // A buffer at address 0 is given back, because a zero address is what marks a record as holding
  // nothing.
  if (Address == 0) {
    gBS->FreePages(Address, Count);
    return 0;
  }
  // Only Size bytes are zeroed; the tail of the last page is left as allocated.
  ZeroBuffer(reinterpret_cast<VOID *>(Address), Size);
  *Pages = static_cast<UINT32>(Count);
  return Address;
}

BOOLEAN AllocateSmiBuffer(SmiPhysicalBuffer *Buffer, UINT32 Size) {
  UINT32 Pages = 0;
  UINT64 Address = AllocatePhysicalPages(Size, &Pages);
  // Size is recorded even when allocation fails, but Valid stays 0.
  Buffer->Size = Size;
  Buffer->AllocatedAddress = Address;
  Buffer->Pages = Pages;
  Buffer->Pointer = Address;
  Buffer->Valid = Address != 0;
  Buffer->Address = static_cast<UINT32>(Address);
  return Buffer->Valid;
}

// A page buffer is replaced, not extended: the old contents are not kept.
BOOLEAN GrowSmiBuffer(SmiPhysicalBuffer *Buffer, UINT32 Size) {
  FreeSmiBuffer(Buffer);
  return AllocateSmiBuffer(Buffer, Size);
}

}  // namespace

VOID FreeSmiBuffer(SmiPhysicalBuffer *Buffer) {
  // Valid plus a nonzero Pointer is the test for pages to return; the record is zeroed either way.
  if (Buffer->Valid && Buffer->Pointer != 0) {
    gBS->FreePages(Buffer->AllocatedAddress, Buffer->Pages);
    Buffer->Pointer = 0;
  }
  ZeroBuffer(Buffer, sizeof(*Buffer));
}

BOOLEAN AllocateSmiBuffers() {
  // A later run of the same load keeps what the first one set up.
  if (SmiBuffers.ReservedMemoryInUse || (SmiBuffers.Buffer1.Valid && SmiBuffers.Buffer2.Valid)) return TRUE;
  // A pair with only one buffer valid is freed and allocated anew.
  FreeSmiBuffer(&SmiBuffers.Buffer1);
  FreeSmiBuffer(&SmiBuffers.Buffer2);
  if (!AllocateSmiBuffer(&SmiBuffers.Buffer1, SMI_PAGE_BUFFER_SIZE)) return FALSE;
  if (!AllocateSmiBuffer(&SmiBuffers.Buffer2, SMI_PAGE_BUFFER_SIZE)) {
    // Buffer 1 is given back, so the pair is all or nothing.
    FreeSmiBuffer(&SmiBuffers.Buffer1);
    return FALSE;
  }
  return TRUE;
}

VOID FreeSmiPageBuffers() {
  SmiPhysicalBuffer *const Buffers[] = {&SmiBuffers.Buffer1, &SmiBuffers.Buffer2, &SmiBuffers.Capsule};
  for (SmiPhysicalBuffer *Buffer : Buffers)
    if (Buffer->AllocatedAddress != 0 && Buffer->Pages != 0) FreeSmiBuffer(Buffer);
}

BOOLEAN CopyToPhysicalMemory(UINT8 Which, const VOID *Data, UINT32 Length, UINT32 *PhysicalAddress) {
  SmiPhysicalBuffer *Buffer = SelectBuffer(Which);
  // The platform is asked about refusal only after the argument checks. A Length of 0 copies
  // nothing and still reports the address.
  if (Buffer == NULL || (Data == NULL && Length != 0) || ZentiBufferCopyRefused()) return FALSE;
  // A buffer whose allocation failed keeps its size in the record but holds
  // no memory: it has room for nothing.
  const UINT32 Room = Buffer->Valid ? Buffer->Size : 0;
  if (Room < Length) {
    LogMessage(LogLevelDetail, u"Physical Buffer Size(%X) < Size(%X), enlarge physical memory.\r\n", Room, Length);
    if (SmiBuffers.ReservedMemoryInUse) {
      LogMessage(LogLevelDetail, u"Use BIOS reserved memory. Enlarge memory failed.\r\n");
      return FALSE;
    }
    if (!GrowSmiBuffer(Buffer, Length)) {
      LogMessage(LogLevelDetail, u"Enlarge memory failed.\r\n");
      return FALSE;
    }
  }
  // The data always lands at the start of the buffer; after a grow, Pointer and Address name the
  // new pages.
  CopyBuffer(reinterpret_cast<VOID *>(Buffer->Pointer), Data, Length);
  if (PhysicalAddress != NULL) *PhysicalAddress = Buffer->Address;
  return TRUE;
}

BOOLEAN CopyFromPhysicalMemory(UINT32 PhysicalAddress, UINT32 Length, VOID *Destination) {
  TraceEnter("CopyFromPhysicalMemory");
  const SmiPhysicalBuffer *Buffer = NULL;
  // Only an exact start address matches, so an address inside a buffer, or the capsule buffer's
  // address, is refused.
  if (SmiBuffers.Buffer1.Valid && PhysicalAddress == SmiBuffers.Buffer1.Address)
    Buffer = &SmiBuffers.Buffer1;
  else if (SmiBuffers.Buffer2.Valid && PhysicalAddress == SmiBuffers.Buffer2.Address)
    Buffer = &SmiBuffers.Buffer2;
  if (Buffer == NULL) {
    TraceExit("CopyFromPhysicalMemory", u"Only support 2 physical buffer");
    return FALSE;
  }
  if (Buffer->Size < Length) {
    TraceExit("CopyFromPhysicalMemory", u"physical buffer is smaller than input buffer");
    return FALSE;
  }
  if (Destination == NULL && Length != 0) {
    TraceExit("CopyFromPhysicalMemory", u"Input buffer is NULL");
    return FALSE;
  }
  CopyBuffer(Destination, reinterpret_cast<const VOID *>(Buffer->Pointer), Length);
  TraceExit("CopyFromPhysicalMemory");
  return TRUE;
}

BOOLEAN IsUsingBiosReservedMemory() { return SmiBuffers.ReservedMemoryInUse; }

BOOLEAN GetReservedMemoryArea(UINT32 *Base, UINT32 *Size) {
  if (!SmiBuffers.ReservedMemoryInUse) return FALSE;
  if (Base != NULL) *Base = SmiBuffers.ReservedMemoryBase;
  if (Size != NULL) *Size = SmiBuffers.ReservedMemorySize;
  return TRUE;
}

VOID GetSmiBufferSizes(UINT32 *Size1, UINT32 *Size2, UINT32 *CapsuleSize) {
  if (Size1 != NULL) *Size1 = SmiBuffers.Buffer1.Size;
  if (Size2 != NULL) *Size2 = SmiBuffers.Buffer2.Size;
  if (CapsuleSize != NULL) *CapsuleSize = SmiBuffers.Capsule.Size;
}

BOOLEAN GetFirmwareImageBuffer(UINT32 *Address, UINT32 *Size) {
  if (!SmiBuffers.ImageBufferNamed) return FALSE;
  if (Address != NULL) *Address = SmiBuffers.FirmwareImageBufferAddress;
  if (Size != NULL) *Size = SmiBuffers.FirmwareImageBufferSize;
  return TRUE;
}

const SmiPhysicalBuffer *GetSmiPhysicalBuffer(UINT8 Which) { return SelectBuffer(Which); }

// Example with Unit 32: 100 lowered gives 96 and raised gives 128. Raising 0xFFFFFFF0 would reach
// 0x100000000, so the result is 0xFFFFFFFF minus 31, which is 0xFFFFFFE0.
UINT32 RoundToMultiple(UINT32 Value, UINT32 Unit, BOOLEAN Up) {
  if (Unit == 0 || Value % Unit == 0) return Value;
  UINT64 Lowered = Value - Value % Unit;
  if (!Up) return static_cast<UINT32>(Lowered);
  UINT64 Raised = Lowered + Unit;
  if (Raised > 0xFFFFFFFFull) return 0xFFFFFFFFu - 0xFFFFFFFFu % Unit;
  return static_cast<UINT32>(Raised);
}

// Zeroes every record without calling FreePages.
VOID ResetSmiBuffersAtLoad() {
  ZeroVariable(SmiBuffers);
}
