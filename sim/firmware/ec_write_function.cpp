// 20h: the EC write. ESI the block's data, EDI its size, CL the action, CH
// the block index. The firmware writes the block into the EC flash at
// index x size (a whole image in one call is block 0) and records it.
#include <algorithm>

#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {

uint8_t EcWriteFunction(ZentiCallContext &context) {
  EcFlash &ec = context.board().ec;
  if (!ec.present) return zenti_status::kNotSupported;
  const uint32_t size = context.in().edi;
  const uint8_t index = context.in().ch();
  const uint64_t offset = uint64_t{index} * size;
  if (size == 0 || offset >= ec.Size()) return zenti_status::kInvalidParameter;
  auto data = context.Read(context.in().esi, size);
  if (!data) return zenti_status::kInvalidParameter;

  const size_t kept = static_cast<size_t>(std::min<uint64_t>(size, ec.Size() - offset));
  if (ec.contents.size() < offset + kept) ec.contents.resize(offset + kept, 0xFF);
  std::copy_n(data->begin(), kept, ec.contents.begin() + static_cast<long>(offset));
  ec.writes.push_back({index, size, context.in().cl()});
  return zenti_status::kSuccess;
}

}  // namespace sim
