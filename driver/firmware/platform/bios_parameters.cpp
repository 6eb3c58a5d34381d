#include "firmware/platform/bios_parameters.h"

#include "control/helpers/string_helpers.h"
#include "uefi/strings.h"

namespace {
UINT8 BiosParameterList[BIOS_PARAMETER_LIST_SIZE];
}

BOOLEAN AddBiosParameter(const CHAR8 *Word) {
  if (Word == nullptr) return FALSE;
  const UINTN Used = AsciiStrnLenS((const CHAR8 *)BiosParameterList, BIOS_PARAMETER_LIST_SIZE);
  const UINTN Length = AsciiStrnLenS(Word, BIOS_PARAMETER_LIST_SIZE);
  // The word, its '#' and the FFh that finishes the list must fit.
  if (Used + Length + 2 > BIOS_PARAMETER_LIST_SIZE) return FALSE;
  for (UINTN i = 0; i < Length; ++i) {
    const CHAR8 C = Word[i];
    BiosParameterList[Used + i] = (UINT8)((C >= 'a' && C <= 'z') ? C - 'a' + 'A' : C);
  }
  BiosParameterList[Used + Length] = '#';
  return TRUE;
}

const UINT8 *GetBiosParameterList() { return BiosParameterList; }
