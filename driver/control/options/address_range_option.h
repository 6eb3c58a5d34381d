// The address-range update "-e:Offset,Size,Address": a slice of the input
// file written to a flash address.
#pragma once

#include "uefi/base.h"

struct CommandERange {
  UINT8 Given;
  UINT32 FileOffset;
  UINT32 Size;  // 0: the rest of the file
  UINT32 FlashAddress;
};

// Parses the value after "-e:" (three hexadecimal parts, comma-separated).
// A value without two commas is only logged.
VOID ProcessCommandE(const CHAR16 *Value);
UINT8 IsCommandE();
const CommandERange *GetCommandERange();
// The size the update writes: Size, or the rest of the file when it is 0.
UINT64 GetCommandEEffectiveSize(UINT32 FileSize);
// Checks the range against the file and the ROM; prints the first failure.
BOOLEAN IsValidCommand_e(UINT32 FileSize);
// Writes the range block by block between the hook points "Before Write ROM"
// and "After Write ROM"; the run then ends as a partial flash.
BOOLEAN UpdateByCommandE(const UINT8 *File, UINT32 FileSize);
// Draws the "-e:" progress ruler up to Percent (at most 100).
VOID ShowCommandEProgress(UINT8 Percent);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetAddressRangeOptionAtLoad();
