// 1Bh: the image check by pieces. ECX the piece size, ESI the piece, EDI its
// flash address (for an EC piece, its offset in the EC image). The firmware
// asks for the next piece (28h) until it holds the pieces it wants, then
// answers its verdict (board.imageCheck).
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kLargestPiece = 0x10000;
constexpr uint8_t kNextPiece = 0x28;

}  // namespace

uint8_t ImageCheckFunction(ZentiCallContext &context) {
  const uint32_t size = context.in().ecx;
  if (size == 0 || size > kLargestPiece) return zenti_status::kInvalidParameter;
  auto data = context.Read(context.in().esi, size);
  if (!data) return zenti_status::kInvalidParameter;

  ImageCheck &check = context.board().imageCheck;
  const uint32_t address = context.in().edi;
  const bool resent = !check.received.empty() && check.received.back().address == address &&
                      check.received.back().data == *data;
  if (!resent) check.received.push_back({address, size, std::move(*data)});
  return check.received.size() < check.piecesWanted ? kNextPiece : check.verdict;
}

}  // namespace sim
