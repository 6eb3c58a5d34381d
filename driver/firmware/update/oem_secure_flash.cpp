/*
 * Drives the firmware's 4Ch secure flash. Zenti_4Ch splits the file into the module-level
 * PieceTable, hands that table to the firmware with the file size and a pass number, and unpacks
 * the packed 32-bit answer into the request. A call with size 0 is the platform probe.
 * IsOemSecurePlatform runs that probe at most once per load and caches the outcome in
 * OemSecureProbed and OemSecurePlatform. RunOemSecureFlash runs the signature pass and then, only
 * when the signature is valid, the flash pass. FuncUpdate_via4Ch chooses between this path and the
 * block update of the NRX FD.
 */
#include "firmware/update/oem_secure_flash.h"

#include "base/console.h"
#include "base/log.h"
#include "base/timing.h"
#include "control/checks/platform_check.h"
#include "firmware/images/nrx_image.h"
#include "firmware/layout/flash_part.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/oem_odm_call.h"
#include "firmware/transport/zenti_attempts.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_transport.h"
#include "firmware/update/block_update_routes.h"
#include "firmware/update/capsule_block_table.h"
#include "firmware/update/secure_flash.h"
#include "base/memory_helpers.h"

namespace {

constexpr UINT8 kOemSecureFlashFunction = 0x4C;
// These are bits of the answer's second byte (AxCx bits 8-15). For example, flags 0x05 give
// SignatureValid 1, FallbackAllowed 0 and Done 1.
constexpr UINT8 kSignatureValidBit = 0x01;
constexpr UINT8 kFallbackAllowedBit = 0x02;
constexpr UINT8 kDoneBit = 0x04;
// Milliseconds waited after "Flash complete!" is shown, before the after-flash status is set.
constexpr UINT32 kFlashCompleteWait = 2000;

// Large for a UEFI stack: it lives with the module.
CapsuleBlockTable PieceTable = {};

// This is set before the probe runs, so a failed probe is not retried; OemSecurePlatform then
// stays 0 until ResetOemSecureFlashAtLoad.
UINT8 OemSecureProbed = 0;
UINT8 OemSecurePlatform = 0;

// Common exit of RunOemSecureFlash. It shows Text on screen when given, closes the trace with
// Reason and passes Result through, so each branch there is a single assignment.
BOOLEAN RunEnd(BOOLEAN Result, const CHAR16 *Text, const CHAR16 *Reason) {
  if (Text != NULL) PrintScreenMessage(u"%s", Text);
  TraceExit("RunOemSecureFlash", Reason);
  return Result;
}

constexpr const CHAR16 *kCallFailed = u"Some error occur during calling secure flash interface.\r\n";

}  // namespace

// Request must be non-null, and the call clears or overwrites PieceTable each time. The answer
// fields are written only on ZENTI_SUCCESS; a probe that succeeds by the status rule below leaves
// them as the caller set them.
BOOLEAN Zenti_4Ch(OemSecureFlashRequest *Request, UINT8 Pass) {
  TraceEnter("Zenti_4Ch");
  if (Request == NULL) return ZentiFail("Zenti_4Ch", kZentiInputNull);
  if (Request->FileSize == 0) {
    // The probe: one piece of size 0.
    PieceTable = {};
    PieceTable.BlockCount = 1;
  } else if (Request->File == 0 || !SplitCapsuleIntoPieces(&PieceTable, Request->File, Request->FileSize)) {
    // A non-zero size with a null file address, or a file SplitCapsuleIntoPieces refuses, fails
    // before any firmware call.
    return ZentiFail("Zenti_4Ch", u"The file does not fit the piece table");
  }
  LogMessage(LogLevelDetail, u" Zenti_4Ch\r\n-------------+---------\r\n  block_count  0x%X\r\n  FD size      0x%X\r\n",
             PieceTable.BlockCount, Request->FileSize);
  UINT32 AxCx = 0;
  // The piece table reaches the firmware through a buffer. The lambda gets that buffer's address
  // and issues the SMI with the file size and pass, leaving the packed answer in AxCx.
  const UINT8 Status = RepeatZentiCallWithBuffer1(kOemSecureFlashFunction, &PieceTable, sizeof(PieceTable), NULL, [&](UINT32 Address) {
    return ZentiSmi_4Ch(Address, Request->FileSize, Pass, &AxCx);
  });
  if (Status == ZENTI_SUCCESS) {
    // Bits 8-15 hold the flags and bits 16-23 the after-flash action. For example, AxCx 0x00030500
    // gives Result 3 and flags 0x05.
    const UINT8 Flags = static_cast<UINT8>(AxCx >> 8);
    Request->Result = static_cast<UINT8>(AxCx >> 16);
    Request->SignatureValid = (Flags & kSignatureValidBit) != 0 ? 1 : 0;
    Request->FallbackAllowed = (Flags & kFallbackAllowedBit) != 0 ? 1 : 0;
    Request->Done = (Flags & kDoneBit) != 0 ? 1 : 0;
    TraceExit("Zenti_4Ch");
    return TRUE;
  }
  LogMessage(LogLevelDetail, u"ZENTI 4Ch failed. (0x%X)\r\n", Status);
  // A probe that draws any answer but "not supported" found the function.
  if (Request->FileSize != 0 || Status == ZENTI_NOT_SUPPORTED) return ZentiFail("Zenti_4Ch", kZentiNotSuccess);
  TraceExit("Zenti_4Ch");
  return TRUE;
}

// The buffer pointer is widened to a 64-bit address. On success the four answer fields are copied
// to Out in declaration order when Out is given; on failure Out is left untouched.
BOOLEAN FuncZenti_4Ch(const UINT8 *File, UINT32 Size, UINT8 Pass, OemSecureFlashAnswer *Out) {
  TraceEnter("FuncZenti_4Ch");
  OemSecureFlashRequest Request = {};
  Request.FileSize = Size;
  Request.File = static_cast<UINT64>(reinterpret_cast<UINTN>(File));
  if (!Zenti_4Ch(&Request, Pass)) return ZentiFail("FuncZenti_4Ch", u"");
  if (Out != NULL) *Out = {Request.Result, Request.SignatureValid, Request.FallbackAllowed, Request.Done};
  TraceExit("FuncZenti_4Ch");
  return TRUE;
}

BOOLEAN SMI_IsOemSecurePlatform() {
  TraceEnter("SMI_IsOemSecurePlatform");
  OemSecureProbed = 1;
  OemSecureFlashRequest Request = {};
  // The zeroed request has FileSize 0, so this is the probe, sent with the signature pass number.
  if (!Zenti_4Ch(&Request, OEM_SECURE_PASS_SIGNATURE)) return ZentiFail("SMI_IsOemSecurePlatform", kZentiFailed);
  OemSecurePlatform = 1;
  TraceExit("SMI_IsOemSecurePlatform");
  return TRUE;
}

// Logs the platform kind on every call, but only the first call since load issues the probe.
UINT8 IsOemSecurePlatform() {
  if (!OemSecureProbed) SMI_IsOemSecurePlatform();
  LogMessage(LogLevelKey, OemSecurePlatform ? u" Platform [OEM Secure]\r\n" : u" Platform [Legacy]\r\n");
  return OemSecurePlatform;
}

// Two steps. MapSecureFlashAction translates the 4Ch action into a 16h action, then
// ApplyCompleteActionCommand may replace it with the complete action command. Both values are
// logged.
UINT8 MapOemSecureFlashAction(UINT8 Action) {
  UINT8 Mapped = MapSecureFlashAction(Action);
  LogMessage(LogLevelDetail, u" Action 4Ch (%d) -> 16h (%d)\r\n", Action, Mapped);
  Mapped = ApplyCompleteActionCommand(Mapped);
  LogMessage(LogLevelDetail, u" After force action command. Action 16h (%d)\r\n", Mapped);
  return Mapped;
}

// Fallback stays 0 on every path except one: the call succeeded but the signature pass refused the
// image, and then it carries the firmware's fallback bit. *FallbackAllowed is written on every
// path when given.
BOOLEAN RunOemSecureFlash(const UINT8 *File, UINT32 Size, UINT8 *FallbackAllowed) {
  TraceEnter("RunOemSecureFlash");
  UINT8 Fallback = 0;
  OemSecureFlashAnswer Answer = {};
  BOOLEAN Result = FALSE;
  if (!FuncZenti_4Ch(File, Size, OEM_SECURE_PASS_SIGNATURE, &Answer)) {
    Result = RunEnd(FALSE, kCallFailed, u"Cannot run secure flash");
  } else if (!Answer.SignatureValid) {
    Fallback = Answer.FallbackAllowed;
    Result = RunEnd(FALSE, u"ROM file digital signature failed authentication.\r\n",
                    u"invalid image, cannot run secure flash");
  } else {
    PrintScreenMessage(u"Update will take several minutes. Please wait...\r\n");
    // Same file and size again, so Zenti_4Ch rebuilds the piece table for the flash pass and
    // Answer is overwritten.
    if (!FuncZenti_4Ch(File, Size, OEM_SECURE_PASS_FLASH, &Answer)) {
      Result = RunEnd(FALSE, kCallFailed, u"Call secure flash interface failed");
    } else if (!Answer.Done) {
      Result = RunEnd(FALSE, u"Secure update failed!\r\n", u"Secure flash result failed");
    } else {
      PrintScreenMessage(u"\r\n                        Flash complete!\r\n");
      DelayMilliseconds(kFlashCompleteWait);
      // The after-flash action comes from the flash pass's Result byte, not from the signature
      // pass.
      SetStatus_16h(MapOemSecureFlashAction(Answer.Result), COMPLETE_STATUS_AP_TERMINATED);
      Result = RunEnd(TRUE, NULL, NULL);
    }
  }
  if (FallbackAllowed != NULL) *FallbackAllowed = Fallback;
  return Result;
}

// The model check sees at most the ROM size, or less when the file is smaller. On an OEM secure
// platform, success, or any failure without the fallback bit, ends here with the OEM/ODM end call.
// A legacy platform, or a refused signature that allows fallback, goes to the block update.
BOOLEAN FuncUpdate_via4Ch(const UINT8 *File, UINT32 Size) {
  static constexpr CHAR8 Name[] = "FuncUpdate_via4Ch";
  TraceEnter(Name);
  const UINT32 RomSize = GetRomSize();
  LogMessage(LogLevelKey, u" FuncUpdate_via4Ch\r\n-----+------------\r\n   FD  0x%X\r\n", Size);
  // The check reads no further than the file.
  if (!VerifyImageIfModelCheckOff(File, Size < RomSize ? Size : RomSize))
    return ZentiFail(Name, u"Skip model check failed");
  if (IsOemSecurePlatform()) {
    UINT8 Fallback = 0;
    if (RunOemSecureFlash(File, Size, &Fallback)) {
      SMI_OemOdmCustom2(OEM_ODM_ACTION_END, OEM_ODM_STATUS_SUCCESS);
      TraceExit(Name);
      return TRUE;
    }
    if (!Fallback) {
      SMI_OemOdmCustom2(OEM_ODM_ACTION_END, OEM_ODM_STATUS_FAILURE);
      return ZentiFail(Name, u"Secure flash failed");
    }
  }
  // The file's FD through the block update; a file whose FD did not fit it
  // has none.
  if (GetNrxFdBuffer() == NULL) return ZentiFail(Name, u"No NRX FD");
  // The block update takes the FD buffer and size held for the NRX image, not File and Size.
  const BOOLEAN Result = FuncUpdate_via15h(GetNrxFdBuffer(), GetNrxFdSize());
  TraceExit(Name, u"Block update of the FD");
  return Result;
}

// After this, the next IsOemSecurePlatform call probes the firmware again.
VOID ResetOemSecureFlashAtLoad() {
  ZeroVariable(PieceTable);
  ZeroVariable(OemSecureProbed);
  ZeroVariable(OemSecurePlatform);
}
