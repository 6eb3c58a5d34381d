/*
 * Writes one flash block through the firmware and records what happened to it in a file-level code
 * that TakeBlockAction reads and clears. SMI_WriteRom first compares the flash with the data
 * unless a setting disables it, skipping equal or locked blocks and failing on an unreadable one.
 * It then calls Zenti_15h up to the verify attempt count, reading back with CompareBlock after
 * each write unless verifying is off or the firmware skipped the block. CompareBlock reads into a
 * temporary buffer and classifies the block as equal, different, locked or unreadable.
 */
#include "firmware/update/block_write.h"

#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/options/retry_options.h"
#include "firmware/platform/platform_info.h"
#include "firmware/update/rom_read.h"
#include "firmware/update/rom_write.h"

namespace {

// Keeps the last outcome until TakeBlockAction resets it to NONE.
CHAR16 BlockAction = BLOCK_ACTION_NONE;

UINT32 CompareFail(UINT32 Result, const CHAR16 *Reason) {
  TraceExit("CompareBlock", Reason);
  return Result;
}

BOOLEAN WriteEnd(BOOLEAN Result, const CHAR16 *Reason) {
  TraceExit("SMI_WriteRom", Reason);
  return Result;
}

BOOLEAN IsCompareBeforeWriteOn() {
  // All three must allow it: the ini DisableCompare is not 1, the command flag is not set, and the
  // third check is false.
  return IniSettings.Others.DisableCompare != 1 && !IsCommandFlagSet(CMD_DISABLE_COMPARE) &&
         !IsCompareBeforeWriteDisabled();
}

}  // namespace

VOID SetBlockAction(CHAR16 Code) { BlockAction = Code; }

CHAR16 TakeBlockAction() {
  const CHAR16 Code = BlockAction;
  BlockAction = BLOCK_ACTION_NONE;
  return Code;
}

UINT32 CompareBlock(UINT32 Address, UINT32 Size, const VOID *Data) {
  TraceEnter("CompareBlock");
  // A NULL input or a failed allocation reports DIFFERENT, so a caller goes on to write the block.
  if (Data == NULL) return CompareFail(BLOCK_DIFFERENT, u"Input buffer is NULL");
  VOID *Flash = AllocateZeroMemory(Size);
  if (Flash == NULL) return CompareFail(BLOCK_DIFFERENT, u"Allocate memory failed");
  // The locked answer of this very read decides, not one left by an
  // earlier read.
  BOOLEAN Locked = FALSE;
  const BOOLEAN Read = SMI_ReadRom(Address, Size, Flash, &Locked);
  // Data is compared only after a successful read, and the buffer is freed before the result is
  // examined.
  const BOOLEAN Equal = Read && AreBuffersEqual(Flash, Data, Size);
  FreeMemory(&Flash);
  // A failed read outranks a locked answer, and a locked answer outranks a mismatch.
  if (!Read) return CompareFail(BLOCK_UNREADABLE, u"Read ROM failed");
  if (Locked) return CompareFail(BLOCK_LOCKED, u"Locked, skip it");
  if (!Equal) return CompareFail(BLOCK_DIFFERENT, u"Data not match");
  TraceExit("CompareBlock");
  return BLOCK_EQUAL;
}

BOOLEAN SMI_WriteRom(UINT32 Address, UINT32 Size, const VOID *Data) {
  TraceEnter("SMI_WriteRom");
  // Only 0 enables verify; any other value disables it.
  BOOLEAN Verify = IniSettings.Others.DisableVerify == 0;
  if (IsCompareBeforeWriteOn()) {
    const UINT32 Compared = CompareBlock(Address, Size, Data);
    if (Compared == BLOCK_EQUAL) {
      SetBlockAction(BLOCK_ACTION_SAME);
      return WriteEnd(TRUE, u"Data mactch, skip this block");
    }
    if (Compared == BLOCK_LOCKED) {
      SetBlockAction(BLOCK_ACTION_LOCKED);
      return WriteEnd(TRUE, u"Locked, skip this block");
    }
    // A block the firmware cannot read could not be verified either: it is
    // not erased.
    if (Compared == BLOCK_UNREADABLE) return WriteEnd(FALSE, u"Read ROM failed");
  }

  // With a count of 0 the loop never runs, so nothing is written and the result is TRUE with
  // BlockAction unchanged.
  const UINT32 Attempts = GetVerifyAttemptCount();
  BOOLEAN VerifyFailed = FALSE;
  for (UINT32 Attempt = 0; Attempt < Attempts; ++Attempt) {
    const RomWriteRequest Request = {Address, Size, Data};
    RomWriteAnswer Answer = {};
    if (!Zenti_15h(&Request, &Answer)) return WriteEnd(FALSE, u"ZENTI failed");
    // A block the firmware declines counts as written and is not read back.
    if (Answer.Skipped) Verify = FALSE;
    // Each attempt sets WRITTEN, which becomes VERIFIED only when the read-back matches.
    SetBlockAction(BLOCK_ACTION_WRITTEN);
    if (!Verify) break;
    const UINT32 Compared = CompareBlock(Address, Size, Data);
    if (Compared == BLOCK_EQUAL) {
      SetBlockAction(BLOCK_ACTION_VERIFIED);
      return WriteEnd(TRUE, u"Verify OK");
    }
    if (Compared == BLOCK_LOCKED) {
      SetBlockAction(BLOCK_ACTION_LOCKED);
      return WriteEnd(TRUE, u"Locked, skip this block");
    }
    // A DIFFERENT or UNREADABLE read-back leads to another write attempt.
    VerifyFailed = TRUE;
    LogMessage(LogLevelDetail, u"Verify failed (%d)\r\n", Attempt);
  }
  // Example: three attempts that all mismatch return FALSE with the action left at WRITTEN; with
  // verify off, the loop breaks after one write and returns TRUE.
  if (VerifyFailed) return WriteEnd(FALSE, u"Verify failed");
  return WriteEnd(TRUE, NULL);
}

VOID ResetBlockWriteAtLoad() {
  BlockAction = BLOCK_ACTION_NONE;
}
