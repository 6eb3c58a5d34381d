#include "firmware/update/size_routes.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/options/region_options.h"
#include "firmware/layout/block_reservation.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/components/ec_data_buffer.h"
#include "firmware/update/ec_part_split.h"
#include "firmware/layout/flash_part.h"
#include "firmware/layout/region_selection.h"
#include "firmware/update/region_image.h"

namespace {

// The region rules of a region selection, then the ROM map rules. A
// selection that names no region of the board's map would write nothing:
// refused.
BOOLEAN ReserveBlocks() {
  if (GetRegionSetting() != 0 && !SetReservedRegion_17h()) {
    PrintScreenMessage(u"Error: None of the selected regions can be written.\r\n");
    return FALSE;
  }
  SetReservedBlock_13h();
  return TRUE;
}

}  // namespace

BOOLEAN FuncSize_entire(UINT8 *UpdateBuffer, const UINT8 *Image, UINT32 Size) {
  const UINT32 RomSize = GetRomSize();
  const UINT32 EcSize = Size - RomSize;
  LogMessage(LogLevelKey, u" entire Legacy\r\n-----+------\r\n  13h  0x%X\r\n   FD  0x%X\r\n   EC  %dK", RomSize, Size,
             EcSize / 1024);
  if (!FuncChk_SizeEC(EcSize)) return FALSE;
  if (EcSize != 0 && !SetEcDataBuffer(Image, EcSize)) return FALSE;
  CopyBuffer(UpdateBuffer, Image + EcSize, RomSize);
  return ReserveBlocks();
}

// The region check lets an ME image be smaller than its region; written into
// the zeroed update buffer, the rest of the region would become zeros, so
// such an image is a size error too.
static BOOLEAN FillsTheMeRegion(UINT32 ImageSize) {
  ExternalRegionSlot Me = {};
  if ((GetRegionSetting() & REGION_BIT_ME) == 0 || HasIgnitionMeRegion() ||
      !GetExternalRegionByType(EXT_REGION_ME, &Me) || ImageSize >= Me.Size)
    return TRUE;
  PrintScreenMessage(u"Warning:\r\nNew %s region (%8Xh) does not match with current (%8Xh)\r\n\r\n",
                     GetExternalRegionTypeName(EXT_REGION_ME), ImageSize, Me.Size);
  return FALSE;
}

BOOLEAN FuncSize_region(UINT8 *UpdateBuffer, const UINT8 *Image, UINT32 Size) {
  const UINT32 RomSize = GetRomSize();
  const UINT8 Selection = GetRegionSetting();
  if (Selection == 0) {
    PrintScreenMessage(u"Error: Size not match!\r\n ROM Size = 0x%X\r\n File Size = 0x%X\r\n", RomSize, Size);
    return FALSE;
  }
  ExternalRegionSummary Map = {};
  GetExternalRegionMap(&Map);
  // An image smaller than the BIOS region holds no EC part: the region check
  // below refuses its size.
  const BOOLEAN BiosSelected = (Selection & REGION_BIT_BIOS) != 0;
  const UINT32 EcSize = BiosSelected && Map.Bios.Size != 0 && Size > Map.Bios.Size ? Size - Map.Bios.Size : 0;
  LogMessage(LogLevelKey, u" BIOS region (ZENTI) = 0x%X\r\n Input image size    = 0x%X\r\n EC size             = %dK\r\n",
             Map.Bios.Size, Size, EcSize / 1024);
  if (!FuncChk_SizeEC(EcSize) || !CheckRegionSize(Size - EcSize) || !FillsTheMeRegion(Size - EcSize)) return FALSE;

  if (EcSize != 0) {
    if (static_cast<UINT64>(Map.Bios.Offset) + Map.Bios.Size > RomSize) return FALSE;
    if (!SetEcDataBuffer(Image, EcSize)) return FALSE;
    CopyBuffer(UpdateBuffer + Map.Bios.Offset, Image + EcSize, Map.Bios.Size);
  } else if (!CopyRegionToImage(UpdateBuffer, Image, Size)) {
    // Written without its data, the region would be filled with zeros.
    PrintScreenMessage(u"Error: The image has no place in the selected regions.\r\n");
    return FALSE;
  }
  return ReserveBlocks();
}
