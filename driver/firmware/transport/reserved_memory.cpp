// The firmware's command-buffer area and its temporary re-divisions.
#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/transport/smi_buffer_state.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_fail.h"

namespace {

// Granularity used by ArrangeImageBuffer: buffer sizes are raised, and the capsule size lowered,
// to multiples of 32 bytes.
constexpr UINT32 kArrangeUnit = 32;
// The first address past 4 GB; the firmware is given 32-bit addresses, so an area must end at or
// below it.
constexpr UINT64 kReservedMemoryLimit = 0x100000000ull;

// Leaves AllocatedAddress and Pages as they are, since the reserved area holds no pages of the
// driver's. The driver copies straight to Address, zero-extended into Pointer.
VOID PlaceBuffer(SmiPhysicalBuffer *Buffer, UINT32 Address, UINT32 Size) {
  Buffer->Address = Address;
  Buffer->Pointer = Address;
  Buffer->Size = Size;
  Buffer->Valid = 1;
}

VOID LogRelocatedBuffer(const CHAR16 *Format, const SmiPhysicalBuffer &Buffer) {
  LogMessage(LogLevelDetail, Format, Buffer.Address, static_cast<UINT32>(Buffer.Pointer), Buffer.Size);
}

VOID LogBuffer2AndCapsule() {
  LogRelocatedBuffer(u" ZENTI buffer 2 address: 0x%08X  pointer: 0x%08X  size: 0x%X\r\n", SmiBuffers.Buffer2);
  LogRelocatedBuffer(u" ZENTI capsule buffer address: 0x%08X  pointer: 0x%08X  size: 0x%X\r\n", SmiBuffers.Capsule);
}

VOID SaveBufferSizes() {
  SmiBuffers.SavedSmiBufferSizes[0] = SmiBuffers.Buffer1.Size;
  SmiBuffers.SavedSmiBufferSizes[1] = SmiBuffers.Buffer2.Size;
}

// Computed in 64 bits so a value near FFFFFFFFh does not wrap: 0x1001 gives 0x1020, and 0xFFFFFFF0
// gives 0x100000000.
UINT64 RaiseToUnit(UINT32 Value) { return (static_cast<UINT64>(Value) + kArrangeUnit - 1) / kArrangeUnit * kArrangeUnit; }

}  // namespace

BOOLEAN SetBiosReservedMemory(const BiosReservedMemoryInfo *Info) {
  TraceEnter("SetBiosReservedMemory");
  if (Info == NULL) return ZentiFail("SetBiosReservedMemory", u"Input buffer is NULL");
  const UINT32 Base = Info->CommandBufferAddress;
  const UINT32 Size = Info->CommandBufferSize;
  // Buffer 2 gets the part above 10000h of a small area; it must still hold
  // the largest second-half record.
  if (Size < SMI_RESERVED_MINIMUM + SMI_LARGEST_SECOND_HALF)
    return ZentiFail("SetBiosReservedMemory", u"BIOS reserved size too small");
  // The sum is taken in 64 bits so Base + Size cannot wrap; an area ending exactly at 4 GB passes.
  if (Base == 0 || static_cast<UINT64>(Base) + Size > kReservedMemoryLimit)
    return ZentiFail("SetBiosReservedMemory", u"BIOS reserved memory out of range");

  // The page buffers are freed only on the first switch. A placed record is Valid with a nonzero
  // Pointer, so freeing it again would hand FreePages its zero address and page count.
  if (!SmiBuffers.ReservedMemoryInUse) {
    FreeSmiBuffer(&SmiBuffers.Buffer1);
    FreeSmiBuffer(&SmiBuffers.Buffer2);
  }
  // Example: a Size of 0x18000 gives buffer 2 0x8000 bytes at Base and buffer 1 0x10000 bytes
  // above it. A Size of 0x40000 gives buffer 2 0x10000 bytes at Base and buffer 1 0x30000 bytes at
  // Base+0x10000.
  UINT32 Size1 = SMI_RESERVED_MINIMUM;
  UINT32 Size2 = Size - SMI_RESERVED_MINIMUM;
  if (Size >= SMI_PAGE_BUFFER_SIZE) {
    Size1 = Size - SMI_BUFFER2_RESERVED_SIZE;
    Size2 = SMI_BUFFER2_RESERVED_SIZE;
  }
  // From here on, CopyToPhysicalMemory no longer grows buffers and AllocateSmiBuffers returns at
  // once.
  SmiBuffers.ReservedMemoryBase = Base;
  SmiBuffers.ReservedMemorySize = Size;
  SmiBuffers.ReservedMemoryInUse = 1;
  PlaceBuffer(&SmiBuffers.Buffer2, Base, Size2);
  PlaceBuffer(&SmiBuffers.Buffer1, Base + Size2, Size1);
  LogMessage(LogLevelDetail, u" ZENTI Buffer 1 Address: 0x%08X  Size: 0x%X\r\n", SmiBuffers.Buffer1.Address,
             SmiBuffers.Buffer1.Size);
  LogMessage(LogLevelDetail, u" ZENTI Buffer 2 Address: 0x%08X  Size: 0x%X\r\n", SmiBuffers.Buffer2.Address,
             SmiBuffers.Buffer2.Size);

  // An image buffer that would reach past 4 GB is not used: the pieces then
  // go to the command-buffer area.
  const BOOLEAN ImageBelow4Gb = static_cast<UINT64>(Info->ImageBufferAddress) + Info->ImageBufferSize <= kReservedMemoryLimit;
  // An address or size of 0 means no image buffer. A refused image buffer leaves ImageBufferNamed
  // as it was.
  if (Info->ImageBufferAddress != 0 && Info->ImageBufferSize != 0 && ImageBelow4Gb) {
    SmiBuffers.ImageBufferNamed = 1;
    SmiBuffers.FirmwareImageBufferAddress = Info->ImageBufferAddress;
    SmiBuffers.FirmwareImageBufferSize = Info->ImageBufferSize;
    LogMessage(LogLevelDetail, u" Image Buffer Address: 0x%08X  Size: 0x%X\r\n", Info->ImageBufferAddress,
               Info->ImageBufferSize);
  }
  TraceExit("SetBiosReservedMemory");
  return TRUE;
}

// Example: area 0x20000 bytes, Size1 0x8000, Size2 0x4000, CapsuleSize 0x1000. Buffer 2 gets
// 0x4000 bytes at Base, buffer 1 gets 0x8000 bytes at Base+0x4000, and the capsule gets 0x14000
// bytes at Base+0xC000.
BOOLEAN RelocateSmiBuffers(UINT32 Size1, UINT32 Size2, UINT32 CapsuleSize) {
  if (!SmiBuffers.ReservedMemoryInUse) return TRUE;
  const UINT32 Base = SmiBuffers.ReservedMemoryBase;
  const UINT32 Total = SmiBuffers.ReservedMemorySize;
  // Summed in 64 bits so large sizes such as SMI_BUFFER_REST cannot wrap past the check.
  if (static_cast<UINT64>(Size1) + Size2 + CapsuleSize > Total) {
    LogMessage(LogLevelDetail, u"BIOS reserved memory too small\r\n");
    return FALSE;
  }
  LogMessage(LogLevelDetail, u"Relocate ZENTI buffer\r\n");
  PlaceBuffer(&SmiBuffers.Buffer2, Base, Size2);
  if (CapsuleSize == 0) {
    // Buffer 1 takes the rest, whatever it asked for.
    PlaceBuffer(&SmiBuffers.Buffer1, Base + Size2, Total - Size2);
    // With the capsule record zeroed, its Valid is 0, and CopyToPhysicalMemory finds no room in it
    // in reserved mode.
    ZeroBuffer(&SmiBuffers.Capsule, sizeof(SmiBuffers.Capsule));
  } else {
    PlaceBuffer(&SmiBuffers.Buffer1, Base + Size2, Size1);
    // The capsule buffer takes the whole rest, which may exceed what it asked.
    PlaceBuffer(&SmiBuffers.Capsule, Base + Size1 + Size2, Total - Size1 - Size2);
  }
  LogRelocatedBuffer(u" ZENTI buffer 1 address: 0x%08X  pointer: 0x%08X  size: 0x%X\r\n", SmiBuffers.Buffer1);
  LogBuffer2AndCapsule();
  return TRUE;
}

// In page mode GetReservedMemoryArea fails, and so does this. Example: area 0x20000, Size1
// 0x18000, Size2 SMI_BUFFER_REST. Size2 becomes 0x8000, and buffer 1 receives the remaining
// 0x18000 at Base+0x8000.
BOOLEAN ArrangeCommandBuffer(UINT32 Size1, UINT32 Size2) {
  TraceEnter("ArrangeCommandBuffer");
  UINT32 Total = 0;
  if (!GetReservedMemoryArea(NULL, &Total)) return ZentiFail("ArrangeCommandBuffer", u"Get command buffer info failed");
  // Both set to the rest asks for no change: nothing is saved and nothing is marked arranged.
  if (Size1 == SMI_BUFFER_REST && Size2 == SMI_BUFFER_REST) {
    TraceExit("ArrangeCommandBuffer");
    return TRUE;
  }
  // A size larger than the area leaves a negative rest: the relocation
  // refuses the sum.
  if (Size1 == SMI_BUFFER_REST) Size1 = Size2 <= Total ? Total - Size2 : SMI_BUFFER_REST;
  if (Size2 == SMI_BUFFER_REST) Size2 = Size1 <= Total ? Total - Size1 : SMI_BUFFER_REST;
  // The sizes in force are saved before the move so that RestoreSmiBuffers can return to them.
  SaveBufferSizes();
  if (!RelocateSmiBuffers(Size1, Size2, 0)) return ZentiFail("ArrangeCommandBuffer", u"Reallocate ZENTI buffer failed");
  SmiBuffers.CommandBufferArranged = 1;
  TraceExit("ArrangeCommandBuffer");
  return TRUE;
}

// Example: area 0x20000, Room1 0x1001, Room2 0x4000. The sizes become 0x1020 and 0x4000, and the
// capsule gets the remaining 0x1AFE0 bytes, which is the value given in *ImageRoom.
BOOLEAN ArrangeImageBuffer(UINT32 Room1, UINT32 Room2, UINT32 *ImageRoom) {
  TraceEnter("ArrangeImageBuffer");
  if (ImageRoom == NULL) return ZentiFail("ArrangeImageBuffer", u"Input buffer is NULL");
  if (SmiBuffers.ImageBufferNamed) {
    // The pieces go to the firmware's own image buffer: the capsule buffer
    // stands on it until RestoreSmiBuffers.
    SmiBuffers.ImageBufferArranged = 1;
    SaveBufferSizes();
    PlaceBuffer(&SmiBuffers.Capsule, SmiBuffers.FirmwareImageBufferAddress, SmiBuffers.FirmwareImageBufferSize);
    *ImageRoom = SmiBuffers.FirmwareImageBufferSize;
    TraceExit("ArrangeImageBuffer");
    return TRUE;
  }
  // The flag and the saved sizes are set before the area is read. A failure below still leaves the
  // arrangement marked, and RestoreSmiBuffers will then relocate to those sizes.
  SmiBuffers.ImageBufferArranged = 1;
  SaveBufferSizes();
  UINT32 Total = 0;
  if (!GetReservedMemoryArea(NULL, &Total)) return ZentiFail("ArrangeImageBuffer", u"Get command buffer info failed");
  const UINT64 Size1 = RaiseToUnit(Room1);
  const UINT64 Size2 = RaiseToUnit(Room2);
  if (Size1 + Size2 > Total) return ZentiFail("ArrangeImageBuffer", u"Reallocate ZENTI buffer failed");
  // The lowered size only serves the room test; RelocateSmiBuffers still gives the capsule the
  // whole rest. With an area of 0x20010 bytes and the sizes above, *ImageRoom is 0x1AFF0. A rest
  // under 32 bytes counts as no room.
  const UINT32 CapsuleSize = RoundToMultiple(static_cast<UINT32>(Total - Size1 - Size2), kArrangeUnit, FALSE);
  // Without room for image data the arrangement is of no use to its caller.
  if (CapsuleSize == 0) return ZentiFail("ArrangeImageBuffer", u"No room for image data");
  if (!RelocateSmiBuffers(static_cast<UINT32>(Size1), static_cast<UINT32>(Size2), CapsuleSize))
    return ZentiFail("ArrangeImageBuffer", u"Reallocate ZENTI buffer failed");
  *ImageRoom = SmiBuffers.Capsule.Size;
  TraceExit("ArrangeImageBuffer");
  return TRUE;
}

// Relocates with no capsule, so a capsule placed on the firmware's image buffer is dropped as
// well. Buffer 1 takes the whole rest after buffer 2. The flags are cleared first, so a failed
// relocation is not tried again.
BOOLEAN RestoreSmiBuffers() {
  if (!SmiBuffers.CommandBufferArranged && !SmiBuffers.ImageBufferArranged) return TRUE;
  SmiBuffers.CommandBufferArranged = 0;
  SmiBuffers.ImageBufferArranged = 0;
  return RelocateSmiBuffers(SmiBuffers.SavedSmiBufferSizes[0], SmiBuffers.SavedSmiBufferSizes[1], 0);
}

// Only the records are exchanged, not the data. Afterwards, requests for buffer 2 reach the
// capsule's piece and the other way round; a second call swaps them back.
VOID SwapBuffer2WithCapsuleBuffer() {
  if (!SmiBuffers.ReservedMemoryInUse) return;
  SmiPhysicalBuffer Held = SmiBuffers.Buffer2;
  SmiBuffers.Buffer2 = SmiBuffers.Capsule;
  SmiBuffers.Capsule = Held;
  LogBuffer2AndCapsule();
}
