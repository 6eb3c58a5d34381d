/*
 * Hands a secure capsule to the firmware through SMI function 48h, either described where it lies
 * by a piece table or copied chunk by chunk into the capsule buffer. Both routes fill the file's
 * one piece table, build an extend flag block from the request's flags and go through RaiseOne,
 * which copies table and flags into the SMI buffers, raises the SMI and reads the flag block back.
 * JudgeAnswer then turns the firmware's status into the result. The chunked route arranges the
 * image buffer first and restores the SMI buffers on each of its exits.
 */
#include "firmware/update/secure_capsule_transfer.h"

#include "base/memory_helpers.h"
#include "base/log.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_channel.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

// Off the stack: 8200 bytes.
CapsuleBlockTable CapsulePieceTable = {};

// Table into buffer 1, flag block into buffer 2, one SMI, the flag block
// back. FALSE when a copy failed: no SMI was raised.
BOOLEAN RaiseOne(UINT32 CapsuleSize, ExtendFlagBlock *Flags, SecureCapsuleAnswer *Answer) {
  UINT32 TableAddress = 0;
  UINT32 FlagAddress = 0;
  // The channel check and the two copies short-circuit in this order, so a failed table copy
  // leaves the flag block uncopied and no SMI is raised.
  if (!IsZentiChannelOpen() || !CopyToPhysicalMemory(SMI_BUFFER_1, &CapsulePieceTable, sizeof(CapsulePieceTable), &TableAddress) ||
      !CopyToPhysicalMemory(SMI_BUFFER_2, Flags, sizeof(*Flags), &FlagAddress))
    return FALSE;
  // The physical addresses the copies returned are what the firmware reads; the status and the
  // after-flash action come back from the SMI.
  Answer->Status = ZentiSmi_48h(TableAddress, CapsuleSize, FlagAddress, &Answer->Action);
  ExtendFlagBlock Returned = {};
  // A failed read-back reports no extend flags at all, so a caller cannot see ESP support then.
  Answer->Flags = CopyFromPhysicalMemory(FlagAddress, sizeof(Returned), &Returned) ? AnsweredExtendFlags(&Returned) : 0;
  // TRUE only means the SMI was raised; a refusing status is judged by the caller.
  return TRUE;
}

// A refusal, except that a probe answered with any status but EFh shows
// that the firmware knows the function.
BOOLEAN JudgeAnswer(const CHAR8 *Name, UINT32 CapsuleSize, UINT8 Status) {
  if (Status == ZENTI_SUCCESS) {
    TraceExit(Name);
    return TRUE;
  }
  LogMessage(LogLevelDetail, u"ZENTI 48h failed. (0x%02X)\r\n", Status);
  // Example: a probe (size 0) answered with a status other than success or ZENTI_NOT_SUPPORTED
  // counts as supported; any non-success for a real capsule fails.
  if (CapsuleSize != 0 || Status == ZENTI_NOT_SUPPORTED) return ZentiFail(Name, kZentiNotSuccess);
  TraceExit(Name, u"Support secure flash");
  return TRUE;
}

}  // namespace

BOOLEAN Zenti_48h(const SecureCapsuleRequest *Request, SecureCapsuleAnswer *Answer) {
  static constexpr CHAR8 Name[] = "Zenti_48h";
  TraceEnter(Name);
  if (Request == NULL || Answer == NULL) return ZentiFail(Name, kZentiInputNull);
  // Preset so an exit before the SMI never leaves a stale status in the answer.
  Answer->Status = ZENTI_NO_ANSWER;
  if (!SplitCapsuleIntoPieces(&CapsulePieceTable, Request->Data, Request->CapsuleSize))
    return ZentiFail(Name, u"Capsule larger than the piece table");
  LogMessage(LogLevelDetail, u" Block Count: 0x%X\r\n", CapsulePieceTable.BlockCount);
  LogMessage(LogLevelDetail, u" Capsule Size: 0x%X\r\n", Request->CapsuleSize);
  ExtendFlagBlock Flags = {};
  FillExtendFlagBlock(&Flags, Request->Flags);
  // No SMI was raised here, so the status stays ZENTI_NO_ANSWER.
  if (!RaiseOne(Request->CapsuleSize, &Flags, Answer)) return ZentiFail(Name, kZentiCallDriverFailed);
  return JudgeAnswer(Name, Request->CapsuleSize, Answer->Status);
}

BOOLEAN Zenti_48hMulti(const SecureCapsuleRequest *Request, SecureCapsuleAnswer *Answer) {
  static constexpr CHAR8 Name[] = "Zenti_48hMulti";
  TraceEnter(Name);
  if (Request == NULL || Answer == NULL || (Request->Data == 0 && Request->CapsuleSize != 0))
    return ZentiFail(Name, kZentiInputNull);
  Answer->Status = ZENTI_NO_ANSWER;
  UINT32 Room = 0;
  // Room above zero keeps ChunkSize above zero for a nonzero capsule, so the loop always advances.
  if (!ArrangeImageBuffer(sizeof(CapsuleBlockTable), sizeof(ExtendFlagBlock), &Room) || Room == 0) {
    RestoreSmiBuffers();
    return ZentiFail(Name, u"Arrange image buffer from command buffer failed");
  }
  const UINT32 Total = Request->CapsuleSize;
  // Example: Room 0x10000 and Total 0x28000 give chunks 0x10000, 0x10000 and 0x8000; a capsule
  // smaller than Room goes in one chunk.
  const UINT32 ChunkSize = Room < Total ? Room : Total;
  const UINT8 *Capsule = reinterpret_cast<const UINT8 *>(static_cast<UINTN>(Request->Data));
  for (UINT64 Offset = 0; Offset < Total; Offset += ChunkSize) {
    // Cleared each round so only piece 0 describes the chunk now in the capsule buffer.
    ZeroBuffer(&CapsulePieceTable, sizeof(CapsulePieceTable));
    ExtendFlagBlock Flags = {};
    FillExtendFlagBlock(&Flags, Request->Flags);
    CapsulePieceTable.BlockCount = 1;
    const UINT32 Size = static_cast<UINT32>(Total - Offset < ChunkSize ? Total - Offset : ChunkSize);
    UINT32 ChunkAddress = 0;
    if (!CopyToPhysicalMemory(SMI_CAPSULE_BUFFER, Capsule + Offset, Size, &ChunkAddress)) {
      RestoreSmiBuffers();
      return ZentiFail(Name, kZentiCallDriverFailed);
    }
    CapsulePieceTable.Pieces[0] = {Size, ChunkAddress};
    LogMessage(LogLevelDetail, u" Capsule Size 0x%X\r\n", Total);
    LogMessage(LogLevelDetail, u"===== Block Count 0x%X =====\r\n", CapsulePieceTable.BlockCount);
    DumpHexData(&CapsulePieceTable.Pieces[0], sizeof(CapsulePiece));
    LogMessage(LogLevelDetail, u"===== Extend Flag =====\r\n");
    DumpHexData(&Flags, sizeof(Flags));
    // The whole capsule size is passed with every chunk, not the chunk's size.
    if (!RaiseOne(Total, &Flags, Answer)) {
      RestoreSmiBuffers();
      return ZentiFail(Name, kZentiCallDriverFailed);
    }
    // Total is above zero inside the loop, so JudgeAnswer reports a refusal here as a failure.
    if (Answer->Status != ZENTI_SUCCESS) {
      RestoreSmiBuffers();
      return JudgeAnswer(Name, Total, Answer->Status);
    }
  }
  RestoreSmiBuffers();
  TraceExit(Name);
  return TRUE;
}

VOID ResetSecureCapsuleTransferAtLoad() {
  // Clears the piece table a previous hand-over left behind.
  ZeroVariable(CapsulePieceTable);
}
