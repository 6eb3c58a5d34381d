/*
 * Maps region type codes to display names through one group-1 table closed by a
 * CODE_TEXT_END_GROUP row. A per-type flag array is set by SetSkipRegionType and cleared whole by
 * ResetRomRegionTypesAtLoad.
 */
#include "firmware/layout/rom_region_types.h"

#include "base/log.h"
#include "firmware/transport/zenti_status.h"
#include "base/memory_helpers.h"

namespace {

constexpr CodeTextEntry RomRegionTypeNames[] = {
    {1, 0x00, u"PEI"},           {1, 0x01, u"CPU Microcode"},        {1, 0x02, u"Variable"},
    {1, 0x03, u"DXE"},           {1, 0x04, u"EC"},                   {1, 0x05, u"LOGO"},
    {1, 0x06, u"NV Storage"},    {1, 0x07, u"FTW Backup"},           {1, 0x08, u"FTW State"},
    {1, 0x09, u"SMBIOS Log"},    {1, 0x0A, u"OEM Data"},             {1, 0x0B, u"GPNV"},
    {1, 0x0C, u"DMI FRU"},       {1, 0x0D, u"PAL-B"},                {1, 0x0E, u"MCA Log"},
    {1, 0x0F, u"Password"},      {1, 0x10, u"OEM NVS"},              {1, 0x11, u"Reserved"},
    {1, 0x12, u"Reserved"},      {1, 0x13, u"Reserved"},             {1, 0x14, u"Reserved"},
    {1, 0x15, u"Unused"},        {1, 0x16, u"Factory Copy"},         {1, 0x17, u"AMD PSP Data"},
    {1, 0x18, u"AMD Boot Block"}, {1, 0x19, u"AMD PSP Updatable"},   {1, 0x1A, u"AMD BIOS Dir Level 1"},
    {1, 0x1B, u"AMD BIOS Dir Level 2"}, {1, 0x1C, u"AMD PSP Dir"},   {1, 0xFE, u"Private Region"},
    {CODE_TEXT_END_GROUP, 0, nullptr},
};

}  // namespace

// The array is indexed directly by the UINT8 type, so its 256 entries cover every code with no
// range check.
UINT8 SkipRegionTypes[256] = {};

const CHAR16 *GetRomRegionTypeName(UINT8 Type) { return GetCodeDescription(RomRegionTypeNames, 1, Type); }

VOID SetSkipRegionType(UINT8 Type) {
  // Setting a type again leaves it at 1, and nothing here clears a single entry.
  SkipRegionTypes[Type] = 1;
  LogMessage(LogLevelDetail, u"Command -ft %02X %s\r\n", (UINT32)Type, GetRomRegionTypeName(Type));
}

VOID ResetRomRegionTypesAtLoad() {
  ZeroVariable(SkipRegionTypes);
}
