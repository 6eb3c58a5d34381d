/*
 * Reads the BIOS flash through soft-SMI function 14h. Zenti_14h runs the call through the buffer-1
 * repeat helper and copies the physical buffer back. SMI_ReadRom wraps it with a scratch buffer
 * and records any locked answer in RomReadLocked, which only ResetRomReadAtLoad clears.
 * ReadRomInChunks splits a range into ROM-block-size reads.
 */
#include "firmware/update/rom_read.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/layout/flash_part.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kRomReadFunction = 0x14;

// Set by SMI_ReadRom when a read ends locked; never cleared while loaded.
UINT8 RomReadLocked = 0;

}  // namespace

BOOLEAN Zenti_14h(const RomReadRequest *Request, RomReadAnswer *Answer) {
  TraceEnter("Zenti_14h");
  if (Request == NULL || Answer == NULL || Answer->Destination == NULL)
    return ZentiFail("Zenti_14h", kZentiInputNull);

  UINT32 Physical = 0;
  const UINT8 Status = RepeatZentiCallWithBuffer1(
      kRomReadFunction, Answer->Destination, Request->Size, &Physical,
      [&](UINT32 Address) { return ZentiSmi_14h(Address, Request->Size, Request->FlashAddress); });

  Answer->Status = Status;
  // A locked status still counts as success below, so the caller gets both the data the firmware
  // left and the Locked flag.
  Answer->Locked = Status == ZENTI_ME_LOCKED ? 1 : 0;
  // Buffer 1 comes back whatever the status; without a copy in there is
  // nothing of this call to bring back.
  if (Physical != 0) CopyFromPhysicalMemory(Physical, Request->Size, Answer->Destination);

  if (Status != ZENTI_SUCCESS && Status != ZENTI_ME_LOCKED) {
    ShowZentiErrorMessage(kRomReadFunction, Status);
    return ZentiFail("Zenti_14h", kZentiNotSuccess);
  }
  TraceExit("Zenti_14h");
  return TRUE;
}

BOOLEAN SMI_ReadRom(UINT32 Address, UINT32 Size, VOID *Destination, BOOLEAN *ReadLocked) {
  TraceEnter("SMI_ReadRom");
  if (ReadLocked != NULL) *ReadLocked = FALSE;
  VOID *Work = AllocateZeroMemory(Size);
  if (Work == NULL) return ZentiFail("SMI_ReadRom", u"Allocate memory failed");
  LogMessage(LogLevelDetail, u" [Read] Address: %08X\r\n", Address);

  const RomReadRequest Request = {Address, Size};
  RomReadAnswer Answer = {ZENTI_NO_ANSWER, 0, Work};
  if (!Zenti_14h(&Request, &Answer)) {
    FreeMemory(&Work);
    return ZentiFail("SMI_ReadRom", kZentiFailed);
  }
  if (Answer.Locked) {
    RomReadLocked = 1;
    if (ReadLocked != NULL) *ReadLocked = TRUE;
  }
  // Reading into a scratch buffer leaves Destination untouched when the read fails.
  if (Destination != NULL) CopyBuffer(Destination, Work, Size);
  FreeMemory(&Work);
  TraceExit("SMI_ReadRom");
  return TRUE;
}

BOOLEAN IsRomReadLocked() { return RomReadLocked != 0; }

BOOLEAN ReadRomInChunks(UINT32 Address, UINT32 Size, VOID *Destination) {
  // A zero size succeeds without any read, even when Destination is NULL.
  if (Size == 0) return TRUE;
  const UINT32 Chunk = GetRomBlockSize();
  // A chunk of 0 would never advance.
  if (Destination == NULL || Chunk == 0) return FALSE;
  UINT8 *Out = static_cast<UINT8 *>(Destination);
  // With a 1000h block size and Size 2800h, this reads 1000h, 1000h and then 800h.
  while (Size >= Chunk) {
    if (!SMI_ReadRom(Address, Chunk, Out)) return FALSE;
    Address += Chunk;
    Out += Chunk;
    Size -= Chunk;
  }
  return Size == 0 ? TRUE : SMI_ReadRom(Address, Size, Out);
}

VOID ResetRomReadAtLoad() {
  RomReadLocked = 0;
}
