// The shell-mode PFAT route: the EC part and the region selection of the
// image's FD (the ROM data before "$PFATHDR"), then the PFAT flash, or the
// block update of the FD when the firmware takes no PFAT updates.
#include "base/console.h"
#include "base/log.h"
#include "control/checks/platform_check.h"
#include "control/options/region_options.h"
#include "firmware/components/ec_data_buffer.h"
#include "firmware/components/extra_data.h"
#include "firmware/components/me_update.h"
#include "firmware/images/pfat_image.h"
#include "firmware/layout/block_reservation.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/layout/flash_part.h"
#include "firmware/layout/region_selection.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/oem_odm_call.h"
#include "firmware/transport/zenti_transport.h"
#include "firmware/update/block_update_routes.h"
#include "firmware/update/ec_part_split.h"
#include "firmware/update/pfat_flash.h"
#include "firmware/update/region_image.h"

namespace {

// The EC part lies at the start of the image.
BOOLEAN KeepEcPart(const UINT8 *Image, UINT32 EcSize) {
  if (!FuncChk_SizeEC(EcSize)) return FALSE;
  return EcSize == 0 || SetEcDataBuffer(Image, EcSize);
}

}  // namespace

BOOLEAN FuncSize_regionPfat(const UINT8 *Image, UINT32 FdSize) {
  const UINT32 RomSize = GetRomSize();
  const UINT8 Selection = GetRegionSetting();
  if (Selection == 0) {
    PrintScreenMessage(u"Error: Size not match!\r\n ROM Size = 0x%X\r\n File Size = 0x%X\r\n", RomSize, FdSize);
    return FALSE;
  }
  if (!SMI_GetExternalRegionMap(NULL, 0)) return FALSE;
  ExternalRegionSummary Map = {};
  GetExternalRegionMap(&Map);
  // An FD smaller than the BIOS region holds no EC part: the region check
  // refuses its size.
  const UINT32 EcSize =
      (Selection & REGION_BIT_BIOS) != 0 && Map.Bios.Size != 0 && FdSize > Map.Bios.Size ? FdSize - Map.Bios.Size : 0;
  LogMessage(LogLevelKey, u" region PFAT\r\n-----+------\r\n  17h  0x%X\r\n   FD  0x%X\r\n   EC  %dK", Map.Bios.Size,
             FdSize, EcSize / 1024);
  if (!FuncChk_SizeEC(EcSize) || !CheckRegionSize(FdSize - EcSize)) return FALSE;
  if (EcSize != 0 && !SetEcDataBuffer(Image, EcSize)) return FALSE;
  SetReservedRegion_17h();
  SetReservedBlock_13h();
  return TRUE;
}

BOOLEAN FuncSize_entirePfat(const UINT8 *Image, UINT32 FdSize) {
  const UINT32 RomSize = GetRomSize();
  const UINT32 EcSize = FdSize - RomSize;
  LogMessage(LogLevelKey, u" entire PFAT\r\n-----+------\r\n  13h  0x%X\r\n   FD  0x%X\r\n   EC  %dK", RomSize, FdSize,
             EcSize / 1024);
  if (!KeepEcPart(Image, EcSize)) return FALSE;
  if (GetRegionSetting() != 0) {
    if (!SMI_GetExternalRegionMap(Image + EcSize, FdSize - EcSize)) return FALSE;
    SetReservedRegion_17h();
  }
  SetReservedBlock_13h();
  return TRUE;
}

BOOLEAN FuncUpdate_via42h(const UINT8 *Image, UINT32 Size) {
  static constexpr CHAR8 Name[] = "FuncUpdate_via42h";
  TraceEnter(Name);
  const UINT32 RomSize = GetRomSize();
  // The FD: the ROM data in front of "$PFATHDR".
  const UINT32 FdSize = GetPfatHeaderOffset();
  LogMessage(LogLevelKey, u" FuncUpdate_via42h\r\n-----+------------\r\n   FD  0x%X\r\n", FdSize);
  if (Image == NULL || FdSize > Size) return ZentiFail(Name, kZentiInputNull);
  const BOOLEAN Sized = FdSize < RomSize ? FuncSize_regionPfat(Image, FdSize) : FuncSize_entirePfat(Image, FdSize);
  if (!Sized) return ZentiFail(Name, u"Size check failed");
  // A region image may be smaller than the ROM: the check reads no further
  // than the image.
  if (!VerifyImageIfModelCheckOff(Image, Size < RomSize ? Size : RomSize))
    return ZentiFail(Name, u"Skip model check failed");
  if (!IsSupportPfat()) {
    const BOOLEAN Result = FuncUpdate_via15h(Image, FdSize);
    TraceExit(Name, u"No PFAT support: block update");
    return Result;
  }
  if (!UpdateOemMe()) return ZentiFail(Name, u"Update OEM ME failed");
  if (!FuncUpdate_PFAT(Image, Size)) {
    SMI_OemOdmCustom2(OEM_ODM_ACTION_END, OEM_ODM_STATUS_FAILURE);
    return ZentiFail(Name, u"Update PFAT failed");
  }
  SMI_OemOdmCustom2(OEM_ODM_ACTION_END, OEM_ODM_STATUS_SUCCESS);
  SetStatus_16h(COMPLETE_NOT_GIVEN, COMPLETE_STATUS_FLASH_ENTIRE);
  TraceExit(Name);
  return TRUE;
}
