#include "firmware/components/me_update.h"

#include "control/config/ini_settings.h"
#include "base/log.h"

// Neither ME route is in place yet: an ME image that was asked for cannot be
// written, and the update that needs it fails.

BOOLEAN UpdateNativeMeInCommandLine() {
  TraceEnter("UpdateNativeMeInCommandLine");
  TraceExit("UpdateNativeMeInCommandLine", u"Not available");
  return FALSE;
}

BOOLEAN UpdateOemMe() {
  TraceEnter("UpdateOemMe");
  if (IniSettings.UpdateOEMME.MEFileName[0] == 0) {
    TraceExit("UpdateOemMe", u"ME filename is empty");
    return TRUE;
  }
  TraceExit("UpdateOemMe", u"Not available");
  return FALSE;
}

// The images of a capsule: not written yet either.
namespace {
BOOLEAN NotAvailable(const CHAR8 *Name) {
  TraceEnter(Name);
  TraceExit(Name, u"Not available");
  return FALSE;
}
}  // namespace

BOOLEAN UpdateNativeMe(const UINT8 *, UINT32, const EFI_GUID *, UINT8) { return NotAvailable("UpdateNativeMe"); }
BOOLEAN UpdateIsh(const UINT8 *, UINT32, UINT8) { return NotAvailable("UpdateIsh"); }
BOOLEAN UpdatePdt(const UINT8 *, UINT32, UINT8) { return NotAvailable("UpdatePdt"); }
BOOLEAN UpdateIom(const UINT8 *, UINT32, UINT8) { return NotAvailable("UpdateIom"); }
BOOLEAN UpdateMgphy(const UINT8 *, UINT32, UINT8) { return NotAvailable("UpdateMgphy"); }
BOOLEAN UpdateTbt(const UINT8 *, UINT32, UINT8) { return NotAvailable("UpdateTbt"); }
BOOLEAN UpdateRetimer(const UINT8 *, UINT32, UINT16, UINT8, UINT8) { return NotAvailable("UpdateRetimer"); }
