// 10h: the tool introduces itself ("$VER" ... "$ZENTI" record in EDI's
// buffer); the firmware answers over it with 1024 bytes (power, vendor ID,
// "$BIOSCHK", optional "$CMDFILT"), AH permission and CX interface version.
#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kToolInformationSize = 18;
constexpr size_t kPlatformStatusAnswerSize = 1024;

void PutCommandFilter(std::span<uint8_t> answer, const CommandFilter &filter) {
  bytes::Bytes block(12, 0);
  bytes::PutAscii(block, 0, "$CMDFILT");
  bytes::Put32(block, 8, filter.declaredSize ? *filter.declaredSize : static_cast<uint32_t>(12 + filter.mask.size()));
  block.insert(block.end(), filter.mask.begin(), filter.mask.end());
  // A block placed near the end is cut there, as a firmware with a short
  // answer area would leave it.
  for (size_t i = 0; i < block.size() && filter.offset + i < answer.size(); ++i) answer[filter.offset + i] = block[i];
}

}  // namespace

uint8_t PlatformStatusFunction(ZentiCallContext &context) {
  const uint32_t address = context.in().edi;
  auto request = context.Read(address, kToolInformationSize);
  if (!request || !bytes::HasAscii(*request, 0, "$VER") || !bytes::HasAscii(*request, 9, "$ZENTI"))
    return zenti_status::kInvalidParameter;

  const Board &board = context.board();
  bytes::Bytes answer(kPlatformStatusAnswerSize, 0);
  bytes::Put8(answer, 0, board.power.acPresent ? 1 : 0);
  bytes::Put8(answer, 1, board.power.batteryPresent ? board.power.batteryPercent : 0);
  bytes::Put8(answer, 2, board.power.batteryBound);
  bytes::Put32(answer, 3, board.permission.help1);
  bytes::Put32(answer, 7, board.permission.help2);
  bytes::Put16(answer, 11, board.identity.vendorId);
  if (board.biosCheck.present) {
    bytes::PutAscii(answer, 13, "$BIOSCHK");
    bytes::Put32(answer, 21, board.biosCheck.structureSize);
    bytes::Put8(answer, 25, board.biosCheck.checkBvdt);
  }
  if (board.commandFilter.present) PutCommandFilter(answer, board.commandFilter);
  if (!context.Write(address, answer)) return zenti_status::kInvalidParameter;

  context.regs().SetAh(board.permission.permission);
  context.regs().SetCx(board.permission.interfaceVersion);
  return zenti_status::kSuccess;
}

}  // namespace sim
