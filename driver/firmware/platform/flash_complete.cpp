/*
 * Chooses the after-flash action and the flash outcome, then sends them through ZENTI 16h.
 * SetStatus_16h layers the action from the settings, the -r/-s/-n options, the common-flash answer
 * and an explicit argument into file-level state. SMI_FlashComplete later builds a
 * FlashCompleteRecord from that state, and Zenti_16h sends it: it passes the first two bytes
 * directly and copies the remaining 13 into buffer 1, with retries. The name table gives the
 * logged names.
 */
#include "firmware/platform/flash_complete.h"

#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/platform/common_flash_answer.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_channel.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_transport.h"

// Looked up by group and code; the entry with CODE_TEXT_END_GROUP ends the table.
const CodeTextEntry FlashCompleteNames[] = {
    {FLASH_COMPLETE_ACTION_GROUP, COMPLETE_ACTION_RETURN_TO_OS, u"Return To OS"},
    {FLASH_COMPLETE_ACTION_GROUP, COMPLETE_ACTION_SHUTDOWN, u"Shutdown"},
    {FLASH_COMPLETE_ACTION_GROUP, COMPLETE_ACTION_REBOOT, u"Reboot"},
    {FLASH_COMPLETE_ACTION_GROUP, COMPLETE_ACTION_S3, u"S3"},
    {FLASH_COMPLETE_STATUS_GROUP, COMPLETE_STATUS_AP_TERMINATED, u"AP Terminated"},
    {FLASH_COMPLETE_STATUS_GROUP, COMPLETE_STATUS_FLASH_ENTIRE, u"Flash Entire"},
    {FLASH_COMPLETE_STATUS_GROUP, COMPLETE_STATUS_FLASH_PARTIAL, u"Flash Partial"},
    {CODE_TEXT_END_GROUP, 0, NULL},
};

namespace {

constexpr UINT8 kFlashCompleteFunction = 0x16;
constexpr UINT32 kBufferPartOffset = 2;  // bytes 2-14 go to buffer 1
constexpr UINT32 kBufferPartSize = sizeof(FlashCompleteRecord) - kBufferPartOffset;
static_assert(kBufferPartSize == 13);

// These hold the choice between SetStatus_16h and SMI_FlashComplete: the action is recomputed on
// every SetStatus_16h call, while the status is kept unless a new one is given.
UINT8 CompleteActionValue = COMPLETE_ACTION_RETURN_TO_OS;
UINT8 CompleteStatusValue = COMPLETE_STATUS_AP_TERMINATED;

const CHAR16 *ActionName(UINT8 Action) {
  return GetCodeDescription(FlashCompleteNames, FLASH_COMPLETE_ACTION_GROUP, Action);
}
const CHAR16 *StatusName(UINT8 Status) {
  return GetCodeDescription(FlashCompleteNames, FLASH_COMPLETE_STATUS_GROUP, Status);
}

VOID LogFlashCompleteRequest(const FlashCompleteRecord &Record) {
  const UINT8 Value = GetSmiCommandValue();
  // CH holds Clear CMOS and CL the action, so Clear CMOS 0 with Reboot (2) logs CX 0x0002.
  const UINT32 Cx = static_cast<UINT32>(Record.ClearCmos) << 8 | Record.Action;
  const SmiPhysicalBuffer *Buffer1 = GetSmiPhysicalBuffer(SMI_BUFFER_1);
  LogMessage(LogLevelDetail, u" 16h Input Data:\r\n");
  LogMessage(LogLevelDetail, u" Clear CMOS 0x%02X\r\n", Record.ClearCmos);
  LogMessage(LogLevelDetail, u" Complete Action 0x%02X (%s)\r\n", Record.Action, ActionName(Record.Action));
  LogMessage(LogLevelDetail, u" Complete Status 0x%02X (%s)\r\n", Record.Status, StatusName(Record.Status));
  LogMessage(LogLevelDetail, u" 16h Register Value:\r\n");
  LogMessage(LogLevelDetail, u"--------------------\r\n");
  // AH is the function and AL the SMI command value, so a command value of 0x5A would log AX
  // 0x165A.
  LogMessage(LogLevelDetail, u"  AX 0x%04X\r\n", static_cast<UINT32>(kFlashCompleteFunction) << 8 | Value);
  LogMessage(LogLevelDetail, u"  AH 0x%02X\r\n", kFlashCompleteFunction);
  LogMessage(LogLevelDetail, u"  AL 0x%02X\r\n", Value);
  LogMessage(LogLevelDetail, u" EBX 0x%08X\r\n", kZentiCallerSignature);
  LogMessage(LogLevelDetail, u"  CX 0x%04X\r\n", Cx);
  LogMessage(LogLevelDetail, u"  CH 0x%02X\r\n", Record.ClearCmos);
  LogMessage(LogLevelDetail, u"  CL 0x%02X\r\n", Record.Action);
  LogMessage(LogLevelDetail, u"  DX 0x%04X\r\n", GetSmiCommandPort());
  LogMessage(LogLevelDetail, u" EDI 0x%08X\r\n", 0);
  // 0 is logged when no buffer 1 record is returned.
  LogMessage(LogLevelDetail, u" ESI 0x%08X\r\n", Buffer1 != NULL ? Buffer1->Address : 0);
}

}  // namespace

BOOLEAN Zenti_16h(const FlashCompleteRecord *Record, UINT8 *Status) {
  TraceEnter("Zenti_16h");
  if (Record == NULL) return ZentiFail("Zenti_16h", kZentiInputNull);
  LogFlashCompleteRequest(*Record);
  // Only bytes 2 to 14 (tag, size, status) go through buffer 1; Clear CMOS and the action are
  // passed by value to the SMI call.
  const UINT8 *BufferPart = reinterpret_cast<const UINT8 *>(Record) + kBufferPartOffset;
  const UINT8 Answer = RepeatZentiCallWithBuffer1(kFlashCompleteFunction, BufferPart, kBufferPartSize, NULL, [&](UINT32 Address) {
    return ZentiSmi_16h(Record->ClearCmos, Record->Action, Address);
  });
  // The status reaches the caller even when it is a failure.
  if (Status != NULL) *Status = Answer;
  if (Answer != ZENTI_SUCCESS) return ZentiFail("Zenti_16h", kZentiNotSuccess);
  TraceExit("Zenti_16h");
  return TRUE;
}

BOOLEAN SMI_FlashComplete() {
  TraceEnter("SMI_FlashComplete");
  FlashCompleteRecord Record = {};
  Record.ClearCmos = 0;
  Record.Action = CompleteActionValue;
  // Copies the eight tag characters without the literal's NUL, for which the 8-byte field has no
  // room.
  CopyBuffer(Record.Tag, "$FINISHI", sizeof(Record.Tag));
  Record.Size = kBufferPartSize;
  Record.Status = CompleteStatusValue;
  if (!Zenti_16h(&Record, NULL)) return ZentiFail("SMI_FlashComplete", kZentiFailed);
  TraceExit("SMI_FlashComplete");
  return TRUE;
}

UINT8 ApplyCompleteActionCommand(UINT8 Action) {
  // Tested in order, so with several options the later one wins: -r and -s together give Shutdown,
  // and -n overrides both.
  if (IsCommandFlagSet(CMD_REBOOT)) {
    Action = COMPLETE_ACTION_REBOOT;
    LogMessage(LogLevelDetail, u" Command force reboot\r\n");
  }
  if (IsCommandFlagSet(CMD_SHUTDOWN)) {
    Action = COMPLETE_ACTION_SHUTDOWN;
    LogMessage(LogLevelDetail, u" Command force shutdown\r\n");
  }
  if (IsCommandFlagSet(CMD_NO_REBOOT)) {
    Action = COMPLETE_ACTION_RETURN_TO_OS;
    LogMessage(LogLevelDetail, u" Command force donothing\r\n");
  }
  return Action;
}

VOID SetStatus_16h(UINT8 Action, UINT8 Status) {
  TraceEnter("SetStatus_16h");
  // Starts over from the setting on every call, so an action from an earlier call does not carry
  // over unless it is given again.
  CompleteActionValue = static_cast<UINT8>(IniSettings.FlashComplete.Action);
  LogMessage(LogLevelDetail, u" ini flash complete setting 0x%02X (%s)\r\n", CompleteActionValue,
             ActionName(CompleteActionValue));
  CompleteActionValue = ApplyCompleteActionCommand(CompleteActionValue);
  // The common-flash answer acts only when it permits the flash, and it outranks the options.
  if (CommonFlashActionOverride(&CompleteActionValue))
    LogMessage(LogLevelDetail, u" Complete action after ODM override 0x%02X (%s)\r\n", CompleteActionValue,
               ActionName(CompleteActionValue));
  // An explicit action overrides everything. For example, setting 2 (Reboot) becomes 0 with -n,
  // then 1 (Shutdown) with a permitting answer whose action is 2, and COMPLETE_NOT_GIVEN keeps it
  // at 1.
  if (Action != COMPLETE_NOT_GIVEN) {
    CompleteActionValue = Action;
    LogMessage(LogLevelDetail, u" Set 16h Complete Action 0x%02X (%s)\r\n", Action, ActionName(Action));
  }
  if (Status != COMPLETE_NOT_GIVEN) {
    CompleteStatusValue = Status;
    LogMessage(LogLevelDetail, u" Set 16h Complete Status 0x%02X (%s)\r\n", Status, StatusName(Status));
  }
  TraceExit("SetStatus_16h");
}

UINT8 GetCompleteAction() { return CompleteActionValue; }
UINT8 GetCompleteStatus() { return CompleteStatusValue; }

VOID ResetFlashCompleteAtLoad() {
  CompleteActionValue = COMPLETE_ACTION_RETURN_TO_OS;
  CompleteStatusValue = COMPLETE_STATUS_AP_TERMINATED;
}
