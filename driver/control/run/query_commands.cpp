/*
 * Runs at most one informational command in a run. DoQueryCommand walks a fixed table in order,
 * and the first command whose flag is set shows the banner, runs its action and returns TRUE.
 * FALSE means no query flag was set.
 */
#include "control/run/query_commands.h"

#include "control/output/banner.h"
#include "control/command_line/command_table.h"
#include "control/command_line/option_values.h"
#include "control/options/fd_extraction.h"
#include "base/log.h"
#include "control/run/rom_save.h"
#include "control/output/usage_text.h"
#include "firmware/images/bvdt_region_map.h"
#include "firmware/components/customize_data.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/components/external_ec_version.h"
#include "firmware/layout/rom_map.h"
#include "firmware/platform/whole_rom_map.h"

struct QueryCommand {
  UINT8 Id;
  // The argument for ShowUtilityBanner. Only the help entry sets it to 1.
  UINT8 BannerWithMinor;
  // Gets the run's file name, which only the BVDT query and the ROM save use.
  VOID (*Run)(CHAR16 *FileName);
};

// In the order they are tried: with several given, only the first runs.
static constexpr QueryCommand QueryCommands[] = {
    {CMD_HELP, 1, [](CHAR16 *) { ShowUtilityUsage(); }},
    {CMD_QUERY_EXTERNAL, 0,
     [](CHAR16 *) {
       // The external map is printed only when the region-map call succeeds. A failure prints
       // nothing, and DoQueryCommand still returns TRUE.
       if (SMI_GetExternalRegionMap(NULL, 0)) ShowExternalRegionMap(NULL, 0);
     }},
    {CMD_QUERY_PRIVATE, 0, [](CHAR16 *) { ShowPrivateRegionMap(NULL, 0); }},
    {CMD_QUERY_PROTECT, 0, [](CHAR16 *) { ShowProtectionRegionMap(NULL, 0); }},
    {CMD_QUERY_BVDT, 0, [](CHAR16 *FileName) { ShowBvdtRegionMapOfFile(FileName); }},
    {CMD_QUERY_WHOLE, 0, [](CHAR16 *) { ShowWholeRomMap(); }},
    {CMD_EC_VERSION, 0, [](CHAR16 *) { QueryExternalEcVersion(GetExternalEcFileName()); }},
    {CMD_SAVE_ROM, 0, [](CHAR16 *FileName) { SaveRomToFile(FileName); }},
    {CMD_EXTRACT_FD, 0, [](CHAR16 *) { ExtractFdFromPackage(); }},
    {CMD_EDT, 0, [](CHAR16 *) { FuncCommand_edt(); }},
};

BOOLEAN DoQueryCommand(CHAR16 *FileName) {
  TraceEnter("DoQueryCommand");
  for (const QueryCommand &Query : QueryCommands) {
    if (!IsCommandFlagSet(Query.Id)) continue;
    ShowUtilityBanner(Query.BannerWithMinor);
    // The action returns nothing, so TRUE from DoQueryCommand means only that a query was chosen,
    // not that it succeeded.
    Query.Run(FileName);
    TraceExit("DoQueryCommand");
    return TRUE;
  }
  TraceExit("DoQueryCommand", u"No query command");
  return FALSE;
}
