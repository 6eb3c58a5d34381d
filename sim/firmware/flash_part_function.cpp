// 13h: the flash part into EDI's 72-byte record {u8 size code; char[31]
// maker; char[32] part name; u32 device id; u32 size in bytes} and its erase
// blocks into ESI's 1024-byte list of {u16 size in 256-byte units; u16 count},
// ended by size FFFFh when there is room.
#include "sim/firmware/flash_geometry.h"
#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"
#include "sim/uefi/failure.h"

namespace sim {
namespace {

constexpr size_t kInfoSize = 72;
constexpr size_t kVendorOffset = 1;
constexpr size_t kVendorChars = 30;  // a NUL stays in the 31-byte field
constexpr size_t kTypeOffset = 32;
constexpr size_t kTypeChars = 31;
constexpr size_t kDeviceIdOffset = 64;
constexpr size_t kSizeSpecifiedOffset = 68;

constexpr size_t kBlockListSize = 1024;
constexpr size_t kFlashPartEntrySize = 4;
constexpr uint32_t kUnit = 256;
constexpr uint16_t kMaxCount = 0xFFFF;
constexpr uint16_t kEndOfList = 0xFFFF;

bytes::Bytes InfoRecord(const FlashRom &flash) {
  bytes::Bytes info(kInfoSize, 0);
  bytes::Put8(info, 0, flash.part.sizeIndex.value_or(SizeIndexFor(flash.size)));
  bytes::PutAscii(info, kVendorOffset, flash.part.vendor.substr(0, kVendorChars));
  bytes::PutAscii(info, kTypeOffset, flash.part.partName.substr(0, kTypeChars));
  bytes::Put32(info, kDeviceIdOffset, flash.part.deviceId);
  bytes::Put32(info, kSizeSpecifiedOffset, flash.size);
  return info;
}

// Groups of more than FFFFh blocks take several entries.
bytes::Bytes BlockList(const FlashRom &flash) {
  bytes::Bytes list(kBlockListSize, 0);
  size_t offset = 0;
  auto put = [&](uint16_t units, uint16_t count) {
    if (offset + kFlashPartEntrySize > list.size()) return;
    bytes::Put16(list, offset, units);
    bytes::Put16(list, offset + 2, count);
    offset += kFlashPartEntrySize;
  };
  for (const FlashBlockGroup &group : BlockGroupsOf(flash)) {
    if (group.blockSize % kUnit != 0 || group.blockSize / kUnit >= kEndOfList) {
      ReportFailure("simulated firmware: 13h cannot describe a block of " + std::to_string(group.blockSize) + " bytes");
      continue;
    }
    const auto units = static_cast<uint16_t>(group.blockSize / kUnit);
    for (uint32_t left = group.count; left != 0;) {
      const uint16_t count = left > kMaxCount ? kMaxCount : static_cast<uint16_t>(left);
      put(units, count);
      left -= count;
    }
  }
  put(kEndOfList, 0);
  return list;
}

}  // namespace

uint8_t FlashPartFunction(ZentiCallContext &context) {
  const FlashRom &flash = context.board().flash;
  if (!context.Write(context.in().edi, InfoRecord(flash))) return zenti_status::kInvalidParameter;
  if (!context.Write(context.in().esi, BlockList(flash))) return zenti_status::kInvalidParameter;
  return zenti_status::kSuccess;
}

}  // namespace sim
