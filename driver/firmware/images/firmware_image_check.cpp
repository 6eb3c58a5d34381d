#include "firmware/images/firmware_image_check.h"

#include "base/log.h"

// 4Dh is not sent yet: as with a firmware that does not know it, the image
// is allowed.
BOOLEAN SMI_SpecificCheckByBios(const UINT8 *Image, UINT32 Size, UINT32 Mask) {
  (VOID)Image;
  (VOID)Size;
  (VOID)Mask;
  TraceEnter("SMI_SpecificCheckByBios");
  TraceExit("SMI_SpecificCheckByBios", u"ZENTI not support");
  return TRUE;
}
