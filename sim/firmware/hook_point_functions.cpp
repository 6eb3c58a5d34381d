// 1Fh: a hook point in ECX, answered with the board's result in EDI.
// 16h: the flash-complete request: CH clear-CMOS, CL action, and in ESI's
// buffer "$FINISHI", u32 13, u8 status.
#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kCompleteRecordSize = 13;

}  // namespace

uint8_t HookPointFunction(ZentiCallContext &context) {
  HookPoints &hooks = context.board().hookPoints;
  const uint32_t point = context.in().ecx;
  hooks.received.push_back(point);
  if (auto it = hooks.results.find(point); it != hooks.results.end()) context.regs().edi = it->second;
  return zenti_status::kSuccess;
}

uint8_t FlashCompleteFunction(ZentiCallContext &context) {
  auto record = context.Read(context.in().esi, kCompleteRecordSize);
  if (!record || !bytes::HasAscii(*record, 0, "$FINISHI") || bytes::Get32(*record, 8) != kCompleteRecordSize)
    return zenti_status::kInvalidParameter;
  context.board().completions.push_back({context.in().ch(), context.in().cl(), bytes::Get8(*record, 12)});
  return zenti_status::kSuccess;
}

}  // namespace sim
