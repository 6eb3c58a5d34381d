/*
 * Builds ACPI tables in platform memory and publishes them the way firmware does. AddAcpiTable
 * writes the standard header plus checksum and returns a 32-bit address. InstallAcpiTables must
 * create the DSDT first, since the FACP stores its address. Next come the FACP and the optional
 * ZENT table, then an RSDT that lists only FACP and ZENT (the DSDT is reached through the FACP),
 * and finally the RSDP at a fixed legacy address.
 */
#include "sim/uefi/acpi.h"

#include <cstring>

#include "sim/uefi/platform.h"
#include "uefi/protocols/acpi.h"

namespace sim {
namespace {

constexpr uint64_t kRsdpAddress = 0xE0000;
constexpr uint64_t kBelow4GiB = 0xFFFFFFFF;
constexpr size_t kHeaderSize = sizeof(EFI_ACPI_DESCRIPTION_HEADER);
// The FACP body is 244 − 36 = 208 bytes.
constexpr size_t kFacpSize = 244;  // ACPI 2.0 FADT
constexpr size_t kZentSize = 56;

// Returns the byte that brings the sum of all bytes to zero mod 256. For example, bytes summing to
// 1F3h give a low byte of F3h, so 0Dh is returned, and F3h + 0Dh = 100h.
uint8_t Checksum(const uint8_t *bytes, size_t length) {
  uint8_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  return static_cast<uint8_t>(0u - sum);
}

void Put32(std::vector<uint8_t> &bytes, size_t offset, uint32_t value) {
  // Copies in host byte order.
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

}  // namespace

uint32_t AddAcpiTable(Arena &arena, std::string_view signature, std::span<const uint8_t> body,
                      std::string_view oemId) {
  std::vector<uint8_t> table(kHeaderSize + body.size(), 0);
  EFI_ACPI_DESCRIPTION_HEADER header{};
  // Longer signatures are cut to four bytes; shorter ones leave the remaining bytes zero.
  std::memcpy(&header.Signature, signature.data(), std::min<size_t>(4, signature.size()));
  header.Length = static_cast<UINT32>(table.size());
  header.Revision = 1;
  for (size_t i = 0; i < 6; ++i) header.OemId[i] = i < oemId.size() ? static_cast<UINT8>(oemId[i]) : ' ';
  std::memcpy(&header.OemTableId, "SIMTABLE", 8);
  header.OemRevision = 1;
  std::memcpy(&header.CreatorId, "SIMC", 4);
  header.CreatorRevision = 1;
  std::memcpy(table.data(), &header, kHeaderSize);
  if (!body.empty()) std::memcpy(table.data() + kHeaderSize, body.data(), body.size());
  // The header was zero-initialized, so the checksum byte counts as 0 while the sum is taken; the
  // result is then stored in that byte.
  table[offsetof(EFI_ACPI_DESCRIPTION_HEADER, Checksum)] = Checksum(table.data(), table.size());
  // Kept below 4 GiB because the RSDT and the FACP hold 32-bit addresses, which also keeps the
  // cast on return lossless.
  uint64_t address = arena.AllocatePlatformPages(table.size(), kBelow4GiB, EfiACPIReclaimMemory);
  arena.Write(address, table);
  return static_cast<uint32_t>(address);
}

uint32_t AddRsdt(Arena &arena, std::span<const uint32_t> entries) {
  std::vector<uint8_t> body(entries.size() * 4);
  // Skips memcpy when there are no entries, since the vector's data pointer may then be null.
  if (!entries.empty()) std::memcpy(body.data(), entries.data(), body.size());
  return AddAcpiTable(arena, "RSDT", body);
}

uint64_t PublishRsdp(Platform &platform, uint32_t rsdt, RsdpEntry entry) {
  EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER rsdp{};
  std::memcpy(&rsdp.Signature, "RSD PTR ", 8);
  std::memcpy(rsdp.OemId, "SIMPLT", 6);
  rsdp.Revision = 2;
  rsdp.RsdtAddress = rsdt;
  rsdp.Length = sizeof rsdp;
  rsdp.XsdtAddress = 0;
  auto *bytes = reinterpret_cast<uint8_t *>(&rsdp);
  // The first checksum covers only the first 20 bytes. It must be computed before the extended
  // one, which covers the whole structure including that byte; ExtendedChecksum is still zero
  // while its own sum is taken.
  rsdp.Checksum = Checksum(bytes, 20);
  rsdp.ExtendedChecksum = Checksum(bytes, sizeof rsdp);
  platform.Memory().Write(kRsdpAddress, std::span<const uint8_t>(bytes, sizeof rsdp));
  // With RsdpEntry::None the RSDP exists only in memory at E0000h and is never listed in the
  // configuration table.
  VOID *where = Arena::Pointer(kRsdpAddress);
  if (entry == RsdpEntry::Acpi10 || entry == RsdpEntry::Both)
    platform.InstallConfigurationTable(gEfiAcpi10TableGuid, where);
  if (entry == RsdpEntry::Acpi20 || entry == RsdpEntry::Both)
    platform.InstallConfigurationTable(gEfiAcpi20TableGuid, where);
  return kRsdpAddress;
}

AcpiLayout InstallAcpiTables(Platform &platform, const AcpiSetup &setup) {
  Arena &arena = platform.Memory();
  AcpiLayout layout;
  // Only the DSDT gets the caller's OEM ID; every other table gets the default.
  layout.dsdt = AddAcpiTable(arena, "DSDT", std::vector<uint8_t>(16, 0), setup.dsdtOemId);

  std::vector<uint8_t> facp(kFacpSize - kHeaderSize, 0);
  // Offsets are given for the whole table and the body starts after the 36-byte header, so offset
  // 40 becomes body offset 4.
  Put32(facp, 40 - kHeaderSize, layout.dsdt);
  Put32(facp, 48 - kHeaderSize, setup.smiCommandPort);
  layout.facp = AddAcpiTable(arena, "FACP", facp);

  std::vector<uint32_t> entries = {layout.facp};
  if (setup.zent) {
    std::vector<uint8_t> zent(kZentSize - kHeaderSize, 0);
    Put32(zent, 40 - kHeaderSize, setup.zent->bufferSize);
    Put32(zent, 48 - kHeaderSize, setup.zent->bufferAddress);
    layout.zent = AddAcpiTable(arena, "ZENT", zent);
    entries.push_back(layout.zent);
  }
  layout.rsdt = AddRsdt(arena, entries);
  layout.rsdp = PublishRsdp(platform, layout.rsdt, setup.rsdpEntry);
  return layout;
}

}  // namespace sim
