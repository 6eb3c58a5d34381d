// 48h: secure capsule flash. ESI the piece table (u32 count, u32 reserved,
// 512 x {u64 size, u64 address}), ECX the whole capsule's size (0: the
// support probe), EDI the "$EXT" flag block (u32 size 9, flag byte), which
// the firmware answers as "$EXO" with its own flags. CL: the after-flash
// action once a capsule was accepted.
#include <fstream>
#include <iterator>

#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"
#include "sim/uefi/platform.h"

namespace sim {
namespace {

constexpr uint32_t kCapsuleTableSize = 8 + 512 * 16;
constexpr uint32_t kFlagBlockSize = 9;
constexpr uint32_t kCapsuleMostPieces = 512;
constexpr uint8_t kEspMethod = 0x01;

// The capsule file on the first volume that holds one.
std::optional<std::vector<uint8_t>> CapsuleOnSystemPartition() {
  if (!Platform::Exists()) return std::nullopt;
  for (const auto &volume : Platform::Current().Volumes()) {
    std::optional<std::filesystem::path> path = volume->HostPath(kEspCapsuleFile);
    if (!path) continue;
    std::ifstream file(*path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
  }
  return std::nullopt;
}

bool SignatureChecks(const SecureFlash &secure, const std::vector<uint8_t> &capsule) {
  if (!secure.signedCapsule.empty()) return capsule == secure.signedCapsule;
  return bytes::HasAscii(capsule, 0, "$QTW");
}

}  // namespace

uint8_t SecureCapsuleFunction(ZentiCallContext &context) {
  SecureFlash &secure = context.board().secureFlash;
  if (!secure.supported) return zenti_status::kNotSupported;
  auto table = context.Read(context.in().esi, kCapsuleTableSize);
  auto flags = context.Read(context.in().edi, kFlagBlockSize);
  if (!table || !flags) return zenti_status::kInvalidParameter;
  if (!bytes::HasAscii(*flags, 0, "$EXT") || bytes::Get32(*flags, 4) != kFlagBlockSize)
    return zenti_status::kIncorrectFormat;

  SecureCapsuleCall call{context.in().ecx, bytes::Get8(*flags, 8), {}};
  std::vector<uint8_t> answer = *flags;
  bytes::PutAscii(answer, 0, "$EXO");
  bytes::Put8(answer, 8, secure.espMethod ? kEspMethod : 0);
  context.Write(context.in().edi, answer);

  const uint32_t count = bytes::Get32(*table, 0);
  for (uint32_t i = 0; i < count && i < kCapsuleMostPieces; ++i)
    call.pieces.push_back({bytes::Get64(*table, 8 + i * 16), bytes::Get64(*table, 16 + i * 16)});
  secure.calls.push_back(call);
  if (count > kCapsuleMostPieces) return zenti_status::kInvalidParameter;
  if (call.capsuleSize == 0) return zenti_status::kSuccess;

  ReceivedCapsule received;
  if (secure.espMethod && (call.flags & kEspMethod) != 0) {
    // The pieces are offsets in the file the tool left on the partition.
    uint64_t listed = 0;
    for (const CapsulePieceRecord &piece : call.pieces) listed += piece.size;
    auto file = CapsuleOnSystemPartition();
    if (!file || listed != call.capsuleSize || file->size() != call.capsuleSize)
      return zenti_status::kInvalidParameter;
    received.bytes = std::move(*file);
    received.fromEsp = true;
  } else {
    for (const CapsulePieceRecord &piece : call.pieces) {
      auto data = context.Read(piece.address, piece.size);
      if (!data || secure.pending.size() + data->size() > call.capsuleSize) {
        secure.pending.clear();
        return zenti_status::kInvalidParameter;
      }
      secure.pending.insert(secure.pending.end(), data->begin(), data->end());
    }
    if (secure.pending.size() < call.capsuleSize) return zenti_status::kSuccess;  // more chunks to come
    received.bytes = std::move(secure.pending);
    secure.pending.clear();
  }
  received.accepted = SignatureChecks(secure, received.bytes);
  secure.capsules.push_back(std::move(received));
  if (!secure.capsules.back().accepted) return secure.refusal;
  context.regs().SetCl(secure.afterFlashAction);
  return zenti_status::kSuccess;
}

}  // namespace sim
