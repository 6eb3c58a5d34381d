/*
 * Feeds the EC image and then the ROM image to SMI function 1Bh in IMAGE_PIECE_SIZE pieces.
 * SendPiece turns each Zenti_1Bh result into a verdict. SMI_SkipModelCheckVerify walks the EC
 * pieces first, then the ROM pieces, and stops at the first piece that is not answered with
 * ZENTI_NEXT_BLOCK.
 */
#include "firmware/images/image_piece_check.h"

#include "control/command_line/command_table.h"
#include "base/log.h"
#include "firmware/components/ec_data_buffer.h"
#include "firmware/layout/flash_part.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kImagePieceCheckFunction = 0x1B;

enum class PieceVerdict { Accepted, Refused, NextPiece };

PieceVerdict SendPiece(UINT32 Address, const UINT8 *Data) {
  const ImagePieceRequest Request = {Address, IMAGE_PIECE_SIZE, Data};
  UINT8 Status = ZENTI_NO_ANSWER;
  if (Zenti_1Bh(&Request, &Status)) return PieceVerdict::Accepted;
  // Firmware that does not know 1Bh counts as accepting.
  if (Status == ZENTI_NOT_SUPPORTED) return PieceVerdict::Accepted;
  if (Status == ZENTI_NEXT_BLOCK) return PieceVerdict::NextPiece;
  return PieceVerdict::Refused;
}

// The EC pieces go first, and only when the EC image goes with the BIOS.
UINT32 EcPieceCount() {
  if (!IsCommandFlagSet(CMD_EC_WITH_BIOS) && !IsCommandFlagSet(CMD_EC_BIOS_PERCENT)) return 0;
  // Only whole pieces count: an EC size of 0x2800 gives two pieces, and its last 0x800 bytes are
  // never sent.
  return GetEcDataBuffer() != NULL ? GetEcDataSize() / IMAGE_PIECE_SIZE : 0;
}

}  // namespace

BOOLEAN Zenti_1Bh(const ImagePieceRequest *Request, UINT8 *Status) {
  TraceEnter("Zenti_1Bh");
  if (Request == NULL || Status == NULL || Request->Data == NULL) return ZentiFail("Zenti_1Bh", kZentiInputNull);
  *Status = RepeatZentiCallWithBuffer1(kImagePieceCheckFunction, Request->Data, Request->Size, NULL, [&](UINT32 Physical) {
    return ZentiSmi_1Bh(Request->Size, Physical, Request->Address);
  });
  if (*Status != ZENTI_SUCCESS) return ZentiFail("Zenti_1Bh", kZentiNotSuccess);
  TraceExit("Zenti_1Bh");
  return TRUE;
}

BOOLEAN SMI_SkipModelCheckVerify(const UINT8 *Image, UINT32 Size) {
  TraceEnter("SMI_SkipModelCheckVerify");
  const UINT8 *Ec = GetEcDataBuffer();
  const UINT32 EcPieces = EcPieceCount();
  // A tail shorter than a piece is not sent, and a NULL image adds no ROM pieces.
  const UINT32 ImagePieces = Image != NULL ? Size / IMAGE_PIECE_SIZE : 0;
  // A piece's address is where its bytes go in the flash: the image is laid
  // out from the ROM base, whatever size the erase blocks have.
  const UINT32 RomBase = GetRomBaseAddress();

  // Starting at NextPiece lets the loop run. With no pieces at all, the verdict stays NextPiece
  // and the check fails.
  PieceVerdict Verdict = PieceVerdict::NextPiece;
  for (UINT32 j = 0; j < EcPieces + ImagePieces && Verdict == PieceVerdict::NextPiece; ++j) {
    if (j < EcPieces) {
      Verdict = SendPiece(j * IMAGE_PIECE_SIZE, Ec + static_cast<UINT64>(j) * IMAGE_PIECE_SIZE);
    } else {
      const UINT32 Offset = (j - EcPieces) * IMAGE_PIECE_SIZE;
      // For example, with 2 EC pieces, j 2 sends image offset 0 at RomBase and j 3 sends offset
      // 0x1000 at RomBase + 0x1000.
      Verdict = SendPiece(RomBase + Offset, Image + Offset);
    }
  }
  if (Verdict != PieceVerdict::Accepted) {
    TraceExit("SMI_SkipModelCheckVerify", u"BIOS not allow to skip model check");
    return FALSE;
  }
  TraceExit("SMI_SkipModelCheckVerify");
  return TRUE;
}
