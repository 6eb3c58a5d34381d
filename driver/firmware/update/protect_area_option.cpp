#include "firmware/update/protect_area_option.h"

namespace {

UINT8 ProtectAreaTypeOption = 0xFF;
UINT8 PbiCommandGiven = 0;

}  // namespace

VOID SetPbiCommand(UINT8 Given, UINT8 RegionType) {
  PbiCommandGiven = Given;
  ProtectAreaTypeOption = RegionType;
}

UINT8 IsPbiCommand() { return PbiCommandGiven; }

UINT8 GetProtectAreaTypeOption() { return ProtectAreaTypeOption; }
