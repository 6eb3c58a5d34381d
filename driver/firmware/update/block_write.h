// One flash block through the firmware: compare before writing, write with
// the SMI retry rule, read back to verify and write again as often as the
// verify attempts allow. The outcome of the last block stays in BlockAction.
#pragma once

#include "uefi/base.h"

// What SMI_WriteRom did with the last block it handled (0: nothing kept).
enum BlockActionCode : CHAR16 {
  BLOCK_ACTION_NONE = 0,
  BLOCK_ACTION_SAME = u'S',      // the flash held the data already
  BLOCK_ACTION_LOCKED = u'L',    // in a locked region: not written, or not verifiable
  BLOCK_ACTION_WRITTEN = u'W',   // written, not verified
  BLOCK_ACTION_VERIFIED = u'V',  // written and read back equal
  // Marks of the block action log only.
  BLOCK_ACTION_NO_ACTION = u'.',  // a protected block, and the closing entry
  BLOCK_ACTION_DEFERRED = u'X',   // held back for the BVDT pass
};

VOID SetBlockAction(CHAR16 Code);
// The kept code, which is cleared.
CHAR16 TakeBlockAction();

enum BlockCompareResult : UINT32 {
  BLOCK_EQUAL = 0,
  BLOCK_DIFFERENT = 1,
  BLOCK_LOCKED = 2,      // the read of this block met the locked ME region
  BLOCK_UNREADABLE = 3,  // the read failed through every retry
};

// Reads the block and compares it with Data.
UINT32 CompareBlock(UINT32 Address, UINT32 Size, const VOID *Data);

// Writes Data to the flash at Address, by the compare and verify settings.
// FALSE when the firmware refused the write or no attempt read back equal.
BOOLEAN SMI_WriteRom(UINT32 Address, UINT32 Size, const VOID *Data);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetBlockWriteAtLoad();
