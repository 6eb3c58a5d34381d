/*
 * Sends the OEM/ODM custom call (ZENTI 1Ah) with an action and status pair. SMI_OemOdmCustom2
 * builds the request and calls Zenti_1Ah, which runs ZentiSmi_1Ah through RepeatZentiCall and
 * reports the last status it got.
 */
#include "firmware/platform/oem_odm_call.h"

#include "base/log.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {
constexpr UINT8 kOemOdmCallFunction = 0x1A;
}

BOOLEAN Zenti_1Ah(const OemOdmCustomCode *Request, UINT8 *Status) {
  TraceEnter("Zenti_1Ah");
  if (Request == NULL) return ZentiFail("Zenti_1Ah", kZentiInputNull);
  // The attempt never fails on its own; only the status from ZentiSmi_1Ah decides the outcome.
  auto Attempt = [&](UINT8 *TryStatus) -> BOOLEAN {
    *TryStatus = ZentiSmi_1Ah(Request->Action, Request->Status);
    return TRUE;
  };
  const UINT8 Answer = RepeatZentiCall(kOemOdmCallFunction, Attempt);
  if (Status != NULL) *Status = Answer;
  if (Answer != ZENTI_SUCCESS) return ZentiFail("Zenti_1Ah", kZentiNotSuccess);
  TraceExit("Zenti_1Ah");
  return TRUE;
}

BOOLEAN SMI_OemOdmCustom2(UINT8 Action, UINT8 Status) {
  TraceEnter("SMI_OemOdmCustom2");
  LogMessage(LogLevelKey, u" Action %d\r\n Status %d\r\n", Action, Status);
  const OemOdmCustomCode Request = {Action, Status};
  // Zenti_1Ah always overwrites this for a non-null request, so the NOT_SUPPORTED test sees the
  // firmware's real answer.
  UINT8 Answer = ZENTI_NO_ANSWER;
  if (!Zenti_1Ah(&Request, &Answer) && Answer != ZENTI_NOT_SUPPORTED)
    return ZentiFail("SMI_OemOdmCustom2", kZentiFailed);
  TraceExit("SMI_OemOdmCustom2");
  return TRUE;
}
