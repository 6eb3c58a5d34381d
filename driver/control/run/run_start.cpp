/*
 * Clears every command flag in the command table except the CMD_END row, along with the image-file
 * flag, the skip region types and the BIOS parameter list.
 */
#include "control/run/run_start.h"

#include "control/command_line/command_table.h"
#include "control/command_line/option_values.h"
#include "firmware/layout/rom_region_types.h"
#include "firmware/platform/bios_parameters.h"
#include "uefi/memory.h"

VOID ClearOptionsOfEarlierRun() {
  for (const CommandEntry &Row : CommandTable)
    if (Row.Id != CMD_END) SetCommandFlag(Row.Id, 0);
  SetImageFileGiven(0);
  ZeroMem(SkipRegionTypes, sizeof(SkipRegionTypes));
  ResetBiosParameterList();
}
