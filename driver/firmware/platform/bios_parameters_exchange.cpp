// The parameter words through ZENTI 19h, and the firmware's answer.
#include "base/log.h"
#include "firmware/platform/bios_parameters.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kBiosParametersExchangeFunction = 0x19;

}  // namespace

BOOLEAN Zenti_19h(const UINT8 *List, UINT8 *Answer) {
  TraceEnter("Zenti_19h");
  if (List == NULL || Answer == NULL) return ZentiFail("Zenti_19h", kZentiInputNull);
  LogMessage(LogLevelDetail, u"===== Input Parameter String =====\r\n");
  DumpHexData(List, BiosParameterListLength(List));
  UINT32 Physical = 0;
  BOOLEAN CopyFailed = FALSE;
  auto Attempt = [&](UINT8 *Status) -> BOOLEAN {
    if (!CopyToPhysicalMemory(SMI_BUFFER_1, List, BIOS_PARAMETER_LIST_SIZE, &Physical)) {
      CopyFailed = TRUE;
      return FALSE;
    }
    *Status = ZentiSmi_19h(Physical);
    return TRUE;
  };
  const UINT8 Status = RepeatZentiCall(kBiosParametersExchangeFunction, Attempt);
  // The answer comes back whatever the status; with nothing copied in (or a
  // copy that failed) there is no answer of this call to bring back.
  if (Physical != 0 && !CopyFailed && CopyFromPhysicalMemory(Physical, BIOS_PARAMETER_LIST_SIZE, Answer)) {
    LogMessage(LogLevelDetail, u"===== Output Parameter String =====\r\n");
    DumpHexData(Answer, BiosParameterListLength(Answer));
  }
  if (Status != ZENTI_SUCCESS) return ZentiFail("Zenti_19h", kZentiNotSuccess);
  TraceExit("Zenti_19h");
  return TRUE;
}

BOOLEAN ProcessBiosReturnParameterString(const UINT8 *List) {
  TraceEnter("ProcessBiosReturnParameterString");
  if (List == NULL) return ZentiFail("ProcessBiosReturnParameterString", kZentiInputNull);
  // Words end with NUL; FFh (or the end of the list when the firmware left
  // none) ends the answer, and a word not ended before it is not counted.
  UINT32 End = BiosParameterListLength(List);
  if (List[End - 1] == BIOS_PARAMETER_LIST_END) --End;
  UINT32 Count = 0;
  for (UINT32 i = 0; i < End; ++i)
    if (List[i] == 0) ++Count;
  LogMessage(LogLevelDetail, u"BIOS return parameter string (Count: %d)\r\n----------------------------------------\r\n",
             Count);
  for (UINT32 Start = 0, i = 0; i < End; ++i) {
    if (List[i] != 0) continue;
    LogMessage(LogLevelDetail, u" %a\r\n", reinterpret_cast<const CHAR8 *>(List + Start));
    Start = i + 1;
  }
  TraceExit("ProcessBiosReturnParameterString");
  return TRUE;
}

BOOLEAN PassParameterStringToBios() {
  TraceEnter("PassParameterStringToBios");
  AddDefaultBiosParameters();
  UINT8 *List = GetBiosParameterList();
  if (!Zenti_19h(List, List)) return ZentiFail("PassParameterStringToBios", kZentiFailed);
  ProcessBiosReturnParameterString(List);
  TraceExit("PassParameterStringToBios");
  return TRUE;
}
