// Set-up and tear-down of a flash run: the run's memory, the firmware
// channel and what a run asks the firmware first, and the end of the tool
// that the firmware is told about.
#pragma once

#include "uefi/base.h"

// The work buffer a run holds from Initialize to FreeResource.
inline constexpr UINT32 RUN_WORK_BUFFER_SIZE = 0x2000000;

// Reserves the run's memory and opens the ZENTI channel, then asks the
// firmware in a fixed order (10h, hook point "AP Launch", 11h, 1Eh, the
// secure-boot guard, 1Ch). FALSE after printing the failure.
BOOLEAN Initialize();
// The ROM map (12h) and the flash part (13h) the block table is built from.
// FALSE after printing the failure.
BOOLEAN CallingNecessarySmi();
// Releases what a run holds; safe to call any number of times.
VOID FreeResource();
// By-name export, called last by the front end: hook point "AP Terminate"
// and the flash-complete request with the completion the run left.
VOID EFIAPI EndProgram();
// The optional key pause at the end of a successful run ([FlashComplete]
// Pause).
VOID PauseIfRequested();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetRunSetupAtLoad();
