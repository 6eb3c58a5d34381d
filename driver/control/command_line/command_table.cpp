#include "control/command_line/command_table.h"

CommandEntry CommandTable[COMMAND_TABLE_ROWS + 1] = {
    {CMD_HELP, 0, 1, u"-h"},
    {CMD_SAVE_ROM, 0, 1, u"-g"},
    {CMD_EXTRACT_FD, 0, 1, u"-extrfd"},
    {CMD_QUERY_PROTECT, 0, 1, u"-pq"},
    {CMD_QUERY_PRIVATE, 0, 1, u"-priv"},
    {CMD_QUERY_EXTERNAL, 0, 1, u"-pr"},
    {CMD_QUERY_BVDT, 0, 1, u"-pi"},
    {CMD_QUERY_WHOLE, 0, 1, u"-pw"},
    {CMD_EC_VERSION, 0, 1, u"-ecver:"},
    {CMD_CONFIRM, 0, 1, u"-u"},
    {CMD_DISABLE_ID, 0, 1, u"-di"},
    {CMD_NO_AC_CHECK, 0, 1, u"-ac"},
    {CMD_BATTERY_CHECK, 0, 1, u"-ab"},
    {CMD_SKIP_MODEL_CHECK, 0, 1, u"-mc"},
    {CMD_MFG, 0, 1, u"-mfg"},
    {CMD_SKIP_SBP, 0, 1, u"-skipsbp"},
    {CMD_SMI_RETRY, 0, 1, u"-rt:"},
    {CMD_DISABLE_COMPARE, 0, 0, u"-dc"},
    {CMD_VERIFY_RETRY, 0, 1, u"-vrt:"},
    {CMD_REBOOT, 0, 1, u"-r"},
    {CMD_SHUTDOWN, 0, 1, u"-s"},
    {CMD_NO_REBOOT, 0, 1, u"-n"},
    {CMD_REGION_DESC, 0, 0, u"-desc"},
    {CMD_REGION_GBE, 0, 0, u"-gbe"},
    {CMD_REGION_ME, 0, 0, u"-me"},
    {CMD_REGION_BIOS, 0, 0, u"-bios"},
    {CMD_REGION_PDR, 0, 0, u"-pdr"},
    {CMD_REGION_EC, 0, 0, u"-ec"},
    {CMD_UPDATE_FACTORY, 0, 0, u"-ufc"},
    {CMD_UPDATE_NVS, 0, 0, u"-unvs"},
    {CMD_EC_ONLY_BIOS, 0, 1, u"-eob"},
    {CMD_EC_WITH_BIOS, 0, 1, u"-ecb"},
    {CMD_EC_BIOS_PERCENT, 0, 1, u"-ecbp"},
    {CMD_EC_CRISIS, 0, 1, u"-ec_crisis"},
    {CMD_FORCE_ALL, 0, 1, u"-all"},
    {CMD_FORCE_ALP, 0, 0, u"-alp"},
    {CMD_FORCE_TYPE, 0, 1, u"-ft:"},
    {CMD_FORCE_PEI, 0, 0, u"-b"},
    {CMD_FORCE_DXE, 0, 0, u"-fd"},
    {CMD_FORCE_EC, 0, 0, u"-fe"},
    {CMD_FORCE_LOGO, 0, 0, u"-fl"},
    {CMD_FORCE_MICROCODE, 0, 0, u"-fm"},
    {CMD_FORCE_OEM_NVS, 0, 0, u"-fn"},
    {CMD_FORCE_PASSWORD, 0, 0, u"-fp"},
    {CMD_FORCE_VARIABLE, 0, 0, u"-fv"},
    {CMD_EDT, 0, 1, u"-edt"},
    {CMD_NATIVE_ME, 0, 1, u"-nativeme:"},
    {CMD_EXTERNAL_EC, 0, 1, u"-extec:"},
    {CMD_EC, 0, 1, u"-ec"},
    {CMD_EC_PERCENT, 0, 1, u"-ecp"},
    {CMD_FORCE_TYPE_OVERRIDE, 0, 1, u"-forcetype"},
    {CMD_FORCE_IT, 0, 1, u"-forceit"},
    {CMD_NO_PAUSE, 0, 1, u"-nopause"},
    {CMD_END, 0, 0, u""},
};

static CommandEntry *FindCommandEntry(UINT8 Id) {
  for (CommandEntry *Entry = CommandTable; Entry->Id != CMD_END; ++Entry)
    if (Entry->Id == Id) return Entry;
  return NULL;
}

VOID SetCommandFlag(UINT8 Id, UINT8 Value) {
  CommandEntry *Entry = FindCommandEntry(Id);
  if (Entry != NULL) Entry->Given = Value;
}

UINT8 IsCommandFlagSet(UINT8 Id) {
  const CommandEntry *Entry = FindCommandEntry(Id);
  return Entry != NULL ? Entry->Given : 0;
}
