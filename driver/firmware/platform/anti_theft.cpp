/*
 * Queries the anti-theft state through ZENTI function 1Ch and decides whether a BIOS update may go
 * on. Zenti_1Ch decodes CL bits into AntiTheftStatus, and FuncCheckATpStatus turns them into a
 * verdict with a screen message for each refusal. SMI_CheckATpStatus runs that check once and
 * keeps the verdict in Checked and CheckResult until ResetAntiTheftAtLoad.
 */
#include "firmware/platform/anti_theft.h"

#include "base/console.h"
#include "base/log.h"
#include "firmware/transport/zenti_transport.h"
#include "base/memory_helpers.h"

namespace {

constexpr UINT8 kAntiTheftFunction = 0x1C;
constexpr const CHAR16 *kEnrolledReason = u"AT is enrolled, not allow flash.";

UINT8 AntiTheftPresent = 0;
UINT8 Checked = 0;
UINT8 CheckResult = FALSE;

UINT8 AntiTheftBit(UINT8 Value, UINT32 Index) { return static_cast<UINT8>(Value >> Index & 1); }

}  // namespace

BOOLEAN Zenti_1Ch(AntiTheftStatus *Status) {
  TraceEnter("Zenti_1Ch");
  if (Status == NULL) return ZentiFail("Zenti_1Ch", kZentiInputNull);
  ZentiRegisterBlock Block = {};
  if (!TriggerSmi(TRUE, kAntiTheftFunction, 0, 0, 0, NULL, &Block)) return ZentiFail("Zenti_1Ch", kZentiCallDriverFailed);
  // The CL bits are: bit 7 present, bit 0 enrolled, bit 1 clear means stolen, bit 2 timer enough
  // and bit 6 flash allowed. The fields are filled before the status test.
  const UINT8 Cl = static_cast<UINT8>(Block.Ecx);
  Status->Status = ZentiStatusOf(Block);
  Status->Present = AntiTheftBit(Cl, 7);
  Status->Enrolled = AntiTheftBit(Cl, 0);
  Status->Stolen = !AntiTheftBit(Cl, 1);
  Status->TimerEnough = AntiTheftBit(Cl, 2);
  Status->FlashAllowed = AntiTheftBit(Cl, 6);
  if (Status->Status != ZENTI_SUCCESS) {
    ShowZentiErrorMessage(kAntiTheftFunction, Status->Status);
    return ZentiFail("Zenti_1Ch", kZentiNotSuccess);
  }
  TraceExit("Zenti_1Ch");
  return TRUE;
}

BOOLEAN FuncCheckATpStatus() {
  TraceEnter("FuncCheckATpStatus");
  AntiTheftStatus Status = {};
  if (!Zenti_1Ch(&Status)) return ZentiFail("FuncCheckATpStatus", kZentiFailed);
  // A system without anti-theft passes without setting AntiTheftPresent, so IsATpPresent stays 0.
  if (!Status.Present) {
    TraceExit("FuncCheckATpStatus");
    return TRUE;
  }
  // Only an enrolled system is checked, in the order stolen, flash allowed, timer. The first check
  // that fails decides the message.
  if (Status.Enrolled) {
    if (Status.Stolen) {
      PrintScreenMessage(u"The system is in stolen mode. BIOS update is aborted!\r\n");
      return ZentiFail("FuncCheckATpStatus", kEnrolledReason);
    }
    if (!Status.FlashAllowed) {
      PrintScreenMessage(
          u"The system is currently under Intel(R) Anti-Theft Technology protection.\r\nPlease un-enroll the client "
          u"(Intel(R) Anti-Theft Service, Computrace LoJack, or\r\nPC Theft Defense Service) before perform BIOS "
          u"update.\r\n");
      return ZentiFail("FuncCheckATpStatus", kEnrolledReason);
    }
    if (!Status.TimerEnough) {
      PrintScreenMessage(
          u"The timer is not enough to program image!\r\nClient must rendezvous server then update image later.\r\n");
      return ZentiFail("FuncCheckATpStatus", kEnrolledReason);
    }
  }
  AntiTheftPresent = 1;
  TraceExit("FuncCheckATpStatus");
  return TRUE;
}

BOOLEAN SMI_CheckATpStatus() {
  if (!Checked) {
    Checked = 1;
    CheckResult = FuncCheckATpStatus();
  }
  return CheckResult;
}

BOOLEAN IsATpPresent() { return AntiTheftPresent; }

VOID ResetAntiTheftAtLoad() {
  ZeroVariable(AntiTheftPresent);
  ZeroVariable(Checked);
  ZeroVariable(CheckResult);
}
