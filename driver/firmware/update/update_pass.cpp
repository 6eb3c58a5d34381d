#include "firmware/update/update_pass.h"

#include "control/output/capsule_progress.h"
#include "control/config/ini_settings.h"
#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/timing.h"
#include "firmware/update/block_action_log.h"
#include "firmware/layout/block_table.h"
#include "firmware/update/block_write.h"
#include "firmware/update/bvdt_block.h"
#include "firmware/components/extra_data.h"
#include "firmware/layout/flash_part.h"
#include "firmware/platform/hook_points.h"
#include "firmware/update/preflash_erase.h"
#include "firmware/update/protect_area_option.h"
#include "firmware/update/update_progress_bar.h"

namespace {

// Write state of a block: written, protected or not to be written again; or
// held back for the BVDT walk.
constexpr UINT8 kDone = 1;
constexpr UINT8 kHeldBack = 0;

const CHAR16 kUpdateFailed[] = u"\r\n                           Update BIOS failed!\r\n";

struct PassBuffers {
  BlockEntry *Table = NULL;
  UINT8 *State = NULL;
  ~PassBuffers() {
    FreeMemory(&Table);
    FreeMemory(&State);
  }
};

BOOLEAN PassEnd(BOOLEAN Result, const CHAR16 *Reason) {
  TraceExit("UpdateProcEntire", Reason);
  return Result;
}

// Every exit after "Before Write ROM" tells the firmware the writes ended.
BOOLEAN PassFailed(const CHAR16 *Reason) {
  SMI_ApHookPoint(HOOK_AFTER_WRITE_ROM);
  PrintScreenMessage(u"\r\n");
  PrintScreenMessage(kUpdateFailed);
  return PassEnd(FALSE, Reason);
}

// i x 100 / (count - 1); a single block is the whole pass.
UINT8 PassPercent(UINT32 Index, UINT32 Count) {
  if (Count <= 1) return 100;
  return static_cast<UINT8>(Index * 100 / (Count - 1));
}

// A block touches the range when its first or last byte lies inside it, or
// when it holds the whole range: a block larger than the region that holds
// the table is written last too.
BOOLEAN TouchesRange(const BlockEntry &Block, UINT32 Low, UINT32 High) {
  const UINT32 Last = static_cast<UINT32>(static_cast<UINT64>(Block.Address) + Block.Size - (Block.Size != 0 ? 1 : 0));
  return IsAddressInRange(Block.Address, High, Low) || IsAddressInRange(Last, High, Low) ||
         (Block.Address <= Low && Last >= High);
}

// A block table that runs past the image is not followed beyond it.
BOOLEAN WriteBlock(const BlockEntry &Block, const UINT8 *Image, UINT64 Offset, UINT64 ImageSize) {
  if (Offset + Block.Size > ImageSize) return FALSE;
  return SMI_WriteRom(Block.Address, Block.Size, Image + Offset);
}

}  // namespace

BOOLEAN UpdateProcEntire(const UINT8 *Image) {
  TraceEnter("UpdateProcEntire");
  if (Image == NULL) return PassEnd(FALSE, u"Input buffer is NULL");
  PassBuffers Pass;
  Pass.Table = CopyBlockTable();
  UINT32 Count = GetRomBlockCount();
  if (Count > MAX_FLASH_BLOCK_COUNT) Count = MAX_FLASH_BLOCK_COUNT;
  Pass.State = static_cast<UINT8 *>(AllocateZeroMemory(MAX_FLASH_BLOCK_COUNT));
  if (Pass.Table == NULL || Pass.State == NULL) return PassEnd(FALSE, u"Allocate memory failed");
  // Without a block the pass would report an update that wrote nothing.
  if (Count == 0) return PassEnd(FALSE, u"No flash block");
  const UINT64 ImageSize = GetRomSize();
  ResetBlockActionLog();

  InitTimeStamp();
  LogMessage(LogLevelDetail, u"===== ROM Block Protect Table =====\r\n");
  LogBlockProtectTable(Pass.Table, Count);
  SMI_ApHookPoint(HOOK_BEFORE_WRITE_ROM);

  // A protect-area flash writes its one region and erases nothing else.
  const UINT8 EraseType = IniSettings.PreFlash.EraseDataType[0];
  if (EraseType != 0xFF && !IsPbiCommand()) {
    LogMessage(LogLevelDetail, u"Erase data type 0x%02X\r\n", EraseType);
    if (!EraseRegionByDataType(EraseType, Pass.Table)) return PassFailed(u"Pre flash erase data failed");
  }

  SetBuffer(Pass.State, MAX_FLASH_BLOCK_COUNT, kDone);
  // Found in the flash as it is now, after the erase.
  UINT32 BvdtStart = 0;
  UINT32 BvdtSize = 0;
  const BOOLEAN Defer = FindBvdtBlock(&BvdtStart, &BvdtSize) && BvdtSize != 0;
  const UINT32 BvdtEnd = Defer ? static_cast<UINT32>(static_cast<UINT64>(BvdtStart) + BvdtSize - 1) : 0;

  PrintScreenMessage(u"\r\n                           Start BIOS Update\r\n");
  UINT64 Offset = 0;
  for (UINT32 i = 0; i < Count; ++i) {
    const BlockEntry Block = Pass.Table[i];
    const UINT64 DataOffset = Offset;
    Offset += Block.Size;
    ShowUpdateProgressBar(PassPercent(i, Count));
    if (IniSettings.UI.PassUpdateProgressToBios != 0) SMI_PassUpdateProgress(i, Count);
    UpdateCapsuleUpdatePercentage(CAPSULE_PROGRESS_BIOS, static_cast<UINT32>(Offset));
    if (Block.Protected) {
      LogBlockAction(Block.Address, BLOCK_ACTION_NO_ACTION);
      continue;
    }
    if (Defer && TouchesRange(Block, BvdtStart, BvdtEnd)) {
      Pass.State[i] = kHeldBack;
      LogBlockAction(Block.Address, BLOCK_ACTION_DEFERRED);
      continue;
    }
    if (!WriteBlock(Block, Image, DataOffset, ImageSize)) return PassFailed(u"Write ROM failed");
    LogBlockAction(Block.Address, TakeBlockAction());
  }

  if (Defer) {
    Offset = 0;
    for (UINT32 i = 0; i < Count; ++i) {
      const BlockEntry Block = Pass.Table[i];
      const UINT64 DataOffset = Offset;
      Offset += Block.Size;
      if (Pass.State[i] == kDone) continue;
      LogMessage(LogLevelDetail, u"Write BVDT block 0x%08X size 0x%X\r\n", Block.Address, Block.Size);
      if (!WriteBlock(Block, Image, DataOffset, ImageSize)) return PassFailed(u"Write ROM failed");
    }
  }

  SMI_ApHookPoint(HOOK_AFTER_WRITE_ROM);
  ShowUpdateProgressBar(100);
  PrintScreenMessage(u"\r\n");
  PrintScreenMessage(u"\r                           Update BIOS completed.\r\n");
  if (Count != 0) LogBlockAction(Pass.Table[Count - 1].Address, BLOCK_ACTION_NO_ACTION);
  return PassEnd(TRUE, NULL);
}
