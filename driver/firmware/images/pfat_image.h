// PFAT images ("$PFATHDR", "$PFATCER") and their flash through the firmware
// (ZENTI 42h).
#pragma once

#include "uefi/base.h"

// The first "$PFATHDR" in the buffer.
BOOLEAN FindPfatHeader(const VOID *Data, UINT32 Size, UINT32 *Offset);
// TRUE for a PFAT image (remembered for IsPfatImage and CheckPfatImageValid).
BOOLEAN ProcessPfatImage(const UINT8 *Image, UINT32 Size);
UINT8 IsPfatImage();
// Signed, with a right checksum; prints its own refusal.
BOOLEAN CheckPfatImageValid();
// Both PFAT slots in the image.
BOOLEAN IsPfatSecureImage(const UINT8 *Image, UINT32 Size);
// The shell-mode PFAT route.
BOOLEAN FuncUpdate_via42h(const UINT8 *Image, UINT32 Size);
// The capsule-mode PFAT flash of the BIOS slot with the PFAT header and
// certificate slots.
BOOLEAN FlashPfatImage(const UINT8 *Rom, UINT32 RomSize, const UINT8 *Header, UINT32 HeaderSize,
                       const UINT8 *Certificate, UINT32 CertificateSize);
