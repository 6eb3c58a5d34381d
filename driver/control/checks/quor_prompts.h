// The prompts of the version check on a Quor platform: the firmware's veto
// of an older BIOS, and the confirmation of the replacement.
#pragma once

#include "uefi/base.h"

// Waits for one key: TRUE when it is Letter (upper case) or its lower case.
BOOLEAN WaitForKeyChar(CHAR16 Letter);
// The firmware refused the image's version: says so and waits for a key.
VOID ShowFirmwareVersionVeto();
// Asks for 'Y' to replace the board's BIOS by the image's; TRUE at once
// with -nopause.
BOOLEAN ConfirmVersionOemQ(UINT8 Result);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetQuorPromptsAtLoad();
