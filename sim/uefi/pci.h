// PCI configuration space behind an EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL. Bytes
// never written read as FFh (no device), except the host bridge at 00:00.0.
#pragma once

#include <cstdint>
#include <map>

#include "sim/uefi/protocol_instance.h"
#include "uefi/protocols/pci_root_bridge_io.h"

namespace sim {

inline constexpr uint16_t kHostBridgeVendorId = 0x8086;
inline constexpr uint16_t kHostBridgeDeviceId = 0x0C00;

class PciConfigSpace {
 public:
  PciConfigSpace();  // with the host bridge at 00:00.0
  PciConfigSpace(const PciConfigSpace &) = delete;
  PciConfigSpace &operator=(const PciConfigSpace &) = delete;

  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *Protocol() { return &protocol_.proto; }

  uint8_t Read8(uint8_t bus, uint8_t dev, uint8_t func, uint16_t reg) const;
  uint16_t Read16(uint8_t bus, uint8_t dev, uint8_t func, uint16_t reg) const;
  uint32_t Read32(uint8_t bus, uint8_t dev, uint8_t func, uint16_t reg) const;
  void Write8(uint8_t bus, uint8_t dev, uint8_t func, uint16_t reg, uint8_t value);
  void Write16(uint8_t bus, uint8_t dev, uint8_t func, uint16_t reg, uint16_t value);
  void Write32(uint8_t bus, uint8_t dev, uint8_t func, uint16_t reg, uint32_t value);

  // Subsystem vendor ID of the host bridge (offset 2Ch).
  void SetSubsystemVendorId(uint16_t id) { Write16(0, 0, 0, 0x2C, id); }

  // When not success, Pci.Read and Pci.Write answer this and move no data.
  void SetAccessStatus(EFI_STATUS status) { accessStatus_ = status; }
  size_t Accesses() const { return accesses_; }  // Pci.Read/Write calls

  // Protocol semantics.
  EFI_STATUS Access(bool write, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width, UINT64 address, UINTN count,
                    VOID *buffer);

 private:
  using Wrapped = ProtocolInstance<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL, PciConfigSpace>;
  static uint64_t Key(uint8_t bus, uint8_t dev, uint8_t func, uint16_t reg) {
    return (uint64_t{bus} << 24) | (uint64_t{dev} << 19) | (uint64_t{func} << 16) | reg;
  }

  Wrapped protocol_{};
  std::map<uint64_t, uint8_t> bytes_;
  EFI_STATUS accessStatus_ = EFI_SUCCESS;
  size_t accesses_ = 0;
};

}  // namespace sim
