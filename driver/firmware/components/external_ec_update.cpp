/*
 * Checks an EC image before flashing and then writes it block by block into the shared flash.
 * IsEcAllowToUpdate strips the optional 256-byte version trailer and compares the remaining size
 * with the EC region when that region is known. For trailer images it also asks the firmware
 * through SMI_CheckEcVersion whether the flash is allowed. UpdateExternalEcMain copies the block
 * table, walks its unprotected, non-empty rows in order and feeds consecutive slices of the image
 * to SMI_WriteRom. The writes sit between the before-write and after-write hook points, and every
 * failure after the first hook still raises the after-write one.
 */
#include "firmware/components/external_ec_update.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/config/ini_settings.h"
#include "control/output/capsule_progress.h"
#include "firmware/components/conditional_data.h"
#include "firmware/layout/block_table.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/layout/flash_part.h"
#include "firmware/platform/hook_points.h"
#include "firmware/platform/vendor_rules.h"
#include "firmware/update/block_write.h"

namespace {

// Size of the version trailer at the end of a trailer image; only this tail goes to
// SMI_CheckEcVersion, and the bytes before it are the EC data.
constexpr UINT32 kTrailerSize = 256;
// Smallest EC data accepted for an image without a trailer.
constexpr UINT32 kSmallestEcImage = 1024;

// The leading carriage return goes back to the start of the line, so each percentage overwrites
// the one before.
constexpr const CHAR16 *kEcProgressLine = u"\r                           Updating EC %3d%%";

// Traces the exit with a reason and gives FALSE, so each refusal is a single return statement.
BOOLEAN Refuse(const CHAR8 *Name, const CHAR16 *Reason) {
  TraceExit(Name, Reason);
  return FALSE;
}

// The firmware refused the image: its current EC version and the message
// for the value it returned.
VOID ShowFirmwareRefusal() {
  if (GetEcVersionString() != NULL) PrintScreenMessage(u"Current EC Version: %a\r\n", GetEcVersionString());
  // The message is chosen by the extra value the firmware left in the conditional data; the text
  // returned here is released after printing.
  CHAR16 *Text = GetExtEcUpdateErrorMessage(GetConditionalDataExtraValue());
  if (Text != NULL) PrintScreenMessage(u"%s\r\n", Text);
  FreeMemory(&Text);
}

// Owns the block-table copy, so every return from UpdateExternalEcMain releases it.
struct TableCopy {
  BlockEntry *Rows = NULL;
  ~TableCopy() { FreeMemory(&Rows); }
};

// Failure path once HOOK_BEFORE_WRITE_ROM has run: the after-write hook point is still raised, so
// each before-write hook is followed by an after-write one, then the refusal is traced.
BOOLEAN MainFailed(const CHAR16 *Reason) {
  SMI_ApHookPoint(HOOK_AFTER_WRITE_ROM);
  return Refuse("UpdateExternalEcMain", Reason);
}

}  // namespace

BOOLEAN IsEcAllowToUpdate(const UINT8 *Image, UINT32 Size) {
  TraceEnter("IsEcAllowToUpdate");
  if (Image == NULL) return Refuse("IsEcAllowToUpdate", u"Input buffer is NULL");
  // This vendor rule decides both which size check applies and whether the firmware is asked about
  // the image.
  const BOOLEAN Trailer = PlatformVendorRules().EcImageHasVersionTrailer;
  // A file shorter than its trailer has no EC data.
  if (Trailer && Size < kTrailerSize) {
    PrintScreenMessage(u"Error: EC file size (0x%X) is too small!\r\n", Size);
    return Refuse("IsEcAllowToUpdate", u"EC file size too small");
  }
  // Example: a trailer image of 0x40100 bytes gives 0x40000 bytes of EC data.
  const UINT32 EcSize = Trailer ? Size - kTrailerSize : Size;

  ExternalRegionSlot Region = {};
  // Without region info the checks against the region are skipped, not failed.
  const BOOLEAN HasRegion = GetExternalRegionByType(EXT_REGION_EC, &Region);
  if (HasRegion)
    LogMessage(LogLevelDetail, u"EC Region Size: %X\r\n", Region.Size);
  else
    LogMessage(LogLevelDetail, u"Get external region info failed, ignore EC region check\r\n");

  // Pass starts at 1 so that images without a trailer, which the firmware never judges, get
  // through the check at the end.
  UINT8 Pass = 1;
  if (Trailer) {
    // With a trailer the EC data must fill the region exactly; without one it may be smaller than
    // the region.
    if (HasRegion && EcSize != Region.Size) {
      PrintScreenMessage(u"Error: Input EC data size (0x%X) is not match EC region size (0x%X)!\r\n", EcSize,
                         Region.Size);
      return Refuse("IsEcAllowToUpdate", u"EC image not match with EC region");
    }
    // The trailer starts right after the EC data. The firmware's verdict lands in Pass, while a
    // FALSE return means the call itself failed.
    if (!SMI_CheckEcVersion(Image + EcSize, kTrailerSize, &Pass))
      return Refuse("IsEcAllowToUpdate", u"Check EC version failed");
  } else {
    if (HasRegion && EcSize > Region.Size) {
      PrintScreenMessage(u"Error: EC file size (0x%X) is larger than EC region size (0x%X)!\r\n", EcSize,
                         Region.Size);
      return Refuse("IsEcAllowToUpdate", u"EC image larger than EC region");
    }
    if (EcSize < kSmallestEcImage) {
      PrintScreenMessage(u"Error: EC file size (0x%X) is too small!\r\n", EcSize);
      return Refuse("IsEcAllowToUpdate", u"EC file size too small");
    }
  }
  // Pass can be 0 here only after the firmware judged the trailer.
  if (!Pass) {
    ShowFirmwareRefusal();
    return Refuse("IsEcAllowToUpdate", u"Not allow flash");
  }
  TraceExit("IsEcAllowToUpdate");
  return TRUE;
}

BOOLEAN UpdateExternalEcMain(const UINT8 *Image, UINT32 Size) {
  TraceEnter("UpdateExternalEcMain");
  if (Image == NULL || Size == 0) return Refuse("UpdateExternalEcMain", u"Input buffer is NULL");
  TableCopy Table;
  // Works on a copy of the block table; its Protected flags decide which blocks take image data.
  Table.Rows = CopyBlockTable();
  if (Table.Rows == NULL) return Refuse("UpdateExternalEcMain", u"Allocate memory failed");
  UINT32 Count = GetRomBlockCount();
  // Caps the count at MAX_FLASH_BLOCK_COUNT, the most rows the loop reads.
  if (Count > MAX_FLASH_BLOCK_COUNT) Count = MAX_FLASH_BLOCK_COUNT;
  LogMessage(LogLevelDetail, u"===== ROM Block Protect Table =====\r\n");
  LogBlockProtectTable(Table.Rows, Count);
  SMI_ApHookPoint(HOOK_BEFORE_WRITE_ROM);

  const BOOLEAN ShowProgress = IniSettings.UI.ShowEcUpdateProgress != 0;
  UINT8 *Partial = NULL;
  // Done is 64-bit so that Done * 100 for the percentage cannot overflow on large images.
  UINT64 Done = 0;
  UINT32 Written = 0;
  // The image goes over the unprotected blocks from its first byte; blocks
  // past its end are left as they are.
  for (UINT32 i = 0; i < Count && Done < Size; ++i) {
    const BlockEntry Block = Table.Rows[i];
    // Protected and zero-size rows take no data and do not advance the image offset.
    if (Block.Protected || Block.Size == 0) continue;
    const UINT8 *Data = Image + Done;
    const UINT64 Left = Size - Done;
    if (Left < Block.Size) {
      // The image ends inside this block: the rest of it is written erased.
      Partial = static_cast<UINT8 *>(AllocateZeroMemory(Block.Size));
      if (Partial == NULL) return MainFailed(u"Allocate memory failed");
      // FFh goes in before the tail is copied, replacing the zeros from the allocation. Example:
      // 0x3000 bytes left in a 0x10000 block gives 0x3000 image bytes followed by 0xD000 bytes of
      // FFh.
      SetBuffer(Partial, Block.Size, 0xFF);
      CopyBuffer(Partial, Data, static_cast<UINT32>(Left));
      Data = Partial;
    }
    // Advances by the image bytes this block carries, so the loop stops once the whole image is
    // placed.
    Done += Left < Block.Size ? Left : Block.Size;
    // Progress is reported before the write, in bytes of the image handled so far.
    UpdateCapsuleUpdatePercentage(CAPSULE_PROGRESS_EC_BINARY, static_cast<UINT32>(Done));
    // Example: 0x20000 of 0x80000 bytes shows 25.
    if (ShowProgress) PrintScreenMessage(kEcProgressLine, static_cast<UINT32>(Done * 100 / Size));
    const BOOLEAN Ok = SMI_WriteRom(Block.Address, Block.Size, Data);
    // The pad buffer is released right after its write and before the result is checked, so
    // neither outcome keeps it.
    FreeMemory(&Partial);
    if (!Ok) return MainFailed(u"Write ROM failed");
    ++Written;
  }
  // When every row is protected or empty, nothing of the image reached the flash, and this counts
  // as a failure.
  if (Written == 0) return MainFailed(u"No EC block written");
  UpdateCapsuleUpdatePercentage(CAPSULE_PROGRESS_EC_BINARY, Size);
  if (ShowProgress) PrintScreenMessage(kEcProgressLine, 100);
  SMI_ApHookPoint(HOOK_AFTER_WRITE_ROM);
  TraceExit("UpdateExternalEcMain");
  return TRUE;
}
