// 83h: the memory reserved for the tool: ECX command buffer address, EDX its
// size, ESI image buffer address, EDI its size. A board that names it in the
// ACPI ZENT table instead, or not at all, does not support 83h.
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {

uint8_t ReservedMemoryFunction(ZentiCallContext &context) {
  const ReservedMemory &reserved = context.board().reservedMemory;
  if (reserved.source != ReservedMemory::Source::Zenti83h) return zenti_status::kNotSupported;
  ZentiRegisters &regs = context.regs();
  regs.ecx = reserved.commandAddress;
  regs.edx = reserved.commandSize;
  regs.esi = reserved.imageAddress;
  regs.edi = reserved.imageSize;
  return zenti_status::kSuccess;
}

}  // namespace sim
