/*
 * Decodes the flash part answer into file-level ROM geometry (size, base, erase-block size and
 * count) and builds the block table from its entries. Process13hOutputData is the only writer of
 * that geometry. Each accessor first calls SMI_GetFlashPartInfo, which runs its step once per run
 * and keeps the result, then returns the stored value. That value is 0 until a decode has set it.
 */
#include "firmware/flash_part.h"

#include "control/log.h"

static UINT32 RomSize = 0;
static UINT32 RomBaseAddress = 0;
static UINT32 RomBlockSize = 0;
static UINT32 RomBlockCount = 0;

static UINT8 FlashPartStepDone = 0;
static UINT8 FlashPartStepResult = 0;

UINT32 GetRomSizeFromIndex(UINT8 SizeIndex, UINT32 SizeSpecified) {
  // Codes 1 to 11 double from 128 KiB: code 1 gives 0x20000, code 5 gives 0x20000<<4 = 0x200000 (2
  // MiB), code 11 gives 0x8000000 (128 MiB). Code FFh takes SizeSpecified; any other code gives 0.
  if (SizeIndex >= 1 && SizeIndex <= 11) return 0x20000u << (SizeIndex - 1);
  if (SizeIndex == 0xFF) return SizeSpecified;
  return 0;
}

BOOLEAN Process13hOutputData(const FlashPartInfo *Info, const FlashPartBlockInfo *Blocks) {
  TraceEnter("Process13hOutputData");
  if (Info == NULL || Blocks == NULL) {
    TraceExit("Process13hOutputData", u"Input buffer is NULL");
    return FALSE;
  }
  // Names are NUL-terminated inside their fields only when the firmware says
  // so: log bounded copies.
  CHAR8 Vendor[sizeof(Info->Vendor) + 1] = {};
  CHAR8 Type[sizeof(Info->Type) + 1] = {};
  for (UINT32 i = 0; i < sizeof(Info->Vendor); ++i) Vendor[i] = Info->Vendor[i];
  for (UINT32 i = 0; i < sizeof(Info->Type); ++i) Type[i] = Info->Type[i];

  UINT32 Size = GetRomSizeFromIndex(Info->SizeIndex, Info->SizeSpecified);
  LogMessage(4, u" Flash Part Information (13h)\r\n");
  LogMessage(4, u"----------------+---------------\r\n");
  LogMessage(4, u"     Size Index | 0x%X\r\n", Info->SizeIndex);
  LogMessage(4, u"         Vendor | %a\r\n", Vendor);
  LogMessage(4, u"           Type | %a\r\n", Type);
  LogMessage(4, u"      Device ID | 0x%X\r\n", Info->DeviceId);
  LogMessage(4, u" Size Specified | 0x%X\r\n", Info->SizeSpecified);
  LogMessage(4, u"                |\r\n");
  RomSize = Size;
  // The ROM ends at the 4 GiB boundary, so Size 0x1000000 (16 MiB) gives base 0xFF000000. The
  // 64-bit subtraction makes Size 0 come out as base 0 after truncation.
  RomBaseAddress = (UINT32)(0x100000000ull - Size);

  UINT32 EntryCount = 0;
  UINT32 Total = 0;
  // At most FLASH_PART_BLOCK_ENTRIES entries are read; an entry with BlockSize 0 or FFFFh ends the
  // list early.
  while (EntryCount < FLASH_PART_BLOCK_ENTRIES) {
    const FlashPartBlockEntry &Entry = Blocks->Entries[EntryCount];
    if (Entry.BlockSize == 0xFFFF || Entry.BlockSize == 0) break;
    LogMessage(4, u"     Block size | 0x%X\r\n", Entry.BlockSize);
    LogMessage(4, u"    Block times | 0x%X\r\n", Entry.BlockCount);
    Total += Entry.BlockCount;
    ++EntryCount;
    // Checked after the entry is counted. By the time this fails, RomSize and RomBaseAddress are
    // already set, while the block size and count keep their old values and no table is built.
    if (Total > MAX_FLASH_BLOCK_COUNT) {
      TraceExit("Process13hOutputData",
                u"Out of buffer, block count larger than MAX_FLASH_BLOCK_COUNT(0x8000)");
      return FALSE;
    }
  }
  BuildBlockTable(RomBaseAddress, EntryCount, Blocks->Entries);
  // BlockSize counts 256-byte units, so 0x10 gives 0x1000 (4 KiB). Only the first entry's size is
  // kept, even when later entries differ.
  RomBlockSize = EntryCount != 0 ? (UINT32)Blocks->Entries[0].BlockSize * 256 : 0;
  RomBlockCount = Total;

  LogMessage(4, u"                |\r\n");
  LogMessage(4, u"       ROM Size | 0x%X\r\n", RomSize);
  LogMessage(4, u"   Base Address | 0x%X\r\n", RomBaseAddress);
  LogMessage(4, u" ROM Block Size | 0x%X\r\n", RomBlockSize);
  LogMessage(4, u"ROM Block Count | 0x%X\r\n", RomBlockCount);
  TraceExit("Process13hOutputData", NULL);
  return TRUE;
}

BOOLEAN SMI_GetFlashPartInfo() {
  // Latches on the first call, so every later caller, each accessor included, gets the same kept
  // result without the step being repeated.
  if (FlashPartStepDone == 0) {
    FlashPartStepDone = 1;
    // The 13h call itself comes with the firmware transport; until then the
    // step fails and the geometry stays as decoded so far.
    FlashPartStepResult = FALSE;
  }
  return FlashPartStepResult;
}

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
