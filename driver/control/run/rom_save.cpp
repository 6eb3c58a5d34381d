/*
 * Saves the flash ROM to a file. SaveRomToFile checks the name and that the file can be written.
 * It then reads the whole ROM through ReadWholeRom between the before-read and after-read hook
 * points, and only then writes the buffer and frees it. ReadWholeRom copies the block table and
 * reads each block into the next offset of a zeroed buffer of ROM size, printing the progress
 * after every block. Every exit goes through TraceEnd, so each path leaves its trace with a
 * reason.
 */
#include "control/run/rom_save.h"

#include "base/console.h"
#include "control/files/files.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/timing.h"
#include "firmware/layout/block_table.h"
#include "firmware/layout/flash_part.h"
#include "firmware/platform/hook_points.h"
#include "firmware/update/rom_read.h"

namespace {

// Logs the exit of Name with an optional reason and passes Result through, so a function can trace
// and return in one statement.
BOOLEAN TraceEnd(const CHAR8 *Name, BOOLEAN Result, const CHAR16 *Reason = NULL) {
  TraceExit(Name, Reason);
  return Result;
}

// Reports the failure with the file name and always answers FALSE, traced under SaveRomToFile.
BOOLEAN SaveFailed(const CHAR16 *FileName, const CHAR16 *Reason) {
  PrintScreenMessage(u"\r\nError:\r\n    Save ROM to file (%s) failed!\r\n", FileName);
  return TraceEnd("SaveRomToFile", FALSE, Reason);
}

}  // namespace

BOOLEAN SaveRomToFile(const CHAR16 *FileName) {
  TraceEnter("SaveRomToFile");
  // A NULL or empty name is refused before any file or firmware call.
  if (FileName == NULL || FileName[0] == 0) {
    PrintScreenMessage(u"\r\nError: No filename input!\r\n");
    return TraceEnd("SaveRomToFile", FALSE, u"No filename");
  }
  // Checked before the long ROM read, so a file that cannot be written fails at once.
  if (!CanWriteFile(FileName)) return SaveFailed(FileName, u"File not writable");

  PrintScreenMessage(u"\r\n                           Read Current ROM Start\r\n\r\n");
  SMI_ApHookPoint(HOOK_BEFORE_READ_ROM);
  VOID *Rom = NULL;
  UINT32 RomSize = 0;
  if (!ReadWholeRom(&Rom, &RomSize)) {
    // The after-read hook point is sent on the failure path too, so a sent before-read hook always
    // gets its matching after-read hook.
    SMI_ApHookPoint(HOOK_AFTER_READ_ROM);
    PrintScreenMessage(u"\r\nError:\r\n    Command -g failed. (ZENTI failed.)\r\n");
    return TraceEnd("SaveRomToFile", FALSE, u"Read ROM failed");
  }
  SMI_ApHookPoint(HOOK_AFTER_READ_ROM);
  const BOOLEAN Written = WriteBufferToFile(FileName, Rom, RomSize);
  // The ROM buffer is released whatever the write returned, before a write failure is reported.
  FreeMemory(&Rom);
  if (!Written) return SaveFailed(FileName, u"Write file failed");

  PrintScreenMessage(u"\r                           Read Progress: Completed\r\n\r\n");
  // The warning only follows a successful save; the file is kept as written.
  if (IsRomReadLocked())
    PrintScreenMessage(u"Warning:\r\n    ME is locked. The ME region of the saved file is invalid.\r\n");
  return TraceEnd("SaveRomToFile", TRUE);
}

BOOLEAN ReadWholeRom(VOID **Buffer, UINT32 *Size) {
  TraceEnter("ReadWholeRom");
  const UINT32 RomSize = GetRomSize();
  UINT32 Count = GetRomBlockCount();
  // Caps the walk at MAX_FLASH_BLOCK_COUNT entries, whatever count the flash part reports.
  if (Count > MAX_FLASH_BLOCK_COUNT) Count = MAX_FLASH_BLOCK_COUNT;
  // No ROM size or no blocks means no flash part information; this check comes before anything is
  // allocated.
  if (RomSize == 0 || Count == 0) return TraceEnd("ReadWholeRom", FALSE, u"No flash part information");
  BlockEntry *Table = CopyBlockTable();
  UINT8 *Rom = static_cast<UINT8 *>(AllocateZeroMemory(RomSize));
  // If either allocation fails, both are released and nothing is handed out.
  if (Table == NULL || Rom == NULL) {
    FreeMemory(&Table);
    FreeMemory(&Rom);
    return TraceEnd("ReadWholeRom", FALSE, u"Allocate memory failed");
  }

  // Kept in 64 bits, so adding a block size for the bound check below does not wrap at 32 bits.
  UINT64 Offset = 0;
  for (UINT32 i = 0; i < Count; ++i) {
    const BlockEntry Block = Table[i];
    // A block table that runs past the ROM size is not followed beyond it.
    const BOOLEAN Read = Offset + Block.Size <= RomSize && SMI_ReadRom(Block.Address, Block.Size, Rom + Offset);
    // A block that does not fit in the ROM size, or that the firmware fails to read, discards the
    // whole buffer; no partial ROM is returned.
    if (!Read) {
      FreeMemory(&Table);
      FreeMemory(&Rom);
      return TraceEnd("ReadWholeRom", FALSE, u"Read ROM failed");
    }
    Offset += Block.Size;
    // Offset fits in 32 bits here because it passed the RomSize check. For example, after 0x800000
    // of a 0x1000000 ROM, half the ROM is shown as done.
    PrintScreenMessage(u"\r                           Read Progress: %3d%% ",
                       CalculatePercentage(static_cast<UINT32>(Offset), RomSize));
  }
  FreeMemory(&Table);
  // Size is RomSize even when the blocks cover less; the uncovered tail stays zero from
  // AllocateZeroMemory.
  if (Size != NULL) *Size = RomSize;
  // With no Buffer, the read only reports success and the data is dropped.
  if (Buffer != NULL)
    *Buffer = Rom;
  else
    FreeMemory(&Rom);
  return TraceEnd("ReadWholeRom", TRUE);
}
