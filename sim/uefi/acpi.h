// ACPI tables in the arena, found the way firmware publishes them: RSDP in
// the legacy area and in the configuration table, an RSDT listing 32-bit
// table addresses, each table with its 36-byte header and checksum.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Arena;
class Platform;

// A table (header + body) in platform memory below 4 GiB; its address.
// The OEM ID is cut or blank-padded to six characters.
uint32_t AddAcpiTable(Arena &arena, std::string_view signature, std::span<const uint8_t> body,
                      std::string_view oemId = "SIMPLT");

// An RSDT over the given entries, taken as they are (0 entries included).
uint32_t AddRsdt(Arena &arena, std::span<const uint32_t> entries);

enum class RsdpEntry { Acpi10, Acpi20, Both, None };

// Places an RSDP (revision 2, XSDT address 0) for the RSDT at E0000h and
// lists it in the configuration table under the chosen GUID(s).
uint64_t PublishRsdp(Platform &platform, uint32_t rsdt, RsdpEntry entry = RsdpEntry::Acpi20);

// The usual set: DSDT, FACP (DSDT address at 40, SMI command port at 48), an
// optional ZENT table (reserved buffer size at 40, address at 48), the RSDT
// and the RSDP.
struct AcpiSetup {
  uint32_t smiCommandPort = 0xB2;
  std::string dsdtOemId = "SIMPLT";
  struct Zent {
    uint32_t bufferSize;
    uint32_t bufferAddress;
  };
  std::optional<Zent> zent;
  RsdpEntry rsdpEntry = RsdpEntry::Acpi20;
};
struct AcpiLayout {
  uint64_t rsdp = 0;
  uint32_t rsdt = 0, facp = 0, dsdt = 0, zent = 0;
};
AcpiLayout InstallAcpiTables(Platform &platform, const AcpiSetup &setup);

}  // namespace sim
