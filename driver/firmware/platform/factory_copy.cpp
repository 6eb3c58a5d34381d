#include "firmware/platform/factory_copy.h"

#include "base/log.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kFactoryCopyFunction = 0x49;
constexpr UINT8 kRestoreType = 0x04;
constexpr UINT8 kRestoreSubtype = 0xFE;

}  // namespace

BOOLEAN FuncZenti_49h() {
  TraceEnter("FuncZenti_49h");
  RdiRecord Record = {{'$', 'R', 'D', 'I'}, sizeof(RdiRecord), kRestoreType, kRestoreSubtype, 0, 0};
  UINT32 Physical = 0;
  const UINT8 Status = RepeatZentiCallWithBuffer1(kFactoryCopyFunction, &Record, sizeof(Record), &Physical, ZentiSmi_49h);
  // The answer comes back whatever the status; without a copy in there is
  // nothing of this call to bring back.
  if (Physical != 0) CopyFromPhysicalMemory(Physical, sizeof(Record), &Record);
  if (Status != ZENTI_SUCCESS) return ZentiFail("FuncZenti_49h", kZentiNotSuccess);
  if ((Record.Flags & RDI_FLAG_TYPE_NOT_RECOGNISED) != 0)
    return ZentiFail("FuncZenti_49h", u"BIOS cannot recognize the new type");
  TraceExit("FuncZenti_49h");
  return TRUE;
}
