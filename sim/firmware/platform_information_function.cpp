// 11h: model name and BIOS version (320 bytes into EDI's buffer), the BIOS
// switch byte in AH and the extend switch in ECX. ESI's buffer carries the
// "$BUFFER_" record with its size.
#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kInputHeadSize = 12;
constexpr size_t kInformationSize = 320;
constexpr size_t kModelNameChars = 32;
constexpr size_t kVersionOffset = 64;
constexpr size_t kVersionChars = 128;

}  // namespace

uint8_t PlatformInformationFunction(ZentiCallContext &context) {
  auto input = context.Read(context.in().esi, kInputHeadSize);
  if (!input || !bytes::HasAscii(*input, 0, "$BUFFER_") || bytes::Get32(*input, 8) < kInputHeadSize)
    return zenti_status::kInvalidParameter;

  const Identity &identity = context.board().identity;
  bytes::Bytes information(kInformationSize, 0);
  bytes::PutUtf16(information, 0, identity.modelName, kModelNameChars);
  bytes::PutUtf16(information, kVersionOffset, identity.biosVersion, kVersionChars);
  if (!context.Write(context.in().edi, information)) return zenti_status::kInvalidParameter;

  context.regs().SetAh(identity.biosSwitch);
  context.regs().ecx = identity.extendSwitch;
  return zenti_status::kSuccess;
}

}  // namespace sim
