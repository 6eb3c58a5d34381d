// NRX images: header, optional "$BIS" block, the FD and a CRC trailer.
#pragma once

#include "uefi/base.h"

// TRUE for an NRX file (remembered for IsNrxImage).
BOOLEAN ParseNrxImage(const UINT8 *File, UINT32 Size);
UINT8 IsNrxImage();
// Both trailer CRCs right; prints "NRX image checksum fail!" otherwise.
BOOLEAN CheckNrxImageChecksum(const UINT8 *File, UINT32 Size);
