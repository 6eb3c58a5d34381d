// 12h: the private regions into ESI's buffer as {u32 start; u32 size},
// ended by a start of 000000FFh, and the protection regions into EDI's as
// {u8 type; u32 start; u32 size}, ended by type FFh. Each list has room for
// 100 entries and its end mark; a list of 100 has no end mark.
#include <algorithm>

#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr size_t kMaxEntries = 100;
constexpr size_t kPrivateEntrySize = 8;
constexpr size_t kProtectEntrySize = 9;
constexpr uint32_t kPrivateEnd = 0x000000FF;
constexpr uint8_t kProtectEnd = 0xFF;

bytes::Bytes PrivateList(const FlashRom &flash) {
  const size_t n = std::min(flash.privateRegions.size(), kMaxEntries);
  bytes::Bytes list(n * kPrivateEntrySize + (n < kMaxEntries ? 4 : 0), 0);
  for (size_t i = 0; i < n; ++i) {
    bytes::Put32(list, i * kPrivateEntrySize, flash.privateRegions[i].start);
    bytes::Put32(list, i * kPrivateEntrySize + 4, flash.privateRegions[i].size);
  }
  if (n < kMaxEntries) bytes::Put32(list, n * kPrivateEntrySize, kPrivateEnd);
  return list;
}

bytes::Bytes ProtectList(const FlashRom &flash) {
  const size_t n = std::min(flash.protectRegions.size(), kMaxEntries);
  bytes::Bytes list(n * kProtectEntrySize + (n < kMaxEntries ? 1 : 0), 0);
  for (size_t i = 0; i < n; ++i) {
    const ProtectRegion &region = flash.protectRegions[i];
    bytes::Put8(list, i * kProtectEntrySize, region.type);
    bytes::Put32(list, i * kProtectEntrySize + 1, region.start);
    bytes::Put32(list, i * kProtectEntrySize + 5, region.size);
  }
  if (n < kMaxEntries) bytes::Put8(list, n * kProtectEntrySize, kProtectEnd);
  return list;
}

}  // namespace

uint8_t RomMapFunction(ZentiCallContext &context) {
  const FlashRom &flash = context.board().flash;
  if (!context.Write(context.in().esi, PrivateList(flash))) return zenti_status::kInvalidParameter;
  if (!context.Write(context.in().edi, ProtectList(flash))) return zenti_status::kInvalidParameter;
  return zenti_status::kSuccess;
}

}  // namespace sim
