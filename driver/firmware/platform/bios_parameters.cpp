#include "firmware/platform/bios_parameters.h"

#include "control/command_line/command_table.h"
#include "base/memory_helpers.h"
#include "base/log.h"
#include "firmware/components/ec_commands.h"
#include "image_slots.h"
#include "uefi/strings.h"

namespace {

constexpr CHAR8 kWordEnd = '#';

UINT8 BiosParameterList[BIOS_PARAMETER_LIST_SIZE];

UINTN ListTextLength() {
  return AsciiStrnLenS(reinterpret_cast<const CHAR8 *>(BiosParameterList), BIOS_PARAMETER_LIST_SIZE);
}

}  // namespace

BOOLEAN AddBiosParameter(const CHAR8 *Word) {
  if (Word == nullptr) return FALSE;
  const UINTN Used = ListTextLength();
  const UINTN Length = AsciiStrnLenS(Word, BIOS_PARAMETER_LIST_SIZE);
  // The word, its '#' and the FFh that finishes the list must fit.
  if (Used + Length + 2 > BIOS_PARAMETER_LIST_SIZE) return FALSE;
  // Upper-cased on the way in: the caller's word (often a literal) stays as it is.
  for (UINTN i = 0; i < Length; ++i) BiosParameterList[Used + i] = (UINT8)AsciiCharToUpper(Word[i]);
  BiosParameterList[Used + Length] = kWordEnd;
  return TRUE;
}

VOID FinishBiosParameterList() {
  UINTN Length = ListTextLength();
  // An empty list still sends one (empty) word: NUL, FFh.
  if (Length == 0) Length = 1;
  // AddBiosParameter keeps room for the FFh; a list filled some other way
  // loses its last byte to it rather than run past the buffer.
  if (Length >= BIOS_PARAMETER_LIST_SIZE) Length = BIOS_PARAMETER_LIST_SIZE - 1;
  BiosParameterList[Length] = BIOS_PARAMETER_LIST_END;
  for (UINTN i = 0; i < Length; ++i)
    if (BiosParameterList[i] == kWordEnd) BiosParameterList[i] = 0;
}

VOID AddDefaultBiosParameters() {
  if (IsCommandFlagSet(CMD_EC_BIOS_PERCENT) || IsCommandFlagSet(CMD_EC_WITH_BIOS) || IsEcpCommand() ||
      IsEcCommand() || IsEcImagePacked()) {
    AddBiosParameter("ECCMD");
    LogMessage(LogLevelDetail, u" Set parameter [ECCMD]\r\n");
  }
  if (IsCommandFlagSet(CMD_MFG)) AddBiosParameter("MFG");
  FinishBiosParameterList();
}

VOID ResetBiosParameterList() { ZeroBuffer(BiosParameterList, sizeof(BiosParameterList)); }

UINT8 *GetBiosParameterList() { return BiosParameterList; }

UINT32 BiosParameterListLength(const UINT8 *List) {
  for (UINT32 i = 0; i < BIOS_PARAMETER_LIST_SIZE; ++i)
    if (List[i] == BIOS_PARAMETER_LIST_END) return i + 1;
  return BIOS_PARAMETER_LIST_SIZE;
}
