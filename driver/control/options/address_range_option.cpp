/*
 * Handles the "-e:" option, which writes a slice of the input file to a flash address.
 * ProcessCommandE parses the value into the file-level CommandE record. UpdateByCommandE then
 * checks the range against the file and the ROM through IsValidCommand_e, and writes it block by
 * block. The writes sit between the before- and after-write hook points and redraw a progress
 * ruler as they go. The run is then marked as a partial flash, with reboot, shutdown or return to
 * OS taken from the command flags. Both the size check and the write use GetCommandEEffectiveSize,
 * so a Size of 0 means the rest of the file in both places.
 */
#include "control/options/address_range_option.h"

#include "control/command_line/command_table.h"
#include "base/console.h"
#include "base/log.h"
#include "base/number_helpers.h"
#include "base/string_helpers.h"
#include "base/tokenizers.h"
#include "base/timing.h"
#include "firmware/update/block_write.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/layout/flash_part.h"
#include "firmware/platform/hook_points.h"
#include "uefi/print.h"
#include "uefi/strings.h"
#include "base/memory_helpers.h"

// This stays zero until a value with two commas is parsed; ResetAddressRangeOptionAtLoad clears it
// again.
static CommandERange CommandE = {};

// Values longer than 511 characters are cut in the copy.
static constexpr UINT32 RANGE_VALUE_CHARS = 512;
// The input file's size must be a whole multiple of this many bytes.
static constexpr UINT32 SECTOR_SIZE = 0x10000;

VOID ProcessCommandE(const CHAR16 *Value) {
  if (Value == NULL || Value[0] == 0) return;
  // The parts are cut in a copy: the value belongs to the caller.
  CHAR16 Text[RANGE_VALUE_CHARS] = {};
  StrnCpyS(Text, RANGE_VALUE_CHARS, Value, RANGE_VALUE_CHARS - 1);
  CHAR16 *Parts[3] = {Text, NULL, NULL};
  UINT32 Found = 1;
  // Only the first two commas split the value; any later comma stays inside the third part.
  // "1000,,FF000000" gives offset 0x1000, an empty size and address 0xFF000000.
  for (CHAR16 *c = Text; *c != 0 && Found < 3; ++c) {
    if (*c == u',') {
      *c = 0;
      Parts[Found++] = c + 1;
    }
  }
  if (Found < 3) {
    LogMessage(LogLevelDetail, u"Command -e invalid %s\r\n", Value);
    return;
  }
  CommandE.FileOffset = UnicodeHexToValue(Parts[0]);
  // An empty size or address part keeps the value CommandE already holds.
  if (Parts[1][0] != 0) CommandE.Size = UnicodeHexToValue(Parts[1]);
  if (Parts[2][0] != 0) CommandE.FlashAddress = UnicodeHexToValue(Parts[2]);
  // Given is set even when the hex parts yield 0; IsValidCommand_e later rejects an address of 0.
  CommandE.Given = 1;
  LogMessage(LogLevelDetail, u" command -e\r\n--------+-----------\r\n Offset  %X\r\n   Size  %X\r\n   Addr  %X\r\n",
             CommandE.FileOffset, CommandE.Size, CommandE.FlashAddress);
}

UINT8 IsCommandE() { return CommandE.Given; }

const CommandERange *GetCommandERange() { return &CommandE; }

UINT64 GetCommandEEffectiveSize(UINT32 FileSize) {
  if (CommandE.Size != 0) return CommandE.Size;
  // With a file of 0x20000, offset 0x10000 and Size 0, the result is 0x10000. An offset past the
  // end gives 0.
  return FileSize >= CommandE.FileOffset ? (UINT64)FileSize - CommandE.FileOffset : 0;
}

BOOLEAN IsValidCommand_e(UINT32 FileSize) {
  UINT32 Address = CommandE.FlashAddress;
  if (Address == 0) {
    PrintScreenMessage(u"Error: Bad argument. Update Address is 0.\r\n");
    return FALSE;
  }
  UINT64 RomBase = GetRomBaseAddress();
  if (Address < RomBase) {
    PrintScreenMessage(u"Error: Bad argument. Update Address must higher than 0x%lx.\r\n", RomBase);
    return FALSE;
  }
  if (CommandE.FileOffset > FileSize) {
    PrintScreenMessage(u"Error: File offest 0x%X is bigger than file size 0x%X.\r\n",
                       CommandE.FileOffset, FileSize);
    return FALSE;
  }
  UINT64 Size = GetCommandEEffectiveSize(FileSize);
  // UINT64 sums avoid 32-bit wrap: an offset of 0xFFFF0000 plus a size of 0x20000 would wrap in
  // UINT32.
  UINT64 End = (UINT64)CommandE.FileOffset + Size;
  if (End > FileSize) {
    PrintScreenMessage(u"Error: File offest + size 0x%lX is bigger than file size 0x%X.\r\n", End,
                       FileSize);
    return FALSE;
  }
  // A file of 0x18000 bytes is refused here even when the slice itself fits.
  if (FileSize % SECTOR_SIZE != 0) {
    PrintScreenMessage(u"Error: File size msut be sector size alignment.\r\n");
    return FALSE;
  }
  // The range must lie inside the ROM and be made of whole blocks: the
  // update writes block by block from the address.
  UINT64 RomEnd = RomBase + GetRomSize();
  // With a ROM base of 0xFF000000 and a ROM size of 0x1000000, the end is 0x100000000. Address
  // 0xFFFF0000 with size 0x20000 reaches 0x100010000 and is refused.
  if ((UINT64)Address + Size > RomEnd) {
    PrintScreenMessage(u"Error: Bad argument. Update range 0x%lX - 0x%lX is outside the ROM (0x%lX - 0x%lX).\r\n",
                       (UINT64)Address, (UINT64)Address + Size - 1, RomBase, RomEnd - 1);
    return FALSE;
  }
  UINT32 BlockSize = GetRomBlockSize();
  // A block size of 0 is refused before the modulo, so the division never uses 0.
  if (BlockSize == 0 || Size % BlockSize != 0) {
    PrintScreenMessage(u"Error: Bad argument. Update size 0x%lX must be a multiple of the block size 0x%X.\r\n",
                       Size, BlockSize);
    return FALSE;
  }
  return TRUE;
}

BOOLEAN UpdateByCommandE(const UINT8 *File, UINT32 FileSize) {
  TraceEnter("UpdateByCommandE");
  if (!IsValidCommand_e(FileSize)) {
    LogMessage(LogLevelKey, u" IsValidCommand_e failed\r\n");
    TraceExit("UpdateByCommandE", u"Invalid range");
    return FALSE;
  }
  // The before-write hook runs only after the checks pass. Every later path, including a failed
  // write, runs the after-write hook.
  SMI_ApHookPoint(HOOK_BEFORE_WRITE_ROM);
  // The range check kept the size a whole number of blocks inside the file.
  const UINT32 Size = static_cast<UINT32>(GetCommandEEffectiveSize(FileSize));
  const UINT32 Address = CommandE.FlashAddress;
  LogMessage(LogLevelDetail, u" Start Address 0x%08X\r\n", Address);
  LogMessage(LogLevelDetail, u" End Address 0x%08X\r\n", Address + Size - 1);
  PrintScreenMessage(u"\r         Command -e updating\r\n");
  const UINT32 BlockSize = GetRomBlockSize();
  // With a size of 0x20000 and a block size of 0x10000, the loop makes two writes: at Address and
  // at Address + 0x10000.
  for (UINT32 Done = 0; Done < Size; Done += BlockSize) {
    if (!SMI_WriteRom(Address + Done, BlockSize, File + CommandE.FileOffset + Done)) {
      SMI_ApHookPoint(HOOK_AFTER_WRITE_ROM);
      TraceExit("UpdateByCommandE", u"Write ROM failed");
      return FALSE;
    }
    // Progress is computed from the bytes finished before this block.
    ShowCommandEProgress(CalculatePercentage(Done, Size));
  }
  PrintScreenMessage(u"\r\n");
  SMI_ApHookPoint(HOOK_AFTER_WRITE_ROM);
  UINT8 Action = COMPLETE_ACTION_RETURN_TO_OS;
  // When both flags are set, reboot wins over shutdown.
  if (IsCommandFlagSet(CMD_REBOOT))
    Action = COMPLETE_ACTION_REBOOT;
  else if (IsCommandFlagSet(CMD_SHUTDOWN))
    Action = COMPLETE_ACTION_SHUTDOWN;
  SetStatus_16h(Action, COMPLETE_STATUS_FLASH_PARTIAL);
  TraceExit("UpdateByCommandE");
  return TRUE;
}

VOID ShowCommandEProgress(UINT8 Percent) {
  if (Percent > 100) Percent = 100;
  // The leading '\r' returns to the line start, so each call redraws the ruler in place.
  CHAR16 Line[160] = u"\r         ";
  UINT32 Length = (UINT32)StrLen(Line);
  // Multiples of 10 print the number, other even steps print a dot, and odd steps add nothing. A
  // Percent of 25 draws "0....10....20..".
  for (UINT32 i = 0; i <= Percent; ++i) {
    if (i % 10 == 0)
      Length += (UINT32)UnicodeSPrint(Line + Length, sizeof(Line) - Length * sizeof(CHAR16), u"%d", i);
    else if (i % 2 == 0)
      Line[Length++] = u'.';
  }
  Line[Length] = 0;
  PrintScreenMessage(u"%s", Line);
}

VOID ResetAddressRangeOptionAtLoad() {
  ZeroVariable(CommandE);
}
