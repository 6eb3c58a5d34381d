/*
 * Brings a flash run up and takes it down. Initialize reserves the work buffer, then RunSetupSteps
 * walks InitializeSteps in table order. CallingNecessarySmi walks NecessarySmiSteps the same way.
 * The first step that returns FALSE stops its walk: FreeResource runs first when FreeFirst is set,
 * then the step's text is printed if it has one, and its reason is traced. FreeResource releases
 * the work buffer and the EC data buffer.
 */
#include "control/run/run_setup.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/platform/anti_theft.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/components/ec_data_buffer.h"
#include "firmware/layout/flash_part.h"
#include "firmware/platform/hook_points.h"
#include "firmware/images/image_slot_signatures.h"
#include "firmware/platform/platform_info.h"
#include "firmware/platform/platform_status.h"
#include "firmware/layout/rom_map.h"
#include "firmware/platform/secure_boot_guard.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/smi_discovery.h"
#include "firmware/platform/whole_rom_map.h"
#include "firmware/platform/zenti_variables.h"

// Nothing reads or writes it: the run only has to obtain it.
static VOID *WorkBuffer = NULL;

// The %s is filled from the failing step's Function field.
static constexpr const CHAR16 *kZentiFailedText = u"\r\nError: Initialize\r\nZENTI %s failed.\r\n";

// One step of the set-up that can end the run. Text (with Function for its
// %s) goes to the console; NULL leaves the report to the step itself.
struct SetupStep {
  // FALSE ends the run; the steps after it in the table do not run.
  BOOLEAN (*Run)();
  // Whether the run's resources are released before the report. The rows with FALSE here wrap
  // calls that always return TRUE.
  BOOLEAN FreeFirst;
  const CHAR16 *Text;
  const CHAR16 *Function;
  const CHAR16 *Reason;
};

// Wrappers that always return TRUE let the table hold calls whose outcome does not stop the run.
static BOOLEAN SendApLaunch() {
  SMI_ApHookPoint(HOOK_AP_LAUNCH);
  return TRUE;
}

static BOOLEAN ReadPlatformInfo() {
  // Only the call's success is used; the filled Info is dropped.
  PlatformInfo Info;
  return SMI_GetPlatformInfo(&Info);
}

// A failed read leaves the map empty; the secure-boot guard judges that.
static BOOLEAN ReadWholeRomMap() {
  SMI_GetWholeRomMap(NULL, NULL);
  return TRUE;
}

// A platform without secure boot support passes without the NV storage check.
static BOOLEAN CheckSecureBootGuard() { return !IsSecureBootSupport() || CheckSecureBootNvStorage(); }

static BOOLEAN SetSlotSignatures() {
  SetImageSlotSignatures();
  return TRUE;
}

// Table order is call order: the SMI buffers and the SMI port come before any ZENTI request.
static constexpr SetupStep InitializeSteps[] = {
    {&AllocateSmiBuffers, TRUE, u"Error: Allocate physical memory for ZENTI failed!\r\n", NULL,
     u"Allocate physical memory for ZENTI failed"},
    {&InitialSmi, TRUE, u"\r\nError: Initialize\nFind SMI port failed.\r\n", NULL, u"Initial SMI failed"},
    {&SMI_IsSupport, TRUE, kZentiFailedText, u"10h", u"Check ZENTI support failed"},
    {&HasFlashPermission, TRUE, u"\r\nError: Current platform does not support this flash tool!\r\n", NULL,
     u"Platform NOT support ZENTI"},
    {&SendApLaunch, FALSE, NULL, NULL, NULL},
    {&ReadPlatformInfo, TRUE, kZentiFailedText, u"11h", u"Get platform information failed"},
    {&ReadWholeRomMap, FALSE, NULL, NULL, NULL},
    {&CheckSecureBootGuard, TRUE, NULL, NULL, u"Secure Boot Protection check failed"},
    {&SMI_CheckATpStatus, TRUE, kZentiFailedText, u"1Ch", u"Get ATp information failed"},
    {&SetSlotSignatures, FALSE, NULL, NULL, NULL},
};

static constexpr SetupStep NecessarySmiSteps[] = {
    {&SMI_GetPlatformRomMap, TRUE, kZentiFailedText, u"12h", u"Get platform ROM map failed"},
    {&SMI_GetFlashPartInfo, TRUE, kZentiFailedText, u"13h", u"Get flash part information failed"},
};

// Count is taken from the array's size, so each table is walked whole without a terminator row.
template <UINT32 Count>
static BOOLEAN RunSetupSteps(const CHAR8 *Name, const SetupStep (&Steps)[Count]) {
  for (const SetupStep &Step : Steps) {
    if (Step.Run()) continue;
    if (Step.FreeFirst) FreeResource();
    if (Step.Text != NULL) PrintScreenMessage(Step.Text, Step.Function);
    TraceExit(Name, Step.Reason);
    return FALSE;
  }
  TraceExit(Name);
  return TRUE;
}

BOOLEAN Initialize() {
  TraceEnter("Initialize");
  // The buffer is kept across runs of one driver load, so a later Initialize reuses it unless
  // FreeResource ran.
  if (WorkBuffer == NULL) {
    WorkBuffer = AllocateZeroMemory(RUN_WORK_BUFFER_SIZE);
    if (WorkBuffer == NULL) {
      // RUN_WORK_BUFFER_SIZE >> 20 turns 0x2000000 bytes into 32 for the MB in the message.
      PrintScreenMessage(u"\r\nError: Initialize\nAllocate memory failed. (%dMB)\r\n", RUN_WORK_BUFFER_SIZE >> 20);
      TraceExit("Initialize", u"allocate memory failed");
      return FALSE;
    }
  }
  return RunSetupSteps("Initialize", InitializeSteps);
}

BOOLEAN CallingNecessarySmi() {
  TraceEnter("CallingNecessarySmi");
  return RunSetupSteps("CallingNecessarySmi", NecessarySmiSteps);
}

VOID FreeResource() {
  FreeMemory(&WorkBuffer);
  FreeEcDataBuffer();
}

VOID ResetRunSetupAtLoad() {
  // Only forgets the pointer and does not free it.
  WorkBuffer = NULL;
}
