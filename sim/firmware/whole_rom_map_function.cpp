// 1Eh: the whole ROM map into EDI's 3328-byte buffer, 13-byte items
// {u8 type; u32 start; u32 size; u32 attributes} ended by type FFh.
#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr size_t kRomMapAnswerSize = 3328;
constexpr size_t kItemSize = 13;
constexpr uint8_t kRomMapEndOfList = 0xFF;

}  // namespace

uint8_t WholeRomMapFunction(ZentiCallContext &context) {
  bytes::Bytes answer(kRomMapAnswerSize, 0);
  size_t offset = 0;
  for (const RomRegion &region : context.board().flash.wholeRomMap) {
    if (offset + kItemSize > answer.size()) break;  // the rest does not fit the answer
    bytes::Put8(answer, offset, region.type);
    bytes::Put32(answer, offset + 1, region.start);
    bytes::Put32(answer, offset + 5, region.size);
    bytes::Put32(answer, offset + 9, region.attributes);
    offset += kItemSize;
  }
  if (offset < answer.size()) answer[offset] = kRomMapEndOfList;
  if (!context.Write(context.in().edi, answer)) return zenti_status::kInvalidParameter;
  return zenti_status::kSuccess;
}

}  // namespace sim
