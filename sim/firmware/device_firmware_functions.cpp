// 23h, 24h, 25h: ECX points at the table, ESI at the data.
// 23h "DFII" {tag; u32 16; u8 type; 3 bytes; u32 data size}: the answer
// "DFIO" (103 bytes) goes over the table {tag; u32 size; u32 ROM part size;
// CHAR16 description[40]; u32 block size; u32 block count; u8 reset; u8
// convert; u8 skip}; with data, the converted image goes over the data.
// 24h "DFRI" and 25h "DFWI" {tag; u32 20; u8 type; 3 bytes; u32 size; u32
// offset}: 24h answers the bytes at ESI and their number in ECX.
#include <algorithm>

#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kInfoTableSize = 16;
constexpr uint32_t kAccessTableSize = 20;
constexpr uint32_t kDeviceFirmwareAnswerSize = 103;
constexpr size_t kDescriptionChars = 40;
constexpr uint32_t kLargestTransfer = 0x1000000;

struct Access {
  SimDevice *device;
  uint32_t size;
  uint32_t offset;
};

std::optional<Access> ReadAccessTable(ZentiCallContext &context, std::string_view tag) {
  auto table = context.Read(context.in().ecx, kAccessTableSize);
  if (!table || !bytes::HasAscii(*table, 0, tag) || bytes::Get32(*table, 4) != kAccessTableSize) return std::nullopt;
  SimDevice *device = context.board().deviceFirmware.Find(bytes::Get8(*table, 8));
  const uint32_t size = bytes::Get32(*table, 12);
  if (device == nullptr || size > kLargestTransfer) return std::nullopt;
  return Access{device, size, bytes::Get32(*table, 16)};
}

bytes::Bytes InfoAnswer(const SimDevice &device) {
  bytes::Bytes answer(kDeviceFirmwareAnswerSize, 0);
  bytes::PutAscii(answer, 0, "DFIO");
  bytes::Put32(answer, 4, kDeviceFirmwareAnswerSize);
  bytes::Put32(answer, 8, device.romPartSize);
  if (device.descriptionUnterminated) {
    for (size_t i = 0; i < kDescriptionChars; ++i) bytes::Put16(answer, 12 + 2 * i, u'X');
  } else {
    bytes::PutUtf16(answer, 12, device.description, kDescriptionChars - 1);
  }
  bytes::Put32(answer, 92, device.blockSize);
  bytes::Put32(answer, 96, device.blockCount);
  bytes::Put8(answer, 100, device.resetRequired);
  bytes::Put8(answer, 101, device.convertRequired);
  bytes::Put8(answer, 102, device.skip);
  return answer;
}

}  // namespace

uint8_t DeviceFirmwareInfoFunction(ZentiCallContext &context) {
  auto table = context.Read(context.in().ecx, kInfoTableSize);
  if (!table || !bytes::HasAscii(*table, 0, "DFII") || bytes::Get32(*table, 4) != kInfoTableSize)
    return zenti_status::kInvalidParameter;
  SimDevice *device = context.board().deviceFirmware.Find(bytes::Get8(*table, 8));
  const uint32_t dataSize = bytes::Get32(*table, 12);
  if (device == nullptr || dataSize > kLargestTransfer) return zenti_status::kInvalidParameter;
  if (dataSize != 0) {
    auto image = context.Read(context.in().esi, dataSize);
    if (!image) return zenti_status::kInvalidParameter;
    const uint64_t convertedSize = uint64_t{device->blockCount} * device->blockSize;
    if (convertedSize > kLargestTransfer) return zenti_status::kInvalidParameter;
    bytes::Bytes converted(convertedSize, 0xFF);
    for (size_t i = 0; i < converted.size() && i < image->size(); ++i) converted[i] = (*image)[i] ^ device->convertKey;
    if (!context.Write(context.in().esi, converted)) return zenti_status::kInvalidParameter;
    ++device->conversions;
  }
  if (!context.Write(context.in().ecx, InfoAnswer(*device))) return zenti_status::kInvalidParameter;
  return zenti_status::kSuccess;
}

uint8_t DeviceFirmwareReadFunction(ZentiCallContext &context) {
  auto access = ReadAccessTable(context, "DFRI");
  if (!access) return zenti_status::kInvalidParameter;
  SimDevice &device = *access->device;
  device.reads.push_back(access->offset);
  const uint32_t answered = device.readSizeAnswer.value_or(access->size);
  bytes::Bytes data(std::min(answered, access->size), 0xFF);
  for (size_t i = 0; i < data.size(); ++i) {
    const uint64_t at = uint64_t{access->offset} + i;
    if (at < device.contents.size()) data[i] = device.contents[at];
    if (device.readBackDiffers) data[i] ^= 0xA5;
  }
  if (!context.Write(context.in().esi, data)) return zenti_status::kInvalidParameter;
  context.regs().ecx = answered;
  return zenti_status::kSuccess;
}

uint8_t DeviceFirmwareWriteFunction(ZentiCallContext &context) {
  auto access = ReadAccessTable(context, "DFWI");
  if (!access) return zenti_status::kInvalidParameter;
  auto data = context.Read(context.in().esi, access->size);
  if (!data) return zenti_status::kInvalidParameter;
  SimDevice &device = *access->device;
  const size_t end = size_t{access->offset} + access->size;
  if (end > kLargestTransfer) return zenti_status::kInvalidParameter;
  if (device.contents.size() < end) device.contents.resize(end, 0xFF);
  std::copy(data->begin(), data->end(), device.contents.begin() + access->offset);
  device.writes.push_back(access->offset);
  return zenti_status::kSuccess;
}

}  // namespace sim
