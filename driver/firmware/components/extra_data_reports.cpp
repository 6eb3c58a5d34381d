// What the tool tells and asks the firmware through 41h on its own: the
// block update's progress and whether PFAT updates are taken.
#include "base/memory_helpers.h"
#include "base/log.h"
#include "firmware/components/extra_data.h"
#include "firmware/transport/zenti_transport.h"

namespace {

// Cleared for the rest of the driver's life by the first failed report.
constexpr UINT8 kPassProgressToBiosAtLoad = 1;
UINT8 PassProgressToBiosEnabled = kPassProgressToBiosAtLoad;

// The PFAT support query runs once per driver life.
UINT8 PfatQueried = 0;
UINT8 PfatSupported = 0;

BOOLEAN ProgressFailed(const CHAR16 *Reason) {
  PassProgressToBiosEnabled = 0;
  return ZentiFail("SMI_PassUpdateProgress", Reason);
}

}  // namespace

BOOLEAN SMI_PassUpdateProgress(UINT32 Index, UINT32 Count) {
  TraceEnter("SMI_PassUpdateProgress");
  if (PassProgressToBiosEnabled == 0) {
    LogMessage(LogLevelDetail, u" Ignore SMI_PassUpdateProgress\r\n");
    TraceExit("SMI_PassUpdateProgress");
    return FALSE;
  }
  UpdateProgressRecord Record = {{'$', '6', '7', 'I'}, sizeof(UpdateProgressRecord), Count, Index};
  ExtraDataAnswer Answer = {};
  if (!SMI_41h(EXTRA_DATA_TYPE_PROGRESS, EXTRA_DATA_SECOND_BYTE, 0, &Record, sizeof(Record), &Answer))
    return ProgressFailed(kZentiFailed);
  const ExtraDataOutput &Output = Answer.Output;
  if (!AreBuffersEqual(Output.Signature, "$EDO", sizeof(Output.Signature)))
    return ProgressFailed(u"Output buffer signature incorrect");
  if (IsDataTypeNotSupported(Output.Flags)) return ProgressFailed(u"Not support this data type");
  if (Output.Flags != 0) {
    LogMessage(LogLevelDetail, u"Return Status: 0x%04X\r\n", Output.Flags);
    return ProgressFailed(u"Undefined error");
  }
  TraceExit("SMI_PassUpdateProgress");
  return TRUE;
}

BOOLEAN SMI_IsSupportPfat() {
  TraceEnter("SMI_IsSupportPfat");
  PfatQueried = 1;  // a failed query is not repeated
  ExtraDataOutput Output = {};
  if (!Zenti_41h_Old(EXTRA_DATA_TYPE_PFAT_STATUS, EXTRA_DATA_SECOND_BYTE, 0, &Output))
    return ZentiFail("SMI_IsSupportPfat", u"41h not implement");
  if (IsDataTypeNotSupported(Output.Flags)) return ZentiFail("SMI_IsSupportPfat", u"Not support this data type");
  PfatSupported = 1;
  TraceExit("SMI_IsSupportPfat");
  return TRUE;
}

UINT8 IsSupportPfat() {
  if (!PfatQueried) SMI_IsSupportPfat();
  LogMessage(LogLevelKey, PfatSupported ? u" PFAT [Support]\r\n" : u" PFAT [NOT Support]\r\n");
  return PfatSupported;
}

VOID ResetExtraDataReportsAtLoad() {
  PassProgressToBiosEnabled = kPassProgressToBiosAtLoad;
  PfatQueried = 0;
  PfatSupported = 0;
}
