// PFAT images: the BIOS region's data block after block, then a header
// section ("$PFATHDR") with one header per block and a certificate section
// ("$PFATCER") with one certificate per block, and the image checksum.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
// The 32-byte head of either section; the fields not named are not read.
struct PfatSectionHead {
  CHAR8 Signature[8];  // "$PFATHDR" or "$PFATCER"
  UINT32 NotRead1;
  UINT32 BlockCount;
  UINT32 BlockSize;  // header or certificate block size
  UINT32 Last;       // header: ROM block size; certificate: the image checksum
  UINT8 NotRead2[8];
};
static_assert(sizeof(PfatSectionHead) == 32);
#pragma pack(pop)

inline constexpr UINT32 PFAT_HEAD_SIZE = sizeof(PfatSectionHead);
inline constexpr UINT32 PFAT_CHECKSUM_AT = 20;  // in the certificate head

// Module state of the image last processed.
struct PfatState {
  UINT8 IsPfat;
  UINT8 Signed;
  UINT8 ChecksumValid;
  UINT32 HeaderOffset;
  UINT32 CertificateOffset;
};

// The first "$PFATHDR" or "$PFATCER" in the buffer.
BOOLEAN FindPfatHeader(const VOID *Data, UINT32 Size, UINT32 *Offset);
BOOLEAN FindPfatCertificate(const VOID *Data, UINT32 Size, UINT32 *Offset);
// The stored image checksum against the byte sum; a certificate head past
// the image's end is a wrong checksum.
BOOLEAN CheckPfatChecksum(const UINT8 *Image, UINT32 Size, UINT32 CertificateOffset);
// TRUE for a signed PFAT image (its checksum right or not); fills the state.
BOOLEAN ProcessPfatImage(const UINT8 *Image, UINT32 Size);
UINT8 IsPfatImage();
// Signed, with a right checksum; prints its own refusal.
BOOLEAN CheckPfatImageValid();
UINT32 GetPfatHeaderOffset();
const PfatState *GetPfatState();
// Both PFAT slots in the image (a secure capsule).
BOOLEAN IsPfatSecureImage(const UINT8 *Image, UINT32 Size);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetPfatImageAtLoad();
