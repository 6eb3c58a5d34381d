#include "firmware/update/protect_area_flash.h"

#include "base/log.h"

static UINT8 ProtectAreaTypeOption = 0xFF;
static UINT8 PbiCommandGiven = 0;

VOID SetPbiCommand(UINT8 Given, UINT8 RegionType) {
  PbiCommandGiven = Given;
  ProtectAreaTypeOption = RegionType;
}

UINT8 IsPbiCommand() { return PbiCommandGiven; }

UINT8 GetProtectAreaTypeOption() { return ProtectAreaTypeOption; }

// The protect-area route is not in place yet: the region cannot be written.
BOOLEAN FlashProtectAreaOnly(const UINT8 *File, UINT32 Size) {
  (VOID)File;
  (VOID)Size;
  TraceEnter("FlashProtectAreaOnly");
  TraceExit("FlashProtectAreaOnly", u"Not available");
  return FALSE;
}
