// 4Ch: the OEM secure flash. ESI the piece table (u32 count, u32 reserved,
// 512 x {u64 size, u64 address}), ECX the whole file's size (0: the probe),
// EDI the pass (1 checks the signature, 0 flashes). AH: bit 0 signature
// valid, bit 1 the FD may go through the block update, bit 2 flash done; CL
// the after-flash action (board.oemSecureFlash).
#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kTableSize = 8 + 512 * 16;
constexpr uint32_t kMostPieces = 512;
constexpr uint8_t kSignatureValid = 0x01;
constexpr uint8_t kFdRouteAllowed = 0x02;
constexpr uint8_t kDone = 0x04;

}  // namespace

uint8_t OemSecureFlashFunction(ZentiCallContext &context) {
  OemSecureFlash &oem = context.board().oemSecureFlash;
  if (!oem.supported) return zenti_status::kNotSupported;
  const uint32_t pass = context.in().edi;
  const uint32_t size = context.in().ecx;
  if (pass > 1) return zenti_status::kInvalidParameter;
  auto table = context.Read(context.in().esi, kTableSize);
  if (!table) return zenti_status::kInvalidParameter;
  OemSecureCall call{static_cast<uint8_t>(pass), size, {}};
  const uint32_t count = bytes::Get32(*table, 0);
  if (count > kMostPieces) return zenti_status::kInvalidParameter;
  for (uint32_t i = 0; i < count && size != 0; ++i) {
    auto piece = context.Read(bytes::Get64(*table, 16 + i * 16), bytes::Get64(*table, 8 + i * 16));
    if (!piece || call.file.size() + piece->size() > size) return zenti_status::kInvalidParameter;
    call.file.insert(call.file.end(), piece->begin(), piece->end());
  }
  if (call.file.size() != size) return zenti_status::kInvalidParameter;
  oem.calls.push_back(std::move(call));
  if (size == 0) return zenti_status::kSuccess;

  uint8_t flags = oem.signatureValid ? kSignatureValid : 0;
  if (pass == 1 && !oem.signatureValid && oem.allowFdRoute) flags |= kFdRouteAllowed;
  if (pass == 0 && oem.signatureValid && oem.flashDone) flags |= kDone;
  context.regs().SetAh(flags);
  if (pass == 0) context.regs().SetCl(oem.afterFlashAction);
  return zenti_status::kSuccess;
}

}  // namespace sim
