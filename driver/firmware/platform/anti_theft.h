// The Intel Anti-Theft state (ZENTI 1Ch), which may forbid the flash.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
struct AntiTheftStatus {
  UINT8 Status;        // AL
  UINT8 Present;       // CL bit 7
  UINT8 Enrolled;      // bit 0
  UINT8 Stolen;        // bit 1 clear
  UINT8 TimerEnough;   // bit 2
  UINT8 FlashAllowed;  // bit 6
};
static_assert(sizeof(AntiTheftStatus) == 6);
#pragma pack(pop)

BOOLEAN Zenti_1Ch(AntiTheftStatus *Status);
// TRUE when no enrolled anti-theft client forbids the flash.
BOOLEAN FuncCheckATpStatus();
// Asked once per driver life.
BOOLEAN SMI_CheckATpStatus();
BOOLEAN IsATpPresent();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetAntiTheftAtLoad();
