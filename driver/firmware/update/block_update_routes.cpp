/*
 * Turns an input image into a whole-ROM layout in the update buffer and writes it with the block
 * pass, in shell mode (FuncUpdate_via15h) or capsule mode (EfiUpdate_via15h). Each route allocates
 * the buffer and reads the descriptor region map when needed. It then lays the image out whole or
 * by region and runs region movement when either movement setting is 1. Finally WriteAndReport
 * runs UpdateProcEntire and reports the outcome through the OEM/ODM end call. The shell route also
 * loads the BVDT map and checks the image and OEM ME, while the capsule route sends the OEM/ODM
 * begin call itself and probes the ME region for a read lock. Every failing step returns through
 * ZentiFail with its reason.
 */
#include "firmware/update/block_update_routes.h"

#include "control/config/ini_settings.h"
#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/options/region_options.h"
#include "control/checks/platform_check.h"
#include "base/timing.h"
#include "firmware/images/bvdt_region_map.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/layout/flash_part.h"
#include "firmware/platform/hook_points.h"
#include "firmware/components/me_update.h"
#include "firmware/platform/oem_odm_call.h"
#include "firmware/update/region_movement.h"
#include "firmware/update/rom_read.h"
#include "firmware/update/size_routes.h"
#include "firmware/update/update_buffer.h"
#include "firmware/update/update_pass.h"
#include "firmware/transport/zenti_transport.h"

namespace {

UINT8 *AllocateRouteBuffer() {
  UINT8 *Buffer = AllocateUpdateBuffer();
  // The message carries the ROM size in hex.
  if (Buffer == NULL) PrintScreenMessage(u"Error: Allocate memory for updating failed. (0x%X)\r\n", GetRomSize());
  return Buffer;
}

BOOLEAN IsMovementOn() {
  return IniSettings.Others.EnablePrivateRegionMovement == 1 || IniSettings.Others.EnableProtectionRegionMovement == 1;
}

// A whole-ROM image without a region selection needs no descriptor map.
BOOLEAN ReadRegionMapIfNeeded(const UINT8 *Image, UINT32 Size) {
  // Example: with region setting 0 and an image at least the ROM's size, no map is read; a shorter
  // image or any region bit reads it.
  if (GetRegionSetting() == 0 && Size >= GetRomSize()) return TRUE;
  return SMI_GetExternalRegionMap(Image, Size);
}

// The image laid out in the UpdateBuffer; the reason of a failure, or NULL.
const CHAR16 *LayOutImage(UINT8 *Buffer, const UINT8 *Image, UINT32 Size) {
  // An image at least as large as the ROM takes the entire layout; anything shorter is laid out as
  // a region image.
  if (Size >= GetRomSize()) return FuncSize_entire(Buffer, Image, Size) ? NULL : u"FuncSize_entire failed";
  return FuncSize_region(Buffer, Image, Size) ? NULL : u"FuncSize_region failed";
}

// The firmware's answer to the pass's last hook point.
BOOLEAN HookPointReportedError() {
  if (!ShowHookPointError()) return FALSE;
  LogMessage(LogLevelDetail, u"Hook point return error status\r\n");
  return TRUE;
}

// The pass over the UpdateBuffer and its report to the firmware; the
// capsule run waits before it goes on.
BOOLEAN WriteAndReport(const CHAR8 *Name, const UINT8 *Buffer, UINT32 WaitAfterReport) {
  // A hook point error turns a successful pass into a failure, so the firmware is told FAILURE
  // even when every block was written.
  UINT8 Outcome = UpdateProcEntire(Buffer) ? OEM_ODM_STATUS_SUCCESS : OEM_ODM_STATUS_FAILURE;
  if (HookPointReportedError()) Outcome = OEM_ODM_STATUS_FAILURE;
  // The end call goes out before the wait and before the failure return, so the firmware hears the
  // outcome on both paths.
  SMI_OemOdmCustom2(OEM_ODM_ACTION_END, Outcome);
  // 0 from the shell route (no wait), 2000 ms from the capsule route.
  if (WaitAfterReport != 0) DelayMilliseconds(WaitAfterReport);
  if (Outcome != OEM_ODM_STATUS_SUCCESS) return ZentiFail(Name, u"Update failed");
  // The completion status is set only on success.
  SetStatus_16h(COMPLETE_NOT_GIVEN, COMPLETE_STATUS_FLASH_ENTIRE);
  TraceExit(Name);
  return TRUE;
}

// Capsule mode, whole image with the ME region selected: a locked ME region
// stays protected and the other regions are written.
VOID KeepLockedMeRegion(UINT32 Size) {
  ExternalRegionSlot Me = {};
  // Only when the ME bit is selected and the image is exactly the ROM's size.
  if ((GetRegionSetting() & REGION_BIT_ME) == 0 || Size != GetRomSize()) return;
  if (!GetExternalRegionByType(EXT_REGION_ME, &Me)) return;
  const UINT32 Address = GetRomBaseAddress() + Me.Offset;
  LogMessage(LogLevelDetail, u" Verify status (ME) 0x%X\r\n", Address);
  // One block is read at the start of the ME region between the before- and after-read hook
  // points, and IsRomReadLocked is checked right after that read.
  SMI_ApHookPoint(HOOK_BEFORE_READ_ROM);
  SMI_ReadRom(Address, GetRomBlockSize(), NULL);
  if (IsRomReadLocked()) {
    SetMeRegionLocked();
    PrintScreenMessage(
        u"\r                           *** Warning ***\n\r                           ME locked, skip update ME region\n");
    DelayMilliseconds(100);
  }
  // Runs whether or not the region turned out locked.
  SMI_ApHookPoint(HOOK_AFTER_READ_ROM);
}

}  // namespace

BOOLEAN FuncUpdate_via15h(const UINT8 *Image, UINT32 Size) {
  static constexpr CHAR8 Name[] = "FuncUpdate_via15h";
  TraceEnter(Name);
  UINT8 *Buffer = AllocateRouteBuffer();
  if (Buffer == NULL) return ZentiFail(Name, u"Allocate memory failed");
  LogMessage(LogLevelKey, u" Image Size 0x%X\r\n", Size);
  if (!ReadRegionMapIfNeeded(Image, Size)) return ZentiFail(Name, u"Get Intel region map failed");
  // The BVDT map is needed when UseBvdtRomMap is 1 or movement is on; a failure prints and pauses
  // before returning.
  if ((IniSettings.ForceFlash.UseBvdtRomMap == 1 || IsMovementOn()) && !LoadBvdtRegionMap(Image, Size)) {
    PrintScreenMessage(u"Error: Get BVDT ROM map failed\r\n");
    PauseWithHookPoint();
    return ZentiFail(Name, u"Get BVDT ROM map filed");
  }
  if (const CHAR16 *Reason = LayOutImage(Buffer, Image, Size)) return ZentiFail(Name, Reason);
  // The check covers the whole ROM size because the buffer now holds a whole-ROM layout.
  if (!VerifyImageIfModelCheckOff(Buffer, GetRomSize())) return ZentiFail(Name, u"Skip model check failed");
  if (!UpdateOemMe()) return ZentiFail(Name, u"Update OEM ME failed");
  if (IsMovementOn() && !DoRegionMovement()) return ZentiFail(Name, u"Region movement failed");
  return WriteAndReport(Name, Buffer, 0);
}

BOOLEAN EfiUpdate_via15h(const UINT8 *Image, UINT32 Size) {
  static constexpr CHAR8 Name[] = "EfiUpdate_via15h";
  TraceEnter(Name);
  UINT8 *Buffer = AllocateRouteBuffer();
  if (Buffer == NULL) return ZentiFail(Name, u"Allocate memory failed");
  // Sent before every other step; WriteAndReport closes it with the end call.
  if (!SMI_OemOdmCustom2(OEM_ODM_ACTION_BEGIN, OEM_ODM_STATUS_NONE))
    return ZentiFail(Name, u"Call OEM ODM customize before flash failed");
  LogMessage(LogLevelKey, u" Image Size 0x%X\r\n", Size);
  if (!ReadRegionMapIfNeeded(Image, Size)) return ZentiFail(Name, u"Get Intel region map failed");
  // Runs after the map read because it looks the ME region up in that map.
  KeepLockedMeRegion(Size);
  if (const CHAR16 *Reason = LayOutImage(Buffer, Image, Size)) return ZentiFail(Name, Reason);
  if (IsMovementOn() && !DoRegionMovement()) return ZentiFail(Name, u"Region movement failed");
  return WriteAndReport(Name, Buffer, 2000);
}
