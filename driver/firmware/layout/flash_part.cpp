/*
 * Asks the firmware once, through ZENTI function 13h, for the flash part's size code and
 * erase-block list, and keeps the ROM geometry and block table in module globals. Each accessor
 * first calls SMI_GetFlashPartInfo, which runs FuncGetFlashPartInfo only on its first call after
 * StartFlashPartRun and keeps the result. FuncGetFlashPartInfo runs Zenti_13h and then
 * Process13hOutputData. The ROM is placed so that it ends at the 4 GiB boundary. Until a step
 * succeeds, the globals keep the zeros set by StartFlashPartRun or ResetFlashPartAtLoad.
 */
#include "firmware/layout/flash_part.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kFlashPartFunction = 0x13;

UINT32 RomSize = 0;
UINT32 RomBaseAddress = 0;
UINT32 RomBlockSize = 0;
UINT32 RomBlockCount = 0;

// This is the one-shot latch of SMI_GetFlashPartInfo. StartFlashPartRun and ResetFlashPartAtLoad
// clear both fields.
UINT8 FlashPartStepDone = 0;
UINT8 FlashPartStepResult = FALSE;

// The names are NUL-terminated inside their fields only when the firmware
// says so: log bounded copies.
template <UINT32 N>
struct BoundedName {
  // The array is one byte longer than the field and starts zero-filled, so the copy stays
  // NUL-terminated even when all N bytes are text.
  CHAR8 Text[N + 1] = {};
  explicit BoundedName(const CHAR8 (&Field)[N]) {
    for (UINT32 i = 0; i < N; ++i) Text[i] = Field[i];
  }
};

}  // namespace

UINT32 GetRomSizeFromIndex(UINT8 SizeIndex, UINT32 SizeSpecified) {
  // Codes 1 to 11 double from 128 KiB: index 1 gives 0x20000, index 4 gives 0x100000 (1 MiB) and
  // index 11 gives 0x8000000 (128 MiB). Code FFh takes SizeSpecified, and any other code yields 0.
  if (SizeIndex >= 1 && SizeIndex <= 11) return 0x20000u << (SizeIndex - 1);
  if (SizeIndex == 0xFF) return SizeSpecified;
  return 0;
}

BOOLEAN Zenti_13h(FlashPartRequest *Request, FlashPartAnswer *Answer) {
  TraceEnter("Zenti_13h");
  if (Request == NULL || Request->Info == NULL || Request->Blocks == NULL || Answer == NULL)
    return ZentiFail("Zenti_13h", kZentiInputNull);
  ZentiRegisterBlock Block = {};
  ZentiBufferDescriptor Descriptor = {};
  SetSmiBufferDesc(&Descriptor.Half[0], Request->Info, sizeof(FlashPartInfo), ZENTI_REGISTER_EDI);
  SetSmiBufferDesc(&Descriptor.Half[1], Request->Blocks, sizeof(FlashPartBlockInfo), ZENTI_REGISTER_ESI);
  if (!TriggerSmi(TRUE, kFlashPartFunction, Request->Ecx, ZENTI_BUFFER2_ADDRESS, ZENTI_BUFFER1_ADDRESS, &Descriptor, &Block))
    return ZentiFail("Zenti_13h", kZentiCallDriverFailed);
  // The status is taken from the returned registers before the buffers are copied back. The
  // copy-back therefore happens whatever status the SMI returns.
  Answer->Status = ZentiStatusOf(Block);
  CopySmiBuffersBack(&Descriptor);
  if (Answer->Status != ZENTI_SUCCESS) return ZentiFail("Zenti_13h", kZentiNotSuccess);
  LogMessage(LogLevelDetail, u"===== Flash Part Information =====\r\n");
  DumpHexData(Request->Info, sizeof(FlashPartInfo));
  LogMessage(LogLevelDetail, u"===== Flash Part Block Information =====\r\n");
  DumpHexData(Request->Blocks, 48);
  TraceExit("Zenti_13h");
  return TRUE;
}

BOOLEAN Process13hOutputData(const FlashPartInfo *Info, const FlashPartBlockInfo *Blocks) {
  TraceEnter("Process13hOutputData");
  if (Info == NULL || Blocks == NULL) return ZentiFail("Process13hOutputData", kZentiInputNull);
  const UINT32 Size = GetRomSizeFromIndex(Info->SizeIndex, Info->SizeSpecified);
  LogMessage(LogLevelDetail, u" Flash Part Information (13h)\r\n");
  LogMessage(LogLevelDetail, u"----------------+---------------\r\n");
  LogMessage(LogLevelDetail, u"     Size Index | 0x%X\r\n", Info->SizeIndex);
  LogMessage(LogLevelDetail, u"         Vendor | %a\r\n", BoundedName(Info->Vendor).Text);
  LogMessage(LogLevelDetail, u"           Type | %a\r\n", BoundedName(Info->Type).Text);
  LogMessage(LogLevelDetail, u"      Device ID | 0x%X\r\n", Info->DeviceId);
  LogMessage(LogLevelDetail, u" Size Specified | 0x%X\r\n", Info->SizeSpecified);
  LogMessage(LogLevelDetail, u"                |\r\n");
  // A ROM of size 0 has no base and no blocks to write.
  if (Size == 0) return ZentiFail("Process13hOutputData", u"ROM size is 0");

  UINT32 EntryCount = 0;
  UINT32 Total = 0;
  UINT64 TotalBytes = 0;
  // BlockSize counts 256-byte units. The list ends at a BlockSize of 0 or FFFFh, or after
  // FLASH_PART_BLOCK_ENTRIES entries.
  while (EntryCount < FLASH_PART_BLOCK_ENTRIES) {
    const FlashPartBlockEntry Entry = Blocks->Entries[EntryCount];
    if (Entry.BlockSize == 0xFFFF || Entry.BlockSize == 0) break;
    LogMessage(LogLevelDetail, u"     Block size | 0x%X\r\n", Entry.BlockSize);
    LogMessage(LogLevelDetail, u"    Block times | 0x%X\r\n", Entry.BlockCount);
    Total += Entry.BlockCount;
    // The sum is kept in 64 bits because one block can be almost 16 MiB (FFFEh units). A few
    // hundred such blocks pass 4 GiB, and the exact compare below must not wrap.
    TotalBytes += (UINT64)Entry.BlockSize * 256 * Entry.BlockCount;
    ++EntryCount;
    if (Total > MAX_FLASH_BLOCK_COUNT)
      return ZentiFail("Process13hOutputData",
                       u"Out of buffer, block count larger than MAX_FLASH_BLOCK_COUNT(0x8000)");
  }
  // Blocks that do not cover the ROM exactly would be written at the wrong
  // addresses or leave part of it unknown.
  if (TotalBytes != Size) return ZentiFail("Process13hOutputData", u"Block total differs from ROM size");
  // The geometry changes only with an answer that is used as a whole.
  RomSize = Size;
  // For a 16 MiB ROM, the base is 0x100000000 − 0x1000000 = 0xFF000000. Size is at least 1 here,
  // so the result fits in 32 bits.
  RomBaseAddress = (UINT32)(0x100000000ull - Size);
  BuildBlockTable(RomBaseAddress, EntryCount, Blocks->Entries);
  RomBlockSize = (UINT32)Blocks->Entries[0].BlockSize * 256;
  RomBlockCount = Total;

  LogMessage(LogLevelDetail, u"                |\r\n");
  LogMessage(LogLevelDetail, u"       ROM Size | 0x%X\r\n", RomSize);
  LogMessage(LogLevelDetail, u"   Base Address | 0x%X\r\n", RomBaseAddress);
  LogMessage(LogLevelDetail, u" ROM Block Size | 0x%X\r\n", RomBlockSize);
  LogMessage(LogLevelDetail, u"ROM Block Count | 0x%X\r\n", RomBlockCount);
  TraceExit("Process13hOutputData");
  return TRUE;
}

BOOLEAN FuncGetFlashPartInfo() {
  TraceEnter("FuncGetFlashPartInfo");
  // The answer is large for a UEFI stack: it lives with the module.
  static FlashPartAnswer Answer;
  // The static answer is cleared on each call, so bytes from an earlier call cannot be read as
  // part of this answer.
  Answer = {};
  FlashPartRequest Request = {0, &Answer.Info, &Answer.Blocks};
  if (!Zenti_13h(&Request, &Answer)) return ZentiFail("FuncGetFlashPartInfo", kZentiFailed);
  if (!Process13hOutputData(&Answer.Info, &Answer.Blocks))
    return ZentiFail("FuncGetFlashPartInfo", u"Process ZENTI 13h output data failed");
  TraceExit("FuncGetFlashPartInfo");
  return TRUE;
}

VOID StartFlashPartRun() {
  FlashPartStepDone = 0;
  FlashPartStepResult = FALSE;
  RomSize = RomBaseAddress = RomBlockSize = RomBlockCount = 0;
  BuildBlockTable(0, 0, NULL);
}

BOOLEAN SMI_GetFlashPartInfo() {
  if (FlashPartStepDone == 0) {
    // The latch is set before the step runs. A failed step therefore stays failed and is not
    // retried until StartFlashPartRun.
    FlashPartStepDone = 1;
    FlashPartStepResult = FuncGetFlashPartInfo();
  }
  return FlashPartStepResult;
}

// A failed step has set no geometry: the accessors then answer 0.
UINT32 GetRomBaseAddress() {
  SMI_GetFlashPartInfo();
  return RomBaseAddress;
}
UINT32 GetRomSize() {
  SMI_GetFlashPartInfo();
  return RomSize;
}
UINT32 GetRomBlockSize() {
  SMI_GetFlashPartInfo();
  return RomBlockSize;
}
UINT32 GetRomBlockCount() {
  SMI_GetFlashPartInfo();
  return RomBlockCount;
}

BlockEntry *CopyBlockTable() {
  SMI_GetFlashPartInfo();
  const UINT32 Bytes = sizeof(BlockTable);
  BlockEntry *Copy = (BlockEntry *)AllocateZeroMemory(Bytes);
  if (Copy != NULL) CopyBuffer(Copy, BlockTable, Bytes);
  return Copy;
}

VOID ResetFlashPartAtLoad() {
  // Unlike StartFlashPartRun, this leaves the block table as it is.
  ZeroVariable(RomSize);
  ZeroVariable(RomBaseAddress);
  ZeroVariable(RomBlockSize);
  ZeroVariable(RomBlockCount);
  ZeroVariable(FlashPartStepDone);
  ZeroVariable(FlashPartStepResult);
}
