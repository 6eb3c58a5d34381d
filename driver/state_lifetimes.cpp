// The driver's module state by lifetime: each module keeps its variables and
// a small reset of its own; these put every module back at the start of a
// driver load or of a run.
#include "state_lifetimes.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/run_mode.h"
#include "base/timing.h"
#include "base/tokenizers.h"
#include "control/checks/image_platform_info.h"
#include "control/checks/model_check.h"
#include "control/checks/platform_check.h"
#include "control/checks/quor_prompts.h"
#include "control/checks/version_check.h"
#include "control/checks/version_compare.h"
#include "control/command_line/command_table.h"
#include "control/command_line/consumed_arguments.h"
#include "control/command_line/option_values.h"
#include "control/config/ini_text_state.h"
#include "control/config/multi_fd.h"
#include "control/config/override_variables.h"
#include "control/config/platform_ini.h"
#include "control/config/settings_sections.h"
#include "control/files/command_line.h"
#include "control/files/current_directory.h"
#include "control/files/shell_execute.h"
#include "control/files/volume.h"
#include "control/options/address_range_option.h"
#include "control/options/fd_extraction.h"
#include "control/options/log_options.h"
#include "control/options/region_options.h"
#include "control/options/retry_options.h"
#include "control/output/capsule_progress.h"
#include "control/run/run_setup.h"
#include "control/run/run_start.h"
#include "control/run/update_body.h"
#include "firmware/components/conditional_data.h"
#include "firmware/components/customize_data.h"
#include "firmware/components/ec_data_buffer.h"
#include "firmware/components/ec_part_size.h"
#include "firmware/components/extra_data.h"
#include "firmware/images/bvdt_region_map.h"
#include "firmware/images/nrx_image.h"
#include "firmware/images/packages.h"
#include "firmware/images/pfat_image.h"
#include "firmware/images/secure_capsule.h"
#include "firmware/layout/block_table.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/layout/flash_part.h"
#include "firmware/layout/rom_map.h"
#include "firmware/layout/rom_region_types.h"
#include "firmware/platform/anti_theft.h"
#include "firmware/platform/bios_parameters.h"
#include "firmware/platform/common_flash_answer.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/hook_points.h"
#include "firmware/platform/platform_info.h"
#include "firmware/platform/platform_status.h"
#include "firmware/platform/whole_rom_map.h"
#include "firmware/platform/zenti_variables.h"
#include "firmware/transport/reserved_memory_query.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/smi_discovery.h"
#include "firmware/transport/zenti_channel.h"
#include "firmware/transport/zenti_attempts.h"
#include "firmware/update/block_action_log.h"
#include "firmware/update/block_write.h"
#include "firmware/update/esp_capsule_copy.h"
#include "firmware/update/oem_secure_flash.h"
#include "firmware/update/protect_area_flash.h"
#include "firmware/update/rom_read.h"
#include "firmware/update/secure_capsule_transfer.h"
#include "firmware/update/secure_flash.h"
#include "firmware/update/update_buffer.h"
#include "firmware/update/update_progress_bar.h"
#include "image_slots.h"
#include "module_state.h"

// Each module's load reset is called once, followed by the modules that only have a run reset. A
// module given new variables needs its reset called here, or its values outlive the load in the
// host build.
VOID ResetLoadState() {
  ResetConsoleAtLoad();
  ResetLogAtLoad();
  // The tracked-memory record is cleared along with everything else. This relies on the unload
  // handler calling this function only after the load's memory has been freed.
  ResetTrackedMemoryAtLoad();
  ResetRunModeAtLoad();
  ResetTimingAtLoad();
  ResetTokenizersAtLoad();
  ResetImagePlatformInfoAtLoad();
  ResetModelCheckAtLoad();
  ResetPlatformCheckAtLoad();
  ResetQuorPromptsAtLoad();
  ResetVersionCheckAtLoad();
  ResetVersionCompareAtLoad();
  ResetCommandTableAtLoad();
  ResetOptionValuesAtLoad();
  ResetIniLookupAtLoad();
  ResetIniTextAtLoad();
  ResetMultiFdAtLoad();
  ResetOverrideVariablesAtLoad();
  ResetPassToBiosTablesAtLoad();
  ResetSettingsListsAtLoad();
  // Resets the settings record that IsPaused reads the Pause flag from.
  ResetIniSettingsAtLoad();
  ResetCommandLineAtLoad();
  ResetCurrentDirectoryAtLoad();
  ResetShellExecuteAtLoad();
  ResetVolumeAtLoad();
  ResetAddressRangeOptionAtLoad();
  ResetFdExtractionAtLoad();
  ResetFdExtractionCommandAtLoad();
  ResetLogOptionsAtLoad();
  ResetRegionOptionsAtLoad();
  ResetRetryOptionsAtLoad();
  ResetCapsuleProgressAtLoad();
  ResetRunSetupAtLoad();
  ResetUpdateBodyAtLoad();
  ResetConditionalDataAtLoad();
  ResetEdtCommandsAtLoad();
  ResetEcDataBufferAtLoad();
  ResetEcPartSizeAtLoad();
  ResetExtraDataReportsAtLoad();
  ResetBvdtRegionMapAtLoad();
  ResetFrontEndFileAtLoad();
  ResetNrxImageAtLoad();
  ResetPackagesAtLoad();
  ResetPfatImageAtLoad();
  ResetSecureCapsuleAtLoad();
  ResetBlockTableAtLoad();
  ResetExternalRegionsAtLoad();
  ResetFlashPartAtLoad();
  ResetRomMapAtLoad();
  ResetRomRegionTypesAtLoad();
  ResetAntiTheftAtLoad();
  ResetCommonFlashAnswerAtLoad();
  ResetFlashCompleteAtLoad();
  ResetHookPointsAtLoad();
  ResetPlatformInfoAtLoad();
  ResetPlatformStatusAtLoad();
  ResetVendorIdentityAtLoad();
  ResetWholeRomMapAtLoad();
  ResetZentiVariablesAtLoad();
  ResetReservedMemoryQueryAtLoad();
  ResetSmiBuffersAtLoad();
  ResetSmiDiscoveryAtLoad();
  ResetZentiChannelAtLoad();
  ResetZentiAttemptsAtLoad();
  ResetBlockActionLogAtLoad();
  ResetBlockWriteAtLoad();
  ResetEspVolumeSearchAtLoad();
  ResetOemSecureFlashAtLoad();
  ResetProtectAreaOptionAtLoad();
  ResetRomReadAtLoad();
  ResetSecureCapsuleRouteAtLoad();
  ResetSecureCapsuleTransferAtLoad();
  ResetSecureFlashAtLoad();
  ResetUpdateBufferAtLoad();
  ResetProgressBarAtLoad();
  // Nulls the slot table and restores the thirteen placeholders. Until InitialModuleVariable runs
  // again, GetImageSlot returns NULL and the Is...Packed checks must not be called.
  ResetImageSlotsAtLoad();
  // The update type goes back to UpdateTypeNone (0), so a later load reports nothing from this
  // one.
  ResetUpdateTypeAtLoad();
  // Modules whose run reset is already all of their state.
  ClearConsumedArguments();
  // The customize data list is reset here and again in ResetRunState: its run reset covers all of
  // its state, so the same call serves both lifetimes.
  ResetCustomizeDataList();
  ResetBiosParameterList();
}

// Only five calls. The image slot table, the update type, the settings record and the one-time
// firmware answers keep what the load or an earlier run left.
VOID ResetRunState() {
  // No option of an earlier run of this load counts.
  ClearOptionsOfEarlierRun();
  // The firmware is told of no setting until this run loads a text.
  ClearIniRecordBuffers();
  // The record buffers are emptied before they are closed, so nothing staged by an earlier run
  // survives the close.
  CloseIniRecordBuffers();
  ResetCustomizeDataList();
  // The flash layout (13h) and the descriptor region map (17h) are asked
  // once per run: nothing of an earlier run's answers carries over.
  StartFlashPartRun();
  StartExternalRegionRun();
}
