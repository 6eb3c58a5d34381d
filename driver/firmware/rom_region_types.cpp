/*
 * Maps ROM region type codes to display names, and records which types the command line asked to
 * skip, one flag per possible code.
 */
#include "firmware/rom_region_types.h"

#include "control/log.h"

struct RegionTypeName {
  UINT8 Code;
  const CHAR16 *Name;
};

static constexpr RegionTypeName RomRegionTypeNames[] = {
    {0x00, u"PEI"},          {0x01, u"CPU Microcode"},
    {0x02, u"Variable"},     {0x03, u"DXE"},
    {0x04, u"EC"},           {0x05, u"LOGO"},
    {0x06, u"NV Storage"},   {0x07, u"FTW Backup"},
    {0x08, u"FTW State"},    {0x09, u"SMBIOS Log"},
    {0x0A, u"OEM Data"},     {0x0B, u"GPNV"},
    {0x0C, u"DMI FRU"},      {0x0D, u"PAL-B"},
    {0x0E, u"MCA Log"},      {0x0F, u"Password"},
    {0x10, u"OEM NVS"},      {0x11, u"Reserved"},
    {0x12, u"Reserved"},     {0x13, u"Reserved"},
    {0x14, u"Reserved"},     {0x15, u"Unused"},
    {0x16, u"Factory Copy"}, {0x17, u"AMD PSP Data"},
    {0x18, u"AMD Boot Block"}, {0x19, u"AMD PSP Updatable"},
    {0x1A, u"AMD BIOS Dir Level 1"}, {0x1B, u"AMD BIOS Dir Level 2"},
    {0x1C, u"AMD PSP Dir"},  {0xFE, u"Private Region"},
};

// One flag per UINT8 value, so any type can index it without a bound check.
UINT8 SkipRegionTypes[256] = {};

const CHAR16 *GetRomRegionTypeName(UINT8 Type) {
  for (const RegionTypeName &Row : RomRegionTypeNames)
    if (Row.Code == Type) return Row.Name;
  // A code without a row gives an empty name, which leaves the map's description column blank.
  return u"";
}

VOID SetSkipRegionType(UINT8 Type) {
  // Each call only sets a flag, so repeating a type changes nothing but the log.
  SkipRegionTypes[Type] = 1;
  LogMessage(4, u"Command -ft %02X %s\r\n", Type, GetRomRegionTypeName(Type));
}
