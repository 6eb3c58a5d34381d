/*
 * Asks the firmware, through ZENTI function 83h, where the memory reserved for the tool's command
 * and image buffers lies, and keeps the answer for the rest of the load. Zenti_83h triggers the
 * SMI and copies ECX, EDX, ESI and EDI out along with the status. FuncGetBiosReservedMemoryInfo
 * turns those registers into the address and size fields. SMI_GetBiosReservedMemoryInfo runs the
 * query on its first call only, and ResetReservedMemoryQueryAtLoad clears all of this state.
 */
#include "firmware/transport/reserved_memory_query.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kReservedMemoryQueryFunction = 0x83;

// Stays not supported until a trigger gets through, since a failed trigger returns before the
// status is stored.
UINT8 ReservedMemoryStatus = ZENTI_NOT_SUPPORTED;
BiosReservedMemoryInfo KeptInfo = {};
UINT8 KeptResult = FALSE;
// Latches the first attempt, so a failed query is not repeated: later calls return the kept FALSE.
UINT8 Asked = 0;

}  // namespace

BOOLEAN Zenti_83h(ZentiReservedMemoryAnswer *Answer) {
  TraceEnter("Zenti_83h");
  if (Answer == NULL) return ZentiFail("Zenti_83h", kZentiInputNull);
  ZentiRegisterBlock Block = {};
  if (!TriggerSmi(FALSE, kReservedMemoryQueryFunction, 0, 0, 0, NULL, &Block)) return ZentiFail("Zenti_83h", kZentiCallDriverFailed);
  ReservedMemoryStatus = ZentiStatusOf(Block);
  Answer->Ecx = Block.Ecx;
  Answer->Edx = Block.Edx;
  Answer->Esi = Block.Esi;
  Answer->Edi = Block.Edi;
  Answer->Status = ReservedMemoryStatus;
  // The registers and status are copied out before this check, so a caller sees them even when the
  // status is not success.
  if (ReservedMemoryStatus != ZENTI_SUCCESS) return ZentiFail("Zenti_83h", kZentiNotSuccess);
  TraceExit("Zenti_83h");
  return TRUE;
}

BOOLEAN FuncGetBiosReservedMemoryInfo() {
  TraceEnter("FuncGetBiosReservedMemoryInfo");
  ZentiReservedMemoryAnswer Answer = {};
  if (!Zenti_83h(&Answer)) return ZentiFail("FuncGetBiosReservedMemoryInfo", kZentiFailed);
  KeptInfo.CommandBufferAddress = Answer.Ecx;
  KeptInfo.CommandBufferSize = Answer.Edx;
  KeptInfo.ImageBufferAddress = Answer.Esi;
  KeptInfo.ImageBufferSize = Answer.Edi;
  LogMessage(LogLevelDetail, u" Reserved Memory for Command Address: 0x%X\r\n", Answer.Ecx);
  LogMessage(LogLevelDetail, u" Reserved Memory for Command Size: 0x%X\r\n", Answer.Edx);
  LogMessage(LogLevelDetail, u" Reserved Memory for Image Address: 0x%X\r\n", Answer.Esi);
  LogMessage(LogLevelDetail, u" Reserved Memory for Image Size: 0x%X\r\n", Answer.Edi);
  TraceExit("FuncGetBiosReservedMemoryInfo");
  return TRUE;
}

BOOLEAN SMI_GetBiosReservedMemoryInfo(BiosReservedMemoryInfo *Info) {
  TraceEnter("SMI_GetBiosReservedMemoryInfo");
  if (!Asked) {
    Asked = 1;
    KeptResult = FuncGetBiosReservedMemoryInfo();
  }
  if (KeptResult && Info != NULL) CopyBuffer(Info, &KeptInfo, sizeof(KeptInfo));
  TraceExit("SMI_GetBiosReservedMemoryInfo");
  return KeptResult;
}

BOOLEAN IsZenti83hUnsupported() { return ReservedMemoryStatus == ZENTI_NOT_SUPPORTED; }

VOID ResetReservedMemoryQueryAtLoad() {
  ReservedMemoryStatus = ZENTI_NOT_SUPPORTED;
  ZeroVariable(KeptInfo);
  KeptResult = FALSE;
  Asked = 0;
}
