/*
 * Finds the flash region holding the version table. It fetches the whole ROM map from the firmware
 * into a fixed-size array, then reads each region of type kOemDataRegion from flash in chunks and
 * searches it for the signature. The first region where the signature is found supplies the
 * address and size. Each exit frees what it allocated and ends the trace through FindEnd.
 */
#include "firmware/update/bvdt_block.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/images/bvdt_tags.h"
#include "firmware/update/rom_read.h"
#include "firmware/platform/whole_rom_map.h"

namespace {

constexpr UINT8 kOemDataRegion = 0x0A;

BOOLEAN FindEnd(BOOLEAN Result, const CHAR16 *Reason) {
  TraceExit("FindBvdtBlock", Reason);
  return Result;
}

}  // namespace

BOOLEAN FindBvdtBlock(UINT32 *Address, UINT32 *Size) {
  TraceEnter("FindBvdtBlock");
  WholeRomRegion *Regions =
      static_cast<WholeRomRegion *>(AllocateZeroMemory(WHOLE_ROM_MAP_MAX_REGIONS * sizeof(WholeRomRegion)));
  if (Regions == NULL) return FindEnd(FALSE, u"Allocate memory failed");
  UINT8 Count = 0;
  if (!SMI_GetWholeRomMap(Regions, &Count)) {
    FreeMemory(&Regions);
    return FindEnd(FALSE, u"Get whole ROM map failed");
  }
  // The count the firmware returned is clamped so the loop stays inside the array.
  if (Count > WHOLE_ROM_MAP_MAX_REGIONS) Count = WHOLE_ROM_MAP_MAX_REGIONS;

  for (UINT8 i = 0; i < Count; ++i) {
    const WholeRomRegion Region = Regions[i];
    if (Region.Type != kOemDataRegion) continue;
    VOID *Contents = AllocateZeroMemory(Region.Size);
    if (Contents == NULL) {
      FreeMemory(&Regions);
      return FindEnd(FALSE, u"Allocate memory failed");
    }
    // Block by block: a region may be larger than the physical buffer.
    if (!ReadRomInChunks(Region.Start, Region.Size, Contents)) {
      FreeMemory(&Contents);
      FreeMemory(&Regions);
      return FindEnd(FALSE, u"Read ROM failed");
    }
    const BOOLEAN Found = FindBvdtSignature(Contents, Region.Size, NULL, NULL);
    FreeMemory(&Contents);
    // A region without the signature is skipped, and later regions are still searched.
    if (!Found) continue;
    if (Address != NULL) *Address = Region.Start;
    if (Size != NULL) *Size = Region.Size;
    LogMessage(LogLevelDetail, u" BVDT found in block Address = 0x%08X Size = 0x%X\r\n", Region.Start, Region.Size);
    FreeMemory(&Regions);
    return FindEnd(TRUE, NULL);
  }
  FreeMemory(&Regions);
  // No match returns FALSE with no reason and leaves the outputs untouched.
  return FindEnd(FALSE, NULL);
}
