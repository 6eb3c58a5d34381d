// 45h: the conditional-data check. ECX points at the request
// {"$CHKCNDI"; u32 size = length + 16; u8 type; u8 format; u16 length; data},
// answered in place: {"$CHKCNDO"; u32 size = 13 + answer length; u8 flags;
// answer}. Flags FFh: the type is not known; bit 0 the data passes; bit 7 a
// value is returned in ESI. Type 6 (an EC version trailer) is answered with
// the EC's current version string; type 4 (a BIOS version) fails below the
// board's lowest allowed version.
#include <algorithm>

#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kLargestData = 4096;
constexpr uint32_t kAnswerHeaderSize = 13;
constexpr uint8_t kBiosVersionType = 4;
constexpr uint8_t kEcVersionType = 6;
constexpr uint8_t kTypeNotKnown = 0xFF;
constexpr uint8_t kPass = 0x01;
constexpr uint8_t kValueReturned = 0x80;

// A BIOS version below the board's floor is refused.
bool IsBelowFloor(const ConditionalData &check, uint8_t type, const bytes::Bytes &data) {
  if (type != kBiosVersionType || check.lowestBiosVersion.empty()) return false;
  return std::string(data.begin(), data.end()) < check.lowestBiosVersion;
}

}  // namespace

uint8_t ConditionalDataFunction(ZentiCallContext &context) {
  ConditionalData &check = context.board().conditionalData;
  if (!check.supported) return zenti_status::kNotSupported;
  const uint32_t address = context.in().ecx;
  auto header = context.Read(address, kHeaderSize);
  if (!header || !bytes::HasAscii(*header, 0, "$CHKCNDI")) return zenti_status::kIncorrectFormat;
  const uint16_t length = bytes::Get16(*header, 14);
  const uint8_t format = bytes::Get8(*header, 13);
  if (length > kLargestData || bytes::Get32(*header, 8) != length + kHeaderSize || format > 3)
    return zenti_status::kInvalidParameter;
  auto data = context.Read(address + kHeaderSize, length);
  if (!data) return zenti_status::kInvalidParameter;
  const uint8_t type = bytes::Get8(*header, 12);
  check.received.push_back({type, format, *data});

  std::string answer;
  uint8_t flags = kTypeNotKnown;
  if (std::find(check.knownTypes.begin(), check.knownTypes.end(), type) != check.knownTypes.end()) {
    flags = check.pass && !IsBelowFloor(check, type, *data) ? kPass : 0;
    if (check.extraValue) {
      flags |= kValueReturned;
      context.regs().esi = *check.extraValue;
    }
    if (type == kEcVersionType) answer = check.ecVersion.substr(0, kLargestData);
  }
  bytes::Bytes out(kAnswerHeaderSize + answer.size(), 0);
  bytes::PutAscii(out, 0, "$CHKCNDO");
  bytes::Put32(out, 8, static_cast<uint32_t>(out.size()));
  bytes::Put8(out, 12, flags);
  bytes::PutAscii(out, kAnswerHeaderSize, answer);
  if (!context.Write(address, out)) return zenti_status::kInvalidParameter;
  return zenti_status::kSuccess;
}

}  // namespace sim
