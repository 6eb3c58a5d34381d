// What the driver finds on the platform before its first ZENTI call, written
// from the board into the simulated platform: "$ZENTI" and the command value
// in the legacy area, the ACPI tables behind the configuration table (RSDP,
// RSDT, FACP with the SMI command port, DSDT, ZENT), the host bridge's
// subsystem vendor ID, the board's devices (I/O ports, PCI registers,
// memory bytes), and the reserved memory, placed in platform pages when the
// board gives no address.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/firmware/board.h"

namespace sim {

class Platform;

class PlatformData {
 public:
  PlatformData(Platform &platform, Board &board);  // writes everything
  PlatformData(const PlatformData &) = delete;
  PlatformData &operator=(const PlatformData &) = delete;

  // Writes everything again after the board changed (the previous signature
  // is erased; reserved memory already placed stays where it is).
  void Rewrite();

  // Where the tables went (0 when absent).
  struct Addresses {
    uint64_t signature = 0;  // the "$ZENTI" bytes
    uint64_t rsdp10 = 0;
    uint64_t rsdp20 = 0;
    uint64_t rsdt = 0;
    uint64_t emptyRsdt = 0;  // of the ACPI 1.0 RSDP, when it has its own
    uint64_t facp = 0;
    uint64_t dsdt = 0;
    uint64_t zent = 0;
    std::vector<uint64_t> otherTables;
  };
  const Addresses &addresses() const { return addresses_; }

 private:
  void PlaceReservedMemory();
  void WriteSignature();
  void WriteAcpiTables();
  void InstallDevices();
  uint64_t Put(const std::vector<uint8_t> &table);  // into the ACPI area

  Platform &platform_;
  Board &board_;
  Addresses addresses_;
  uint64_t acpiArea_ = 0;
  uint64_t acpiCapacity_ = 0;
  uint64_t acpiUsed_ = 0;
};

}  // namespace sim
