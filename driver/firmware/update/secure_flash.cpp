/*
 * Keeps the secure-flash state of the driver load in one file-level struct: probe result, ESP
 * request and support, the firmware's after-flash action and the done flag. IsSecurePlatform sends
 * the size-0 probe once; SMI_SecureCapsuleFlash hands the capsule over through Zenti_48h or the
 * chunked Zenti_48hMulti and keeps the returned action; ApplyFlashSecureBiosOverride maps that
 * action to a completion action; FuncUpdate_secureFD chains the optional ESP copy, the hand-over
 * and the completion. SetSecureFlashViaEsp has to come before the probe and the hand-over for the
 * ESP flag to be sent with them.
 */
#include "firmware/update/secure_flash.h"

#include "control/config/ini_settings.h"
#include "base/console.h"
#include "base/log.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_transport.h"
#include "firmware/update/esp_capsule_copy.h"
#include "firmware/update/secure_capsule_transfer.h"

namespace {

struct SecureFlashState {
  UINT8 Action;  // the firmware's answer to the last hand-over
  UINT8 EspRequested;
  UINT8 EspSupported;  // never cleared
  UINT8 ProbeDone;
  UINT8 SecurePlatform;
  UINT8 FlashDone;  // never cleared while the driver is loaded
};
// Action 3 at load maps through the table below to COMPLETE_ACTION_RETURN_TO_OS when no hand-over
// has set it.
constexpr SecureFlashState kSecureFlashAtLoad = {3, 0, 0, 0, 0, 0};
SecureFlashState SecureFlashNow = kSecureFlashAtLoad;

// The firmware's after-flash action (index) to the flash-complete action;
// any other value reboots.
constexpr UINT8 kCompleteActionOf48h[] = {
    COMPLETE_ACTION_S3,            // 0
    COMPLETE_ACTION_REBOOT,        // 1
    COMPLETE_ACTION_SHUTDOWN,      // 2
    COMPLETE_ACTION_RETURN_TO_OS,  // 3
};

}  // namespace

BOOLEAN SMI_IsSecurePlatform() {
  static constexpr CHAR8 Name[] = "SMI_IsSecurePlatform";
  TraceEnter(Name);
  SecureFlashNow.ProbeDone = 1;  // a failed probe is not repeated
  // Capsule size 0 and no data make this the support probe; the ESP flag lets the firmware report
  // ESP support in the answer's flags.
  const SecureCapsuleRequest Request = {0, SecureFlashNow.EspRequested ? EXTEND_FLAG_ESP_METHOD : (UINT8)0, 0};
  SecureCapsuleAnswer Answer = {};
  // A probe counts as answered for any status except ZENTI_NOT_SUPPORTED, so SecurePlatform is set
  // for those too.
  if (!Zenti_48h(&Request, &Answer)) return ZentiFail(Name, kZentiFailed);
  if ((Answer.Flags & EXTEND_FLAG_ESP_METHOD) != 0) {
    SecureFlashNow.EspSupported = 1;
    LogMessage(LogLevelDetail, u" BIOS support via ESP method\r\n");
  }
  SecureFlashNow.SecurePlatform = 1;
  TraceExit(Name);
  return TRUE;
}

UINT8 IsSecurePlatform() {
  // Stays 0 when the probe failed, and a later call does not retry it.
  if (!SecureFlashNow.ProbeDone) SMI_IsSecurePlatform();
  LogMessage(LogLevelKey, SecureFlashNow.SecurePlatform ? u" Platform [Secure]\r\n" : u" Platform [Legacy]\r\n");
  return SecureFlashNow.SecurePlatform;
}

UINT8 IsSecureFlashDone() { return SecureFlashNow.FlashDone; }

VOID SetSecureFlashViaEsp(UINT8 ViaEsp) { SecureFlashNow.EspRequested = ViaEsp; }

BOOLEAN SMI_SecureCapsuleFlash(const UINT8 *Capsule, UINT32 Size) {
  static constexpr CHAR8 Name[] = "SMI_SecureCapsuleFlash";
  TraceEnter(Name);
  // EspSupported is set only by the probe, so without a probe the capsule is always sent by
  // address.
  const BOOLEAN FromEsp = SecureFlashNow.EspRequested && SecureFlashNow.EspSupported;
  // The ESP flag goes whenever ESP was requested, even if the firmware did not report support; the
  // data address is 0 only when the capsule comes from the partition.
  const SecureCapsuleRequest Request = {Size, SecureFlashNow.EspRequested ? EXTEND_FLAG_ESP_METHOD : (UINT8)0,
                                        FromEsp ? 0 : static_cast<UINT64>(reinterpret_cast<UINTN>(Capsule))};
  SecureCapsuleAnswer Answer = {};
  // Without the capsule's bytes in the request there is nothing to copy in
  // chunks: the firmware takes it from the partition.
  const BOOLEAN Chunked = IsUsingBiosReservedMemory() && !FromEsp;
  if (!(Chunked ? Zenti_48hMulti(&Request, &Answer) : Zenti_48h(&Request, &Answer)))
    return ZentiFail(Name, kZentiFailed);
  // Needed for a capsule of size 0: Zenti_48h then accepts non-success statuses as a probe would,
  // and Zenti_48hMulti returns TRUE with ZENTI_NO_ANSWER without raising an SMI.
  if (Answer.Status != ZENTI_SUCCESS) return ZentiFail(Name, kZentiNotSuccess);
  // Kept only after a successful hand-over; otherwise the earlier action, or 3 at load, stays.
  SecureFlashNow.Action = Answer.Action;
  LogMessage(LogLevelDetail, u" BIOS return action (%d)\r\n", Answer.Action);
  TraceExit(Name);
  return TRUE;
}

UINT8 MapSecureFlashAction(UINT8 FirmwareAction) {
  // Example: firmware action 2 gives COMPLETE_ACTION_SHUTDOWN; action 7 is past the four entries
  // and gives COMPLETE_ACTION_REBOOT.
  return FirmwareAction < ARRAY_SIZE(kCompleteActionOf48h) ? kCompleteActionOf48h[FirmwareAction]
                                                           : (UINT8)COMPLETE_ACTION_REBOOT;
}

UINT8 ApplyFlashSecureBiosOverride() {
  const IniFlashSecureBiosOverrideSettings &Override = IniSettings.FlashSecureBIOSOverride;
  // Only the value 1 enables the override; it replaces the stored action, so later calls map the
  // ini value too.
  if (Override.EnableFlashSecureBIOSOverride == 1) {
    LogMessage(LogLevelDetail, u"[FlashSecureBIOSOverride] enable\r\n Action 48h (%d) -> ini (%d)\r\n\r\n",
               SecureFlashNow.Action, Override.Action);
    SecureFlashNow.Action = Override.Action;
  }
  UINT8 Action = MapSecureFlashAction(SecureFlashNow.Action);
  LogMessage(LogLevelDetail, u" Action 48h (%d) -> 16h (%d)\r\n", SecureFlashNow.Action, Action);
  Action = ApplyCompleteActionCommand(Action);
  LogMessage(LogLevelDetail, u" After force action command. Action 16h (%d)\r\n", Action);
  return Action;
}

BOOLEAN FuncUpdate_secureFD(const UINT8 *Capsule, UINT32 Size) {
  static constexpr CHAR8 Name[] = "FuncUpdate_secureFD";
  TraceEnter(Name);
  // The ESP copy runs before the 48h hand-over, which still follows it.
  if (IniSettings.SecureUpdate.viaESP == 1) {
    LogMessage(LogLevelDetail, u" Capsule update via ESP\r\n");
    if (!DoSecureFlashViaEsp(Capsule, Size)) return ZentiFail(Name, u"Do secure flash via ESP failed");
  }
  LogMessage(LogLevelDetail, u" Capsule Update via 48h\r\n");
  if (!SMI_SecureCapsuleFlash(Capsule, Size)) {
    PrintScreenMessage(u"The BIOS image to be updated is invalid or\r\nonboard BIOS does not support Secure Flash.\r\n");
    return ZentiFail(Name, u"Do secure flash failed");
  }
  // The completion is set only after a successful hand-over, and FlashDone follows it.
  SetStatus_16h(ApplyFlashSecureBiosOverride(), COMPLETE_STATUS_AP_TERMINATED);
  SecureFlashNow.FlashDone = 1;
  TraceExit(Name);
  return TRUE;
}

VOID ResetSecureFlashAtLoad() {
  // Clears every field, EspSupported and FlashDone included, and puts Action back to 3.
  SecureFlashNow = kSecureFlashAtLoad;
}
