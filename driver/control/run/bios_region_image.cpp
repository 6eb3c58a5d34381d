/*
 * Decides whether an image holds only the BIOS region and not a whole ROM. The BIOS size comes
 * from the capsule's BIOS slot, or else from the PFAT header's block count times block size, or
 * else from the whole image. A size equal to the ROM size means a full image. Otherwise the size
 * must match a nonzero BIOS region from the external region map.
 */
#include "control/run/bios_region_image.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/images/capsule_slot_search.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/layout/flash_part.h"
#include "firmware/images/pfat_image.h"

namespace {

// The PFAT header gives its block count at 0Ch and its block size at 14h.
constexpr UINT32 kPfatBlockCountAt = 0x0C;
constexpr UINT32 kPfatBlockSizeAt = 0x14;

UINT64 BiosSizeOf(const UINT8 *Image, UINT32 Size) {
  CapsuleSlot Slot = {};
  // A present capsule slot's data size is used before any PFAT header.
  if (FindCapsuleSlot(Image, Size, ImageSlotId::Bios, &Slot) == CapsuleSlotState::Present) return Slot.DataSize;
  UINT32 Header = 0;
  // The two fields are read only when the 4 bytes at 14h lie inside the image; the sum is taken in
  // 64 bits so it cannot wrap.
  if (FindPfatHeader(Image, Size, &Header) && static_cast<UINT64>(Header) + kPfatBlockSizeAt + 4 <= Size) {
    UINT32 Count = 0;
    UINT32 BlockSize = 0;
    CopyBuffer(&Count, Image + Header + kPfatBlockCountAt, sizeof(Count));
    CopyBuffer(&BlockSize, Image + Header + kPfatBlockSizeAt, sizeof(BlockSize));
    // The product is taken in 64 bits: 100h blocks of 10000h give 1000000h.
    return static_cast<UINT64>(Count) * BlockSize;
  }
  return Size;
}

}  // namespace

BOOLEAN IsBiosRegionOnlyImg(const UINT8 *Image, UINT32 Size) {
  TraceEnter("IsBiosRegionOnlyImg");
  const UINT64 BiosSize = BiosSizeOf(Image, Size);
  // A size equal to the whole ROM is a full image, not a region-only one.
  if (BiosSize == GetRomSize()) {
    TraceExit("IsBiosRegionOnlyImg", u"Image size = ROM size");
    return FALSE;
  }
  if (!SMI_GetExternalRegionMap(Image, Size)) {
    TraceExit("IsBiosRegionOnlyImg", u"ZENTI faild");
    return FALSE;
  }
  // A board without a BIOS region has no region image, not even an empty one.
  ExternalRegionSlot Bios = {};
  if (!GetExternalRegionByType(EXT_REGION_BIOS, &Bios) || Bios.Size == 0 || Bios.Size != BiosSize) {
    TraceExit("IsBiosRegionOnlyImg", u"Size not match");
    return FALSE;
  }
  TraceExit("IsBiosRegionOnlyImg");
  return TRUE;
}
