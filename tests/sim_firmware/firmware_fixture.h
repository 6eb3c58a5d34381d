// The simulated firmware alone, on the board fixture. Calls go through the
// seam the driver uses, InvokeZentiSmi. Records are built and read with plain
// byte code (support/le_bytes.h), not with the simulator's own helpers.
#pragma once

#include <algorithm>
#include <cstdint>

#include "sim/firmware/smi_seam.h"
#include "support/board_fixture.h"
#include "uefi/base.h"

class FirmwareTest : public BoardTest {
 protected:
  // The registers the driver loads for a call.
  sim::ZentiRegisters Registers(uint8_t function, uint32_t ecx = 0, uint32_t esi = 0, uint32_t edi = 0) const {
    sim::ZentiRegisters regs;
    regs.eax = uint32_t{function} << 8 | board.smi.commandValue;
    regs.ebx = board.smi.callerSignature;
    regs.ecx = ecx;
    regs.edx = board.smi.commandPort;
    regs.esi = esi;
    regs.edi = edi;
    return regs;
  }
  // Through the seam, as a 24-byte block; the registers handed back.
  static sim::ZentiRegisters Smi(sim::ZentiRegisters regs) {
    uint32_t block[6] = {regs.eax, regs.ebx, regs.ecx, regs.edx, regs.esi, regs.edi};
    InvokeZentiSmi(block);
    return {block[0], block[1], block[2], block[3], block[4], block[5]};
  }
  sim::ZentiRegisters Call(uint8_t function, uint32_t ecx = 0, uint32_t esi = 0, uint32_t edi = 0) {
    return Smi(Registers(function, ecx, esi, edi));
  }

  // Pages below 256 MiB holding the bytes, zero beyond them up to size.
  uint32_t Buffer(const Bytes &bytes, size_t size = 0) {
    size = std::max(size, bytes.size());
    EFI_PHYSICAL_ADDRESS address = 0x0FFFFFFF;
    EXPECT_EQ(platform.Memory().AllocatePages(AllocateMaxAddress, EfiBootServicesData, EFI_SIZE_TO_PAGES(size),
                                              &address),
              EFI_SUCCESS);
    Bytes filled(EFI_SIZE_TO_PAGES(size) * EFI_PAGE_SIZE, 0);
    std::copy(bytes.begin(), bytes.end(), filled.begin());
    platform.Memory().Write(address, filled);
    return static_cast<uint32_t>(address);
  }
};
