/*
 * Runs the PFAT side of the block exchange. A status query with a non-zero value stores the
 * announced size in pendingSize and reports the largest block. The next block is taken only
 * against that size, checked, written to flash, and its outcome kept in lastResult for the result
 * query. pendingSize links the query to the block that follows it, and TakePfatBlock dereferences
 * it unchecked, so callers must see PfatBlockPending true first.
 */
#include "sim/firmware/pfat_blocks.h"

#include "sim/firmware/flash_store.h"
#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint16_t kReturnCodeValid = 0x2000;
constexpr uint32_t kHeaderFields = 16;

// Sums the bytes in [from, to) in 32 bits, wrapping on overflow, to give the value the certificate
// must match.
uint32_t ByteSum(const std::vector<uint8_t> &bytes, size_t from, size_t to) {
  uint32_t sum = 0;
  for (size_t i = from; i < to; ++i) sum += bytes[i];
  return sum;
}

// The block's outcome: 0, or the code of its refusal.
uint64_t CheckAndWrite(Board &board, PfatBlockReceived &received, const std::vector<uint8_t> &block) {
  // Address and size go into received before any check, so a refused block still records where it
  // aimed.
  PfatFirmware &pfat = board.pfat;
  if (block.size() < kHeaderFields) return pfat.badBlockCode;
  const uint64_t headerSize = bytes::Get32(block, 0);
  const uint64_t dataSize = bytes::Get32(block, 8);
  const uint64_t certificateSize = bytes::Get32(block, 12);
  received.address = bytes::Get32(block, 4);
  received.size = static_cast<uint32_t>(dataSize);
  // The sizes are widened to 64 bits so their sum cannot wrap; header 16, data 1000h and
  // certificate 4 need a block of exactly 1014h bytes.
  if (headerSize < kHeaderFields || certificateSize < 4 || headerSize + dataSize + certificateSize != block.size())
    return pfat.badBlockCode;
  const FlashRom &flash = board.flash;
  if (received.address < flash.Base() || uint64_t{received.address} + dataSize > 0x100000000ull)
    return pfat.badBlockCode;
  const size_t certificateAt = static_cast<size_t>(headerSize + dataSize);
  // The first 4 bytes after the data must equal the 32-bit sum of the header and data bytes plus
  // signingKey.
  if (bytes::Get32(block, certificateAt) != ByteSum(block, 0, certificateAt) + pfat.signingKey)
    return pfat.certificateRefusedCode;
  // Compared with the blocks already recorded, so refuseBlock is the zero-based index of the block
  // to refuse.
  if (pfat.refuseBlock && *pfat.refuseBlock == pfat.blocks.size()) return pfat.refuseCode;
  WriteFlash(board.flash, received.address,
             std::span<const uint8_t>(block.data() + headerSize, static_cast<size_t>(dataSize)));
  return 0;
}

}  // namespace

// A status query with value 0, or any other type, leaves reply and pendingSize untouched.
void AnswerPfatQuery(Board &board, uint8_t type, uint32_t value, ExtraDataReply &reply) {
  if (type == kPfatStatusType && value != 0) {
    reply.dataSize = board.pfat.largestBlock;
    board.pfat.pendingSize = value;
  } else if (type == kPfatResultType) {
    reply.flags = kReturnCodeValid;
    reply.returnCode = board.pfat.lastResult;
  }
}

bool PfatBlockPending(const Board &board) { return board.pfat.pendingSize.has_value(); }

uint8_t TakePfatBlock(Board &board, uint8_t flag, uint8_t number, const std::vector<uint8_t> &block) {
  PfatFirmware &pfat = board.pfat;
  const uint32_t announced = *pfat.pendingSize;
  // The announcement is consumed before the size check, so after a mismatched block the next 42h
  // is no longer a PFAT block.
  pfat.pendingSize.reset();
  // On a mismatch nothing is recorded and lastResult keeps the previous outcome.
  if (block.size() != announced) return zenti_status::kInvalidParameter;
  PfatBlockReceived received{number, flag, 0, 0, 0};
  received.result = CheckAndWrite(board, received, block);
  pfat.lastResult = received.result;
  pfat.blocks.push_back(received);
  return zenti_status::kSuccess;
}

}  // namespace sim
