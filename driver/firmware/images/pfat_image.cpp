#include "firmware/images/pfat_image.h"

#include "base/log.h"

// PFAT images are not read yet: no image counts as one, and the PFAT route
// cannot write.

BOOLEAN FindPfatHeader(const VOID *Data, UINT32 Size, UINT32 *Offset) {
  (VOID)Data;
  (VOID)Size;
  (VOID)Offset;
  return FALSE;
}

BOOLEAN ProcessPfatImage(const UINT8 *Image, UINT32 Size) {
  (VOID)Image;
  (VOID)Size;
  return FALSE;
}

UINT8 IsPfatImage() { return 0; }

BOOLEAN CheckPfatImageValid() { return FALSE; }

BOOLEAN IsPfatSecureImage(const UINT8 *Image, UINT32 Size) {
  (VOID)Image;
  (VOID)Size;
  return FALSE;
}

BOOLEAN FuncUpdate_via42h(const UINT8 *Image, UINT32 Size) {
  (VOID)Image;
  (VOID)Size;
  TraceEnter("FuncUpdate_via42h");
  TraceExit("FuncUpdate_via42h", u"Not available");
  return FALSE;
}

BOOLEAN FlashPfatImage(const UINT8 *Rom, UINT32 RomSize, const UINT8 *Header, UINT32 HeaderSize,
                       const UINT8 *Certificate, UINT32 CertificateSize) {
  (VOID)Rom;
  (VOID)RomSize;
  (VOID)Header;
  (VOID)HeaderSize;
  (VOID)Certificate;
  (VOID)CertificateSize;
  TraceEnter("FlashPfatImage");
  TraceExit("FlashPfatImage", u"Not available");
  return FALSE;
}
