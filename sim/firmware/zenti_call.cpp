/*
 * Returns the index-th read's bytes, or a shared static empty vector when the index is out of
 * range.
 */
#include "sim/firmware/zenti_call.h"

namespace sim {

const std::vector<uint8_t> &ZentiCall::Request(std::size_t index) const {
  static const std::vector<uint8_t> kNone;
  return index < reads.size() ? reads[index].bytes : kNone;
}

}  // namespace sim
