/*
 * Holds the "-pbi:" state in two file-level variables, 0 and FFh at load, changed only by
 * SetPbiCommand and ResetProtectAreaOptionAtLoad.
 */
#include "firmware/update/protect_area_option.h"

namespace {

constexpr UINT8 kProtectAreaTypeAtLoad = 0xFF;
UINT8 ProtectAreaTypeOption = kProtectAreaTypeAtLoad;
UINT8 PbiCommandGiven = 0;

}  // namespace

VOID SetPbiCommand(UINT8 Given, UINT8 RegionType) {
  PbiCommandGiven = Given;
  ProtectAreaTypeOption = RegionType;
}

UINT8 IsPbiCommand() { return PbiCommandGiven; }

UINT8 GetProtectAreaTypeOption() { return ProtectAreaTypeOption; }

VOID ResetProtectAreaOptionAtLoad() {
  ProtectAreaTypeOption = kProtectAreaTypeAtLoad;
  PbiCommandGiven = 0;
}
