// The physical buffers below 4 GB through which every ZENTI request and
// answer travels: boot-services pages at first, then the command-buffer area
// the firmware reserves for the tool, which large transfers re-divide for a
// while.
#pragma once

#include "uefi/base.h"

// One buffer. In reserved mode AllocatedAddress and Pages stay untouched.
struct SmiPhysicalBuffer {
  UINT64 AllocatedAddress;
  UINT32 Pages;
  UINT32 Address;  // given to the firmware
  UINT32 Size;     // usable bytes
  UINT64 Pointer;  // where the driver copies (Address, zero-extended)
  UINT8 Valid;
};

#pragma pack(push, 1)
// The firmware's description of the memory it reserves for the tool.
struct BiosReservedMemoryInfo {
  UINT32 CommandBufferAddress;
  UINT32 CommandBufferSize;
  UINT32 ImageBufferAddress;  // 0: none
  UINT32 ImageBufferSize;     // 0: none
};
static_assert(sizeof(BiosReservedMemoryInfo) == 16);
#pragma pack(pop)

enum SmiBufferId : UINT8 {
  SMI_BUFFER_1 = 1,        // first half of every descriptor
  SMI_BUFFER_2 = 2,        // second half
  SMI_CAPSULE_BUFFER = 3,  // chunked capsule and ME data
};

inline constexpr UINT32 SMI_PAGE_BUFFER_SIZE = 0x20000;
inline constexpr UINT32 SMI_RESERVED_MINIMUM = 0x10000;
inline constexpr UINT32 SMI_BUFFER2_RESERVED_SIZE = 0x10000;
// The largest record any function sends as a descriptor's second half (the
// variable data record): buffer 2 of the reserved area must hold it.
inline constexpr UINT32 SMI_LARGEST_SECOND_HALF = 0x4020;
// ArrangeCommandBuffer: "the rest of the area".
inline constexpr UINT32 SMI_BUFFER_REST = 0xFFFFFFFF;

// Buffers 1 and 2 of 20000h bytes each in pages below 256 MB; nothing (TRUE)
// when they are valid already or the reserved area is in use.
BOOLEAN AllocateSmiBuffers();
// Gives back the page buffers (the driver's unload); a buffer placed in the
// firmware's reserved memory has no pages of the driver's.
VOID FreeSmiPageBuffers();
// Copies Length bytes to the start of the buffer (1, 2 or 3), growing a page
// buffer first when it is too small; the buffer's physical address goes to
// *PhysicalAddress when given.
BOOLEAN CopyToPhysicalMemory(UINT8 Which, const VOID *Data, UINT32 Length, UINT32 *PhysicalAddress);
// Part of the SMI seam, asked before each copy into a physical buffer: TRUE
// when the platform refuses it. The UEFI build's routine, next to
// InvokeZentiSmi, always answers FALSE; the host build's simulated firmware
// answers TRUE where a test injects a failed copy.
extern "C" BOOLEAN EFIAPI ZentiBufferCopyRefused();
// Copies Length bytes back from buffer 1 or 2, chosen by its address.
BOOLEAN CopyFromPhysicalMemory(UINT32 PhysicalAddress, UINT32 Length, VOID *Destination);

// Moves buffers 1 and 2 into the firmware's command-buffer area (for the
// life of the driver). FALSE, with the page buffers kept, for an area too
// small or one that does not lie below 4 GB.
BOOLEAN SetBiosReservedMemory(const BiosReservedMemoryInfo *Info);
BOOLEAN IsUsingBiosReservedMemory();
// FALSE in page mode.
BOOLEAN GetReservedMemoryArea(UINT32 *Base, UINT32 *Size);
VOID GetSmiBufferSizes(UINT32 *Size1, UINT32 *Size2, UINT32 *CapsuleSize);
// FALSE when the firmware named no image buffer.
BOOLEAN GetFirmwareImageBuffer(UINT32 *Address, UINT32 *Size);
// The record of buffer 1, 2 or 3; NULL for another number.
const SmiPhysicalBuffer *GetSmiPhysicalBuffer(UINT8 Which);

// Re-divides the reserved area: buffer 2 at the base, buffer 1 after it, the
// capsule buffer (when CapsuleSize is not 0) after that with the whole rest.
// TRUE without change in page mode.
BOOLEAN RelocateSmiBuffers(UINT32 Size1, UINT32 Size2, UINT32 CapsuleSize);
// Re-divides buffers 1 and 2 for one command (SMI_BUFFER_REST: the rest);
// RestoreSmiBuffers undoes it.
BOOLEAN ArrangeCommandBuffer(UINT32 Size1, UINT32 Size2);
// Makes room for image data after buffers of Room1 and Room2 bytes (each
// raised to a multiple of 32); *ImageRoom is the capsule buffer's size. When
// the firmware named an image buffer, the capsule buffer is placed on it.
// FALSE when no room is left for image data.
BOOLEAN ArrangeImageBuffer(UINT32 Room1, UINT32 Room2, UINT32 *ImageRoom);
// Undoes the arrangement in force; TRUE when there is none.
BOOLEAN RestoreSmiBuffers();
// Exchanges the records of buffer 2 and the capsule buffer (reserved mode).
VOID SwapBuffer2WithCapsuleBuffer();

// Value raised (Up) or lowered to a multiple of Unit; a multiple, or a Unit
// of 0, gives Value unchanged. Raising past 4 GB gives FFFFFFFFh lowered to
// a multiple.
UINT32 RoundToMultiple(UINT32 Value, UINT32 Unit, BOOLEAN Up);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetSmiBuffersAtLoad();
