// The shell route of a secure capsule image: its BIOS and EC images taken
// out, the size and image checks, then the hand-over on a secure platform
// or the block update of its BIOS image on a legacy one.
#include "control/checks/platform_check.h"
#include "control/options/region_options.h"
#include "base/console.h"
#include "base/log.h"
#include "firmware/components/ec_data_buffer.h"
#include "firmware/components/me_update.h"
#include "firmware/images/capsule_slot_search.h"
#include "firmware/images/secure_capsule.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/layout/flash_part.h"
#include "firmware/transport/zenti_transport.h"
#include "firmware/update/block_update_routes.h"
#include "firmware/update/ec_part_split.h"
#include "firmware/update/region_image.h"
#include "firmware/update/secure_flash.h"
#include "base/memory_helpers.h"

namespace {

// The capsule's BIOS image; kept from an earlier capsule when this one has
// none.
struct CapsuleBiosImage {
  const UINT8 *Data;
  UINT32 Size;
};
CapsuleBiosImage CapsuleBios = {NULL, 0};

// Only a slot whose header and data lie inside the capsule is taken.
VOID GetCapsuleBiosImage(const UINT8 *Capsule, UINT32 Size) {
  CapsuleSlot Slot = {};
  if (FindCapsuleSlot(Capsule, Size, ImageSlotId::Bios, &Slot) != CapsuleSlotState::Present) return;
  CapsuleBios = {Slot.Data, Slot.DataSize};
}

VOID SetCapsuleEcImage(const UINT8 *Capsule, UINT32 Size) {
  CapsuleSlot Slot = {};
  if (FindCapsuleSlot(Capsule, Size, ImageSlotId::Ec, &Slot) == CapsuleSlotState::Present && Slot.DataSize != 0)
    SetEcDataBuffer(Slot.Data, Slot.DataSize);
}

// The checks of a capsule that carries a BIOS image; the reason of the first
// that fails, or NULL.
const CHAR16 *CheckCapsuleBiosImage(const UINT8 *Capsule, UINT32 Size, UINT32 RomSize) {
  if (HasEcInCapsule()) {
    if (!FuncChk_SizeEC(GetEcSizeInCapsule())) return u"Check EC size failed";
    SetCapsuleEcImage(Capsule, Size);
  }
  if (CapsuleBios.Size < RomSize) {
    if (!FuncSize_region48h(CapsuleBios.Data, CapsuleBios.Size)) return u"FuncSize_region48h failed";
  } else if (!FuncSize_entire48h(CapsuleBios.Data, CapsuleBios.Size)) {
    return u"FuncSize_entire48h failed";
  }
  // A region image is shorter than the ROM: the check never reads past it.
  const UINT32 Checked = CapsuleBios.Size < RomSize ? CapsuleBios.Size : RomSize;
  if (!VerifyImageIfModelCheckOff(CapsuleBios.Data, Checked)) return u"Skip model check verify failed";
  return NULL;
}

}  // namespace

BOOLEAN FuncSize_entire48h(const UINT8 *Image, UINT32 Size) {
  LogMessage(LogLevelKey, u" entire Secure\r\n-----+------\r\n  13h  0x%X\r\n   FD  0x%X\r\n", GetRomSize(), Size);
  if (GetRegionSetting() == 0) return TRUE;
  return SMI_GetExternalRegionMap(Image, Size);
}

BOOLEAN FuncSize_region48h(const UINT8 *Image, UINT32 Size) {
  (VOID)Image;
  if (GetRegionSetting() == 0) {
    PrintScreenMessage(u"Error: Size not match!\r\n ROM Size = 0x%X\r\n File Size = 0x%X\r\n", GetRomSize(), Size);
    return FALSE;
  }
  if (!SMI_GetExternalRegionMap(NULL, 0)) return FALSE;
  ExternalRegionSummary Regions = {};
  GetExternalRegionMap(&Regions);
  LogMessage(LogLevelKey, u" region Secure\r\n-----+------\r\n  17h  0x%X\r\n   FD  0x%X\r\n", Regions.Bios.Size, Size);
  return CheckRegionSize(Size);
}

BOOLEAN FuncUpdate_via48h(const UINT8 *Capsule, UINT32 Size) {
  static constexpr CHAR8 Name[] = "FuncUpdate_via48h";
  TraceEnter(Name);
  const UINT32 RomSize = GetRomSize();
  LogMessage(LogLevelKey, u" Capsule size 0x%X\r\n", Size);
  GetCapsuleBiosImage(Capsule, Size);
  if (!IsUpdateExternalEcOnly() && !IsUpdateNativeMeOnly()) {
    if (CapsuleBios.Data == NULL) return ZentiFail(Name, u"No BIOS image in capsule");
    if (const CHAR16 *Reason = CheckCapsuleBiosImage(Capsule, Size, RomSize)) return ZentiFail(Name, Reason);
  }
  if (IsSecurePlatform()) {
    if (!UpdateOemMe()) return ZentiFail(Name, u"Update OEM ME failed");
    TraceExit(Name, u"via 48h or via ESP");
    return FuncUpdate_secureFD(Capsule, Size);
  }
  if (CapsuleBios.Data == NULL) return ZentiFail(Name, u"No BIOS image in capsule");
  TraceExit(Name, u"via 15h");
  return FuncUpdate_via15h(CapsuleBios.Data, CapsuleBios.Size);
}

VOID ResetSecureCapsuleRouteAtLoad() {
  ZeroVariable(CapsuleBios);
}
