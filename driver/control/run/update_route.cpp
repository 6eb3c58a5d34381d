#include "control/run/update_route.h"

#include "control/config/ini_settings.h"
#include "base/console.h"
#include "base/log.h"
#include "control/config/override_variables.h"
#include "firmware/update/block_update_routes.h"
#include "firmware/components/extra_data.h"
#include "firmware/images/nrx_image.h"
#include "firmware/update/oem_secure_flash.h"
#include "firmware/images/pfat_image.h"
#include "firmware/update/pfat_flash.h"
#include "firmware/images/secure_capsule.h"
#include "firmware/update/secure_flash.h"

namespace {

using Route = BOOLEAN (*)(const UINT8 *Image, UINT32 Size);

enum class PlatformKind : UINT8 { Secure, Pfat, OemSecure, Other };

// The platform's kind, the first of these that holds.
PlatformKind GetPlatformKind() {
  if (IsSecurePlatform()) return PlatformKind::Secure;
  if (IsSupportPfat()) return PlatformKind::Pfat;
  if (IsOemSecurePlatform()) return PlatformKind::OemSecure;
  return PlatformKind::Other;
}

// A row applies on its kind of platform when its condition holds; a row
// without a route refuses with its message. Each kind ends with a row that
// always applies.
struct UpdateRouteRow {
  PlatformKind Platform;
  BOOLEAN (*Condition)();
  Route Run;
  const CHAR16 *Refusal;
};

BOOLEAN Always() { return TRUE; }
BOOLEAN PrivateMovementOn() { return IniSettings.Others.EnablePrivateRegionMovement == 1; }
BOOLEAN ProtectionMovementOn() { return IniSettings.Others.EnableProtectionRegionMovement == 1; }
BOOLEAN CarriesBios() { return HasBiosImage() != 0; }
BOOLEAN IsPfat() { return IsPfatImage() != 0; }
BOOLEAN IsNrx() { return IsNrxImage() != 0; }

// A later capsule run takes the settings and options of this one; after a
// failed hand-over there is no such run, and a later one must not take them.
BOOLEAN StoreOverridesThenVia48h(const UINT8 *Image, UINT32 Size) {
  SetIniOverrideVariable(NULL, 0);
  SetCommandOverrideVariable(NULL, 0);
  if (FuncUpdate_via48h(Image, Size)) return TRUE;
  ClearIniOverrideVariable();
  ClearCommandOverrideVariable();
  return FALSE;
}

constexpr UpdateRouteRow kRoutes[] = {
    {PlatformKind::Secure, Always, StoreOverridesThenVia48h, NULL},
    {PlatformKind::Pfat, PrivateMovementOn, NULL,
     u"Pfat platform updata can't set Platform.ini [Others] EnablePrivateRegionMovement = 1\n"},
    {PlatformKind::Pfat, ProtectionMovementOn, NULL,
     u"Pfat platform updata can't set Platform.ini [Others] EnableProtectionRegionMovement = 1\n"},
    {PlatformKind::Pfat, IsPfat, FuncUpdate_via42h, NULL},
    {PlatformKind::Pfat, Always, NULL,
     u"It only supports to flash PFAT BIOS on current platform.\r\nThe image to be updated is not a PFAT BIOS.\r\n"},
    {PlatformKind::OemSecure, PrivateMovementOn, NULL,
     u"NRX BIOS updata can't set Platform.ini [Others] EnablePrivateRegionMovement = 1\n"},
    {PlatformKind::OemSecure, ProtectionMovementOn, NULL,
     u"NRX BIOS updata can't set Platform.ini [Others] EnableProtectionRegionMovement = 1\n"},
    {PlatformKind::OemSecure, IsNrx, FuncUpdate_via4Ch, NULL},
    {PlatformKind::OemSecure, Always, NULL,
     u"It only supports to flash NRX BIOS on current platform.\r\nThe image to be updated is not a NRX BIOS.\r\n"},
    {PlatformKind::Other, CarriesBios, FuncUpdate_via48h, NULL},
    {PlatformKind::Other, IsPfat, FuncUpdate_via42h, NULL},
    {PlatformKind::Other, IsNrx, FuncUpdate_via4Ch, NULL},
    {PlatformKind::Other, Always, FuncUpdate_via15h, NULL},
};

}  // namespace

BOOLEAN RunUpdateRoute(const UINT8 *Image, UINT32 Size) {
  const PlatformKind Kind = GetPlatformKind();
  for (const UpdateRouteRow &Row : kRoutes) {
    if (Row.Platform != Kind || !Row.Condition()) continue;
    if (Row.Run != NULL) return Row.Run(Image, Size);
    PrintScreenMessage(u"%s", Row.Refusal);
    return FALSE;
  }
  return FALSE;
}
