#include "firmware/images/nrx_image.h"

// NRX files are not read yet: no file counts as one.

BOOLEAN ParseNrxImage(const UINT8 *File, UINT32 Size) {
  (VOID)File;
  (VOID)Size;
  return FALSE;
}

UINT8 IsNrxImage() { return 0; }

BOOLEAN CheckNrxImageChecksum(const UINT8 *File, UINT32 Size) {
  (VOID)File;
  (VOID)Size;
  return FALSE;
}
