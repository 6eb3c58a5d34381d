// The image check by pieces (ZENTI 1Bh): with the model-name check off, the
// firmware must accept the image instead. The tool hands it the EC image
// (with -ecb or -ecbp) and the ROM image in 4 KiB pieces until it answers.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 IMAGE_PIECE_SIZE = 0x1000;

struct ImagePieceRequest {
  UINT32 Address;  // flash address; for an EC piece its offset in the EC image
  UINT32 Size;
  const VOID *Data;
};

// TRUE on status 00h; *Status receives the last status. Every other status,
// 28h and EFh included, is tried again with the same piece.
BOOLEAN Zenti_1Bh(const ImagePieceRequest *Request, UINT8 *Status);

// Image: the ROM-layout image, byte k for flash address RomBase + k. TRUE when
// the firmware accepts it (00h) or does not check (EFh); 28h asks for the
// next piece, and an image whose pieces all drew 28h counts as refused.
BOOLEAN SMI_SkipModelCheckVerify(const UINT8 *Image, UINT32 Size);
