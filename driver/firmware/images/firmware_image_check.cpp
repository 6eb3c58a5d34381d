/*
 * Runs the firmware's image check over SMI function 4Dh as an exchange of requests. Zenti_4Dh
 * sends one piece through buffer 1 and returns the status and registers. SMI_SpecificCheckByBios
 * answers each ZENTI_NEXT_BLOCK by mapping the requested flash address back into the caller's
 * image and sending that piece next. Every exit is traced through FirmwareImageCheckEnd.
 */
#include "firmware/images/firmware_image_check.h"

#include "base/log.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kFirmwareImageCheckFunction = 0x4D;
constexpr UINT8 kVerdict = 0x20;
constexpr UINT64 kFourGiB = 0x100000000ull;

// Each exit of SMI_SpecificCheckByBios passes through here, so its trace pairs with the
// TraceEnter. Reason is NULL on a plain success.
BOOLEAN FirmwareImageCheckEnd(BOOLEAN Result, const CHAR16 *Reason) {
  TraceExit("SMI_SpecificCheckByBios", Reason);
  return Result;
}

}  // namespace

BOOLEAN Zenti_4Dh(const FirmwareCheckRequest *Request, FirmwareCheckAnswer *Answer) {
  TraceEnter("Zenti_4Dh");
  if (Request == NULL || Answer == NULL) return ZentiFail("Zenti_4Dh", kZentiInputNull);
  ZentiRegisterBlock Block = {};
  ZentiBufferDescriptor Descriptor = {};
  VOID *Piece = reinterpret_cast<VOID *>(static_cast<UINTN>(Request->Piece));
  // The piece pointer comes from the 64-bit request field through UINTN. The first call has
  // PieceSize 0 and points at the image's start.
  SetSmiBufferDesc(&Descriptor.Half[0], Piece, Request->PieceSize, ZENTI_REGISTER_EDI);
  LogMessage(LogLevelDetail, u"Buffer 1 Addr %X  Size %X  Register %X  Pointer %X\r\n",
             static_cast<UINT32>(reinterpret_cast<UINTN>(Piece)), Request->PieceSize, ZENTI_REGISTER_EDI,
             static_cast<UINT32>(reinterpret_cast<UINTN>(&Descriptor.Half[0])));
  if (!TriggerSmi(TRUE, kFirmwareImageCheckFunction, Request->PieceSize, 0, 0, &Descriptor, &Block))
    return ZentiFail("Zenti_4Dh", kZentiCallDriverFailed);
  *Answer = {ZentiStatusOf(Block), Block.Ecx, Block.Edi, Block.Esi};
  TraceExit("Zenti_4Dh");
  return TRUE;
}

BOOLEAN SMI_SpecificCheckByBios(const UINT8 *Image, UINT32 Size, UINT32 Mask) {
  TraceEnter("SMI_SpecificCheckByBios");
  // The image's window: its last byte at FFFFFFFFh.
  const UINT64 WindowBase = kFourGiB - Size;
  FirmwareCheckRequest Request = {0, static_cast<UINT64>(reinterpret_cast<UINTN>(Image))};
  // The exchange ends only with a verdict, an allow, a refusal or an error.
  for (;;) {
    FirmwareCheckAnswer Answer = {};
    if (!Zenti_4Dh(&Request, &Answer)) return FirmwareImageCheckEnd(FALSE, kZentiFailed);
    switch (Answer.Status) {
      case ZENTI_SUCCESS:
        return FirmwareImageCheckEnd(TRUE, NULL);
      case kVerdict:
        LogMessage(LogLevelDetail, u"ZENTI 4D check result: 0x%08X, Feature selection: 0x%08X\r\n", Answer.Esi, Mask);
        if ((Answer.Esi & Mask) != 0) return FirmwareImageCheckEnd(FALSE, u"Not allow flash");
        return FirmwareImageCheckEnd(TRUE, u"Allow flash");
      case ZENTI_NEXT_BLOCK: {
        if (Answer.Ecx > FIRMWARE_CHECK_LARGEST_PIECE) return FirmwareImageCheckEnd(FALSE, u"BIOS requested size is bigger than 64KB");
        if (Image == NULL || Answer.Edi < WindowBase) {
          LogMessage(LogLevelDetail, u"Address %X invalid!\r\n", Answer.Edi);
          return FirmwareImageCheckEnd(FALSE, u"Invalid address");
        }
        const UINT64 Offset = Answer.Edi - WindowBase;
        LogMessage(LogLevelDetail, u"Address %X convert to Offset %d\r\n", Answer.Edi, static_cast<UINT32>(Offset));
        // The piece must lie wholly inside the image.
        if (Offset >= Size || Offset + Answer.Ecx > Size) {
          LogMessage(LogLevelDetail, u"Offset (%X) > Image size (%X)\r\n", static_cast<UINT32>(Offset), Size);
          return FirmwareImageCheckEnd(FALSE, u"Invalid offset");
        }
        Request = {Answer.Ecx, static_cast<UINT64>(reinterpret_cast<UINTN>(Image + Offset))};
        break;
      }
      case ZENTI_NOT_SUPPORTED:
        // Firmware without 4Dh does not block the update.
        return FirmwareImageCheckEnd(TRUE, u"ZENTI not support");
      default:
        return FirmwareImageCheckEnd(FALSE, u"Incorrect ZENTI return code");
    }
  }
}
