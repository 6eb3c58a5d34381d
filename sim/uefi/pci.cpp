/*
 * Keeps a sparse PCI configuration space in a map keyed by bus, device, function and register, and
 * serves it through the root bridge protocol's Pci.Read and Pci.Write, which find the
 * PciConfigSpace and call Access. Wider reads and writes are made of byte accesses in
 * little-endian order, so each unwritten byte reads as FFh on its own. Memory and I/O accesses are
 * refused. The constructor writes the host bridge's IDs, class and subsystem fields at 00:00.0.
 */
#include "sim/uefi/pci.h"

#include <cstring>

namespace sim {
namespace {

using PciInstance = ProtocolInstance<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL, PciConfigSpace>;

EFI_STATUS EFIAPI PciRead(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                          UINT64 Address, UINTN Count, VOID *Buffer) {
  return PciInstance::From(This)->Access(false, Width, Address, Count, Buffer);
}
EFI_STATUS EFIAPI PciWrite(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                           UINT64 Address, UINTN Count, VOID *Buffer) {
  return PciInstance::From(This)->Access(true, Width, Address, Count, Buffer);
}
EFI_STATUS EFIAPI Unsupported(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH, UINT64, UINTN,
                              VOID *) {
  return EFI_UNSUPPORTED;
}

}  // namespace

PciConfigSpace::PciConfigSpace() {
  protocol_.self = this;
  protocol_.proto.Mem = {Unsupported, Unsupported};
  protocol_.proto.Io = {Unsupported, Unsupported};
  protocol_.proto.Pci = {PciRead, PciWrite};
  Write16(0, 0, 0, 0x00, kHostBridgeVendorId);
  Write16(0, 0, 0, 0x02, kHostBridgeDeviceId);
  Write8(0, 0, 0, 0x0B, 0x06);  // class: bridge, host bridge
  // Written as zero so that the subsystem IDs read 0000h rather than FFFFh until a test sets them.
  Write16(0, 0, 0, 0x2C, 0x0000);
  Write16(0, 0, 0, 0x2E, 0x0000);
}

uint8_t PciConfigSpace::Read8(uint8_t bus, uint8_t dev, uint8_t func, uint16_t reg) const {
  auto it = bytes_.find(Key(bus, dev, func, reg));
  return it == bytes_.end() ? 0xFF : it->second;
}
uint16_t PciConfigSpace::Read16(uint8_t bus, uint8_t dev, uint8_t func, uint16_t reg) const {
  // The low byte comes from reg, e.g. 86h at register 0 and 80h at register 1 read as 8086h.
  return static_cast<uint16_t>(Read8(bus, dev, func, reg) | Read8(bus, dev, func, reg + 1) << 8);
}
uint32_t PciConfigSpace::Read32(uint8_t bus, uint8_t dev, uint8_t func, uint16_t reg) const {
  return Read16(bus, dev, func, reg) | static_cast<uint32_t>(Read16(bus, dev, func, reg + 2)) << 16;
}
void PciConfigSpace::Write8(uint8_t bus, uint8_t dev, uint8_t func, uint16_t reg, uint8_t value) {
  bytes_[Key(bus, dev, func, reg)] = value;
}
void PciConfigSpace::Write16(uint8_t bus, uint8_t dev, uint8_t func, uint16_t reg, uint16_t value) {
  Write8(bus, dev, func, reg, static_cast<uint8_t>(value));
  Write8(bus, dev, func, reg + 1, static_cast<uint8_t>(value >> 8));
}
void PciConfigSpace::Write32(uint8_t bus, uint8_t dev, uint8_t func, uint16_t reg, uint32_t value) {
  Write16(bus, dev, func, reg, static_cast<uint16_t>(value));
  Write16(bus, dev, func, reg + 2, static_cast<uint16_t>(value >> 16));
}

EFI_STATUS PciConfigSpace::Access(bool write, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width, UINT64 address,
                                  UINTN count, VOID *buffer) {
  // Counted before any check, so refused and failing calls are counted too.
  ++accesses_;
  // Widths beyond EfiPciWidthUint64 in the enumeration are refused, so only the plain 1-, 2-, 4-
  // and 8-byte widths move data.
  if (buffer == nullptr || width > EfiPciWidthUint64) return EFI_INVALID_PARAMETER;
  if (accessStatus_ != EFI_SUCCESS) return accessStatus_;
  // Address: bus 31..24, device 23..16, function 15..8, register 7..0, or an
  // extended register in bits 63..32.
  auto bus = static_cast<uint8_t>(address >> 24);
  auto dev = static_cast<uint8_t>((address >> 16) & 0x1F);
  auto func = static_cast<uint8_t>((address >> 8) & 0x07);
  // A nonzero value in bits 63..32 selects an extended register and the low byte is ignored; a
  // zero there falls back to the low byte.
  uint32_t reg = (address >> 32) != 0 ? static_cast<uint32_t>(address >> 32) : static_cast<uint32_t>(address & 0xFF);
  // The width value is the log2 of the byte count, e.g. EfiPciWidthUint32 (2) gives 4 bytes.
  unsigned bytes = 1u << width;
  // Keeps the access inside 1000h bytes of configuration space; count is widened to 64 bits so the
  // product cannot overflow. E.g. register FFCh with one 4-byte element ends at 1000h and passes,
  // two elements are refused.
  if (reg + uint64_t{count} * bytes > 0x1000) return EFI_INVALID_PARAMETER;
  auto *data = static_cast<uint8_t *>(buffer);
  // Elements of a multi-count access fill consecutive registers, e.g. count 2 at width 2 from
  // register 4 touches registers 4 to 7.
  for (uint64_t i = 0; i < uint64_t{count} * bytes; ++i) {
    auto at = static_cast<uint16_t>(reg + i);
    if (write)
      Write8(bus, dev, func, at, data[i]);
    else
      data[i] = Read8(bus, dev, func, at);
  }
  return EFI_SUCCESS;
}

}  // namespace sim
