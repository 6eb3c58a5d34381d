// The host build's register-level soft-SMI routine: where the driver's UEFI
// build writes AL to port DX and counts down, the simulator hands the block
// to the simulated firmware and returns at once.
#include "sim/firmware/smi_seam.h"

#include <cstring>

#include "sim/firmware/zenti_handler.h"
#include "sim/uefi/failure.h"

extern "C" void EFIAPI InvokeZentiSmi(void *Block) {
  if (Block == nullptr) {
    sim::ReportFailure("InvokeZentiSmi: no register block");
    return;
  }
  sim::ZentiRegisters regs;
  std::memcpy(&regs, Block, sizeof regs);
  // Without a firmware the SMI reaches no handler and the registers stay.
  if (sim::ZentiHandler *handler = sim::ZentiHandler::Current()) handler->Invoke(regs);
  std::memcpy(Block, &regs, sizeof regs);
}

extern "C" uint8_t EFIAPI ZentiBufferCopyRefused(void) {
  sim::ZentiHandler *handler = sim::ZentiHandler::Current();
  return handler != nullptr && handler->TakeCopyFault() ? 1 : 0;
}
