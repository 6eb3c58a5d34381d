// 4Dh: the firmware's verdict on an image. ECX the size of the piece at EDI
// (0 on the first call of a check, which sends none). The firmware answers
// 28h with the size (ECX) and flash address (EDI) of the next piece it wants,
// 20h with its verdict bits in ESI, 00h to allow without a look, or EFh
// (board.firmwareVerdict).
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint8_t kSendPiece = 0x28;
constexpr uint8_t kVerdict = 0x20;

}  // namespace

uint8_t FirmwareVerdictFunction(ZentiCallContext &context) {
  FirmwareVerdict &check = context.board().firmwareVerdict;
  if (check.mode == FirmwareVerdict::Mode::NotSupported) return zenti_status::kNotSupported;
  const uint32_t size = context.in().ecx;
  if (size == 0) {
    ++check.checks;
    check.nextAsk = 0;
  } else {
    // The piece must be the one asked for last.
    if (check.nextAsk == 0 || size != check.asks[check.nextAsk - 1].size) return zenti_status::kInvalidParameter;
    auto data = context.Read(context.in().edi, size);
    if (!data) return zenti_status::kInvalidParameter;
    check.received.push_back({check.asks[check.nextAsk - 1].address, std::move(*data)});
  }
  if (check.mode == FirmwareVerdict::Mode::Allow) return zenti_status::kSuccess;
  if (check.nextAsk < check.asks.size()) {
    const VerdictPieceAsk &ask = check.asks[check.nextAsk++];
    context.regs().ecx = ask.size;
    context.regs().edi = ask.address;
    return kSendPiece;
  }
  context.regs().esi = check.verdictBits;
  return kVerdict;
}

}  // namespace sim
