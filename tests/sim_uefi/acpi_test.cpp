/*
 * Checks the simulated ACPI tables by reading them back through raw physical addresses, the way a
 * driver would: from the system table's configuration entries to the RSDP, then to the RSDT and
 * the tables it lists. Each checksum is checked with a byte sum that must wrap to zero. The second
 * test uses the lower-level helpers to build an unusual layout by hand.
 */
#include <cstring>

#include "sim/uefi/acpi.h"
#include "sim_fixture.h"
#include "uefi/protocols/acpi.h"

namespace {

using AcpiTest = SimTest;

// Adds the bytes modulo 256. An ACPI structure is valid when this sum over its length is 0.
uint8_t Sum(const void *data, size_t length) {
  uint8_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + static_cast<const uint8_t *>(data)[i]);
  return sum;
}

// Reads 4 bytes at a raw address through memcpy, so offsets that are not 4-aligned still work.
uint32_t U32(uint64_t address) {
  uint32_t value;
  std::memcpy(&value, reinterpret_cast<const void *>(address), 4);
  return value;
}

// Walks the tables the way a driver does: configuration table, RSDP, RSDT.
TEST_F(AcpiTest, TablesAreFoundFromTheConfigurationTable) {
  sim::AcpiLayout layout =
      sim::InstallAcpiTables(platform, {0xB2, "ZELPOD", sim::AcpiSetup::Zent{0x10000, 0x00500000}, sim::RsdpEntry::Both});
  EFI_SYSTEM_TABLE *st = platform.SystemTable();
  ASSERT_EQ(st->NumberOfTableEntries, 2u);
  auto *rsdp = static_cast<EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER *>(st->ConfigurationTable[1].VendorTable);
  EXPECT_EQ(reinterpret_cast<uint64_t>(rsdp), 0xE0000u);
  EXPECT_EQ(std::memcmp(&rsdp->Signature, "RSD PTR ", 8), 0);
  // The first 20 bytes have their own checksum (the ACPI 1.0 part). The whole structure is then
  // checked again with the extended checksum.
  EXPECT_EQ(Sum(rsdp, 20), 0);
  EXPECT_EQ(Sum(rsdp, sizeof *rsdp), 0);

  auto *rsdt = reinterpret_cast<EFI_ACPI_DESCRIPTION_HEADER *>(uint64_t{rsdp->RsdtAddress});
  // A 36-byte header plus two 4-byte entries: FACP and ZENT.
  ASSERT_EQ(rsdt->Length, 36u + 8u);
  EXPECT_EQ(Sum(rsdt, rsdt->Length), 0);
  uint32_t facp = U32(reinterpret_cast<uint64_t>(rsdt) + 36);
  uint32_t zent = U32(reinterpret_cast<uint64_t>(rsdt) + 40);
  EXPECT_EQ(facp, layout.facp);
  EXPECT_EQ(std::memcmp(reinterpret_cast<void *>(uint64_t{facp}), "FACP", 4), 0);
  // FACP offset 48 holds the first setup value (0xB2). Offset 40 holds the DSDT address.
  EXPECT_EQ(U32(facp + 48), 0xB2u);
  uint32_t dsdt = U32(facp + 40);
  // The OEM ID starts at offset 10 of the DSDT header.
  EXPECT_EQ(std::memcmp(reinterpret_cast<void *>(uint64_t{dsdt} + 10), "ZELPOD", 6), 0);
  EXPECT_EQ(std::memcmp(reinterpret_cast<void *>(uint64_t{zent}), "ZENT", 4), 0);
  EXPECT_EQ(U32(zent + 40), 0x10000u);
  EXPECT_EQ(U32(zent + 48), 0x00500000u);
  EXPECT_EQ(U32(zent + 4), 56u);
}

TEST_F(AcpiTest, OddTablesCanBeBuiltByHand) {
  // Entry 0 is left as 0 to check that the RSDT keeps a null entry as given.
  uint32_t entries[] = {0, sim::AddAcpiTable(platform.Memory(), "FACP", {})};
  uint32_t rsdt = sim::AddRsdt(platform.Memory(), entries);
  sim::PublishRsdp(platform, rsdt, sim::RsdpEntry::Acpi10);
  // 36 + 2 × 4 = 44.
  EXPECT_EQ(U32(rsdt + 4), 44u);
  EXPECT_EQ(U32(rsdt + 36), 0u);
  // A table with no body is just its 36-byte header, so offset 48 lies outside it.
  EXPECT_EQ(U32(entries[1] + 4), 36u);  // a FACP too short to hold the port
  EXPECT_TRUE(platform.SystemTable()->ConfigurationTable[0].VendorGuid == gEfiAcpi10TableGuid);
}

}  // namespace
