#include "firmware/components/device_firmware.h"

#include "base/log.h"

// The device functions are not sent yet: no device can be updated.
BOOLEAN UpdateAllDeviceFirmware(const UINT8 *Blob, UINT32 Size) {
  (VOID)Blob;
  (VOID)Size;
  TraceEnter("UpdateAllDeviceFirmware");
  TraceExit("UpdateAllDeviceFirmware", u"Not available");
  return FALSE;
}
