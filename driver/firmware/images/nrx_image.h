// NRX images: a header ("$NRX", its length), an optional "$BIS" block, the
// FD (the BIOS image) and a trailer of two CRC-32/JAMCRC words (the FD's and
// the whole file's).
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
// The fixed start of the file; the header runs on to HeaderLength.
struct NrxHeadStart {
  CHAR8 Signature[4];  // "$NRX"
  UINT8 HeaderLength;
};
static_assert(sizeof(NrxHeadStart) == 5);

// The optional block right after the header.
struct NrxBisHead {
  CHAR8 Signature[4];  // "$BIS"
  UINT16 BlockLength;  // the whole block's length
};
static_assert(sizeof(NrxBisHead) == 6);

// After the FD.
struct NrxTrailer {
  UINT32 FdChecksum;
  UINT32 EntireChecksum;
};
static_assert(sizeof(NrxTrailer) == 8);
#pragma pack(pop)

// With a "$BIS" block the FD is placed on this size: the remainder of its
// size is the certificate in front of it.
inline constexpr UINT32 NRX_FD_ALIGNMENT = 0x80000;

// TRUE for a file that begins with "$NRX"; it becomes the NRX state that
// IsNrxImage, GetNrxFdBuffer, GetNrxFdSize and CheckNrxImageChecksum read. A
// file whose sizes do not fit in it is still an NRX file, with no FD: its
// checksum check fails.
BOOLEAN ParseNrxImage(const UINT8 *File, UINT32 Size);
// 1 when the file last parsed was an NRX file.
UINT8 IsNrxImage();
const UINT8 *GetNrxFdBuffer();
UINT32 GetNrxFdSize();
// Both trailer CRCs right; prints "NRX image checksum fail!" otherwise.
BOOLEAN CheckNrxImageChecksum(const UINT8 *File, UINT32 Size);
// CRC-32/JAMCRC (reflected 04C11DB7h, initial FFFFFFFFh, no final XOR); 0 for
// NULL data or length 0.
UINT32 CalculateNrxCrc(const VOID *Data, UINT32 Length);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetNrxImageAtLoad();
