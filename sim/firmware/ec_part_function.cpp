// 21h: the EC part information. CL and CH the size code of the tool's EC
// image, ESI a 52-byte record {"$BUFFER_"; u32 image size; 40 zero bytes}.
// The firmware answers the size code of its EC part in CL; for code FFh it
// lists the parts over the record: {"$ECINFO_"; u32 count; u32 size [10]}.
#include <algorithm>

#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kRecordSize = 52;
constexpr size_t kListedSizes = 10;
constexpr uint8_t kPartList = 0xFF;

}  // namespace

uint8_t EcPartFunction(ZentiCallContext &context) {
  EcFlash &ec = context.board().ec;
  if (!ec.present) return zenti_status::kNotSupported;
  auto record = context.Read(context.in().esi, kRecordSize);
  if (!record || !bytes::HasAscii(*record, 0, "$BUFFER_")) return zenti_status::kIncorrectFormat;
  ++ec.ecInfoQuestions;

  const uint8_t code = ec.parts.size() == 1 && !ec.listParts ? EcFlash::SizeCode(ec.parts[0]) : kPartList;
  context.regs().SetCl(code);
  if (code != kPartList) return zenti_status::kSuccess;

  std::fill(record->begin(), record->end(), 0);
  bytes::PutAscii(*record, 0, ec.listSignature ? "$ECINFO_" : "$BUFFER_");
  bytes::Put32(*record, 8, static_cast<uint32_t>(ec.parts.size()));
  for (size_t i = 0; i < std::min(ec.parts.size(), kListedSizes); ++i) bytes::Put32(*record, 12 + 4 * i, ec.parts[i]);
  if (!context.Write(context.in().esi, *record)) return zenti_status::kInvalidParameter;
  return zenti_status::kSuccess;
}

}  // namespace sim
