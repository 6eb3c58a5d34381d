// The firmware's own check of an image before an update (ZENTI 4Dh): it asks
// for pieces of the image by flash address and finally gives a verdict.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
// The piece the driver sends (driver side).
struct FirmwareCheckRequest {
  UINT32 PieceSize;  // 0: the first call, no piece yet
  UINT64 Piece;
};
static_assert(sizeof(FirmwareCheckRequest) == 12);

// The registers of the firmware's answer.
struct FirmwareCheckAnswer {
  UINT8 Status;
  UINT32 Ecx;  // the size of the piece asked for
  UINT32 Edi;  // its flash address
  UINT32 Esi;  // the verdict bits
};
static_assert(sizeof(FirmwareCheckAnswer) == 13);
#pragma pack(pop)

// The largest piece the firmware may ask for.
inline constexpr UINT32 FIRMWARE_CHECK_LARGEST_PIECE = 0x10000;

// One 4Dh call (retried on EFh): the piece in buffer 1 (EDI), its size in
// ECX. TRUE whatever the status, FALSE when no SMI was raised.
BOOLEAN Zenti_4Dh(const FirmwareCheckRequest *Request, FirmwareCheckAnswer *Answer);
// TRUE when the firmware allows the image: it answers 00h, does not know 4Dh
// (EFh), or gives a verdict with no bit of Mask set. The image lies in the
// top Size bytes below 4 GiB.
BOOLEAN SMI_SpecificCheckByBios(const UINT8 *Image, UINT32 Size, UINT32 Mask);
