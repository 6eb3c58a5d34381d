/*
 * Runs the system password call (ZENTI 43h) with a $PASSWDI record in buffer 1.
 * SMI_CheckPasswordByBios builds the record, sends it, reads the answer back, and on every path
 * after the call wipes both its local copy and buffer 1. GetSystemPasswordStatus and
 * CheckSystemPassword turn the answer byte into flags.
 */
#include "firmware/platform/system_password.h"

#include "base/memory_helpers.h"
#include "base/log.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kSystemPasswordFunction = 0x43;
constexpr CHAR8 kSignature[] = "$PASSWDI";

// The record as the detail log shows it: every password character a '*'.
VOID DumpMaskedRecord(const PasswordStructure &Record) {
  PasswordStructure Masked = Record;
  // Masking stops at the first zero, so the dump still shows where the password ends; the masked
  // copy is wiped afterwards.
  for (UINT32 i = 0; i < PASSWORD_FIELD_SIZE && Masked.Password[i] != 0; ++i) Masked.Password[i] = '*';
  DumpHexData(&Masked, sizeof(Masked));
  ZeroBuffer(&Masked, sizeof(Masked));
}

// Buffer 1 carried the password: nothing of the record stays there.
VOID ClearBuffer1(UINT32 Physical) {
  // Skips when the call reported no physical address (still 0).
  if (Physical == 0) return;
  PasswordStructure Blank = {};
  CopyToPhysicalMemory(SMI_BUFFER_1, &Blank, sizeof(Blank), NULL);
}

}  // namespace

BOOLEAN SMI_CheckPasswordByBios(UINT8 Request, const CHAR8 *Password, UINT8 *Answer, UINT8 *FinalStatus) {
  TraceEnter("SMI_CheckPasswordByBios");
  PasswordStructure Record = {};
  CopyBuffer(Record.Signature, kSignature, sizeof(Record.Signature));
  Record.Size = sizeof(PasswordStructure);
  Record.Request = Request;
  // The caller's text is bounded by the field; its last byte stays zero.
  for (UINT32 i = 0; Password != NULL && i + 1 < PASSWORD_FIELD_SIZE && Password[i] != 0; ++i)
    Record.Password[i] = Password[i];
  DumpMaskedRecord(Record);

  UINT32 Physical = 0;
  // Physical receives where buffer 1 holds the record; the read-back below uses it and the
  // clearing checks it.
  const UINT8 Status = RepeatZentiCallWithBuffer1(kSystemPasswordFunction, &Record, sizeof(Record), &Physical, ZentiSmi_43h);
  if (FinalStatus != NULL) *FinalStatus = Status;
  if (Status != ZENTI_SUCCESS) {
    ZeroBuffer(&Record, sizeof(Record));
    ClearBuffer1(Physical);
    LogMessage(LogLevelDetail, u"Error: ZENTI 43h failed.\r\n");
    TraceExit("SMI_CheckPasswordByBios", u"al is not ZENTI_SUCCESS");
    return FALSE;
  }
  CopyFromPhysicalMemory(Physical, sizeof(Record), &Record);
  // For a status request the firmware answers in the Request byte; for other requests, in the
  // first password byte.
  const UINT8 Answered = Request == PASSWORD_REQUEST_STATUS ? Record.Request : (UINT8)Record.Password[0];
  ZeroBuffer(&Record, sizeof(Record));
  ClearBuffer1(Physical);
  if (Answer != NULL) *Answer = Answered;
  TraceExit("SMI_CheckPasswordByBios");
  return TRUE;
}

BOOLEAN GetSystemPasswordStatus(UINT8 *Set, UINT8 *FinalStatus) {
  TraceEnter("GetSystemPasswordStatus");
  UINT8 Answer = 0;
  if (!SMI_CheckPasswordByBios(PASSWORD_REQUEST_STATUS, NULL, &Answer, FinalStatus)) {
    TraceExit("GetSystemPasswordStatus", u"Check password status failed");
    return FALSE;
  }
  if (Set != NULL) {
    // Answers 0, 1 and 2 map to not set, set and set; any other value leaves *Set unchanged.
    if (Answer == 0) *Set = 0;
    if (Answer == 1 || Answer == 2) *Set = 1;
  }
  TraceExit("GetSystemPasswordStatus");
  return TRUE;
}

BOOLEAN CheckSystemPassword(const CHAR8 *Password, UINT8 *Right, UINT8 *Defined) {
  TraceEnter("CheckSystemPassword");
  UINT8 Answer = 0;
  if (!SMI_CheckPasswordByBios(PASSWORD_REQUEST_CHECK, Password, &Answer)) return FALSE;
  // Answer 0 means defined and right, 1 means defined but wrong; any other value gives neither.
  if (Right != NULL) *Right = Answer == 0 ? 1 : 0;
  if (Defined != NULL) *Defined = Answer == 0 || Answer == 1 ? 1 : 0;
  TraceExit("CheckSystemPassword");
  return TRUE;
}
