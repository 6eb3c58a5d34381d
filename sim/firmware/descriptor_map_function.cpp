// 17h: ECX bytes of an image's start at ESI (its flash descriptor, or zeros
// when the tool has no image); the answer into EDI's 512 bytes: the board's
// regions from byte 0, the image's from byte 256, each a list of
// {u8 type; u32 offset; u32 size; u8 access} ended by type FFh when there is
// room. The image's regions are answered only when an image was offered.
#include <algorithm>

#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr size_t kAnswerSize = 512;
constexpr size_t kMapSize = 256;
constexpr size_t kEntrySize = 10;
constexpr uint8_t kEndOfMap = 0xFF;
constexpr uint32_t kLargestImage = 0x1000;

void PutMap(bytes::Bytes &answer, size_t at, const std::vector<DescriptorRegion> &regions) {
  size_t offset = at;
  for (const DescriptorRegion &region : regions) {
    if (offset + kEntrySize > at + kMapSize) return;  // no room for more, nor for the end mark
    bytes::Put8(answer, offset, region.type);
    bytes::Put32(answer, offset + 1, region.offset);
    bytes::Put32(answer, offset + 5, region.size);
    bytes::Put8(answer, offset + 9, region.access);
    offset += kEntrySize;
  }
  bytes::Put8(answer, offset, kEndOfMap);
}

}  // namespace

uint8_t DescriptorMapFunction(ZentiCallContext &context) {
  const uint32_t imageSize = context.in().ecx;
  if (imageSize > kLargestImage) return zenti_status::kInvalidParameter;
  auto image = context.Read(context.in().esi, imageSize);
  if (!image) return zenti_status::kInvalidParameter;
  const bool imageGiven = std::any_of(image->begin(), image->end(), [](uint8_t b) { return b != 0; });

  const FlashRom &flash = context.board().flash;
  bytes::Bytes answer(kAnswerSize, 0);
  PutMap(answer, 0, flash.descriptorMap);
  PutMap(answer, kMapSize, imageGiven ? flash.imageDescriptorMap : std::vector<DescriptorRegion>{});
  if (!context.Write(context.in().edi, answer)) return zenti_status::kInvalidParameter;
  return zenti_status::kSuccess;
}

}  // namespace sim
