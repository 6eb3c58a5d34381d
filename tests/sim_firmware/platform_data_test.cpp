// What the driver discovers before its first call: "$ZENTI" in the 128 KiB
// from E0000h, the ACPI tables through the configuration table, the host
// bridge's subsystem vendor ID and the reserved memory. The walks here are
// written from the standard layouts, independently of the simulator.
#include "firmware_fixture.h"
#include "uefi/protocols/acpi.h"
#include "uefi/protocols/pci_root_bridge_io.h"

namespace {

// The searched area is 128 KiB from 0xE0000, ending at 0x100000.
constexpr uint64_t kAreaBase = 0xE0000;
constexpr uint64_t kAreaSize = 0x20000;

class PlatformDataTest : public FirmwareTest {
 protected:
  // The 16-byte-step scan for "$ZENTI": the byte after it, or nothing.
  std::optional<uint8_t> ScanCommandValue() {
    // The match at each 16-byte step needs a seventh byte for the command value, so a hit at
    // 0x1FFF0 still fits.
    Bytes area = Memory(kAreaBase, kAreaSize);
    for (size_t at = 0; at < kAreaSize; at += 16)
      if (at + 7 <= kAreaSize && TextAt(area, at, 6) == "$ZENTI") return area[at + 6];
    return std::nullopt;
  }
  // Checks every byte offset, so it also counts a signature that the 16-byte scan misses.
  size_t CountSignatureBytes() {
    Bytes area = Memory(kAreaBase, kAreaSize);
    size_t count = 0;
    for (size_t at = 0; at + 6 <= kAreaSize; ++at)
      if (TextAt(area, at, 6) == "$ZENTI") ++count;
    return count;
  }

  // Returns the VendorTable of the configuration table entry with this GUID, or 0 if there is
  // none.
  uint64_t ConfigTable(const EFI_GUID &guid) {
    EFI_SYSTEM_TABLE *st = platform.SystemTable();
    for (UINTN i = 0; i < st->NumberOfTableEntries; ++i)
      if (st->ConfigurationTable[i].VendorGuid == guid)
        return reinterpret_cast<uint64_t>(st->ConfigurationTable[i].VendorTable);
    return 0;
  }
  // Reads the length at offset 4 and returns that many bytes, but never fewer than the 36-byte
  // header.
  Bytes Table(uint64_t address) {
    uint32_t length = Le32At(Memory(address, 8), 4);
    return Memory(address, std::max<uint32_t>(length, 36));
  }
  // An ACPI checksum holds when the bytes sum to zero modulo 256.
  static bool ChecksumIsZero(const Bytes &bytes, size_t length) {
    uint8_t sum = 0;
    for (size_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    return sum == 0;
  }
  // RSDT entries from an RSDP, in order.
  std::vector<uint32_t> RsdtEntries(uint64_t rsdp) {
    // The RSDT address is the 32-bit field at offset 16 of the RSDP. Entries are 4 bytes each from
    // 36 up to the RSDT length, so a length of 36 gives no entries and 44 gives two.
    Bytes rsdt = Table(Le32At(Memory(rsdp, 20), 16));
    EXPECT_EQ(TextAt(rsdt, 0, 4), "RSDT");
    std::vector<uint32_t> entries;
    for (size_t at = 36; at + 4 <= Le32At(rsdt, 4); at += 4) entries.push_back(Le32At(rsdt, at));
    return entries;
  }
  uint64_t FindTable(uint64_t rsdp, std::string_view signature) {
    // Zero entries are skipped, not read as addresses; the first table starting with the signature
    // wins.
    for (uint32_t entry : RsdtEntries(rsdp))
      if (entry != 0 && TextAt(Memory(entry, 4), 0, 4) == signature) return entry;
    return 0;
  }
};

TEST_F(PlatformDataTest, SignatureCarriesTheCommandValue) {
  board.smi.commandValue = 0x5A;
  Start();
  EXPECT_EQ(ScanCommandValue(), std::optional<uint8_t>(0x5A));
  EXPECT_EQ(firmware().addresses().signature, kAreaBase + board.zentiSignature.offset);
}

// Offsets are counted from 0xE0000. 0x105 is not a multiple of 16, so only the byte-by-byte count
// finds it.
TEST_F(PlatformDataTest, SignaturePlacement) {
  struct Case {
    bool present;
    uint32_t offset;
    bool scanFinds;
    size_t bytesFound;
  } cases[] = {
      {true, 0x0, true, 1},
      {true, 0x1FFF0, true, 1},  // the last step
      {true, 0x105, false, 1},   // between steps: there, but not where the scan looks
      {false, 0x0, false, 0},
  };
  Start();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.offset);
    live().zentiSignature = {c.present, c.offset};
    firmware().RewritePlatformData();  // the one written before goes
    EXPECT_EQ(ScanCommandValue().has_value(), c.scanFinds);
    EXPECT_EQ(CountSignatureBytes(), c.bytesFound);
  }
  // None of these placements records a failure.
  EXPECT_TRUE(failures.empty());
}

TEST_F(PlatformDataTest, SignatureThatDoesNotFitIsRefused) {
  // At 0x1FFFA the six letters end exactly at 0x20000, leaving no room for the command value byte,
  // so Start records one failure and writes nothing.
  board.zentiSignature.offset = 0x1FFFA;
  Start();
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(CountSignatureBytes(), 0u);
}

// Changes to the live board reach memory only through RewritePlatformData; the FACP field at 48
// then holds the new port.
TEST_F(PlatformDataTest, RewriteMovesSignatureAndPort) {
  Start();
  live().zentiSignature.offset = 0x40;
  live().smi.commandPort = 0x1234;
  firmware().RewritePlatformData();
  EXPECT_EQ(CountSignatureBytes(), 1u);
  EXPECT_EQ(TextAt(Memory(kAreaBase + 0x40, 6), 0, 6), "$ZENTI");
  uint64_t facp = FindTable(ConfigTable(gEfiAcpi20TableGuid), "FACP");
  EXPECT_EQ(Le32At(Table(facp), 48), 0x1234u);
}

TEST_F(PlatformDataTest, AcpiTablesFromBothEntries) {
  board.smi.commandPort = 0xB2;
  board.acpi.dsdtOemId = "ZELPOD";
  Start();
  uint64_t rsdp20 = ConfigTable(gEfiAcpi20TableGuid);
  uint64_t rsdp10 = ConfigTable(gEfiAcpi10TableGuid);
  ASSERT_NE(rsdp20, 0u);
  ASSERT_NE(rsdp10, 0u);
  Bytes rsdp = Memory(rsdp20, 36);
  EXPECT_EQ(TextAt(rsdp, 0, 8), "RSD PTR ");
  // Revision 2 is at offset 15; both the first 20 bytes and the 36-byte extended form must sum to
  // zero.
  EXPECT_EQ(rsdp[15], 2);
  EXPECT_TRUE(ChecksumIsZero(rsdp, 20));
  EXPECT_TRUE(ChecksumIsZero(rsdp, 36));
  // The 1.0 RSDP has revision 0 and points at the same RSDT field value.
  EXPECT_EQ(Memory(rsdp10, 20)[15], 0);
  EXPECT_EQ(Le32At(Memory(rsdp10, 20), 16), Le32At(rsdp, 16));  // same tables by default

  uint64_t facpAddress = FindTable(rsdp20, "FACP");
  ASSERT_NE(facpAddress, 0u);
  Bytes facp = Table(facpAddress);
  // The FACP holds the SMI command port at 48 and the DSDT address at 40; the DSDT's OEM ID is at
  // 10.
  EXPECT_EQ(Le16At(facp, 48), 0xB2);
  EXPECT_TRUE(ChecksumIsZero(facp, facp.size()));
  Bytes dsdt = Table(Le32At(facp, 40));
  EXPECT_EQ(TextAt(dsdt, 0, 4), "DSDT");
  EXPECT_EQ(TextAt(dsdt, 10, 6), "ZELPOD");
  EXPECT_TRUE(ChecksumIsZero(dsdt, dsdt.size()));

  // Other tables come first; no ZENT while 83h names the reserved memory.
  std::vector<uint32_t> entries = RsdtEntries(rsdp20);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(TextAt(Memory(entries[0], 4), 0, 4), "APIC");
  EXPECT_EQ(entries[2], facpAddress);
  EXPECT_EQ(FindTable(rsdp20, "ZENT"), 0u);
  EXPECT_TRUE(failures.empty());
}

// emptyLegacy empties the 1.0 RSDP's table list only while a 2.0 entry exists as well.
TEST_F(PlatformDataTest, AcpiEntryChoices) {
  struct Case {
    const char *name;
    bool acpi10, acpi20, emptyLegacy;
    bool has10, has20, legacyFindsFacp;
  } cases[] = {
      {"both, legacy without entries", true, true, true, true, true, false},
      {"only 1.0", true, false, true, true, false, true},  // no 2.0 entry: 1.0 keeps the tables
      {"only 2.0", false, true, false, false, true, false},
      {"none", false, false, false, false, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    board.acpi.acpi10Entry = c.acpi10;
    board.acpi.acpi20Entry = c.acpi20;
    board.acpi.legacyRsdpHasEmptyRsdt = c.emptyLegacy;
    Start();
    EXPECT_EQ(ConfigTable(gEfiAcpi10TableGuid) != 0, c.has10);
    EXPECT_EQ(ConfigTable(gEfiAcpi20TableGuid) != 0, c.has20);
    if (c.has10) EXPECT_EQ(FindTable(ConfigTable(gEfiAcpi10TableGuid), "FACP") != 0, c.legacyFindsFacp);
    if (c.has20) EXPECT_NE(FindTable(ConfigTable(gEfiAcpi20TableGuid), "FACP"), 0u);
  }
}

TEST_F(PlatformDataTest, RsdtShapes) {
  // This yields two entries with the zero one first, and FindTable must step over it instead of
  // reading address 0.
  board.acpi.zeroRsdtEntry = true;
  board.acpi.otherTables = {"HPET"};
  board.acpi.facpPresent = false;
  Start();
  uint64_t rsdp = ConfigTable(gEfiAcpi20TableGuid);
  std::vector<uint32_t> entries = RsdtEntries(rsdp);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], 0u);
  EXPECT_EQ(FindTable(rsdp, "FACP"), 0u);

  live().acpi.rsdtLength = 36;  // no entries, whatever follows
  live().acpi.facpPresent = true;
  // With a length of 36 the RSDT is header only, so no entries are seen even with an FACP present.
  firmware().RewritePlatformData();
  EXPECT_TRUE(RsdtEntries(ConfigTable(gEfiAcpi20TableGuid)).empty());
}

TEST_F(PlatformDataTest, FacpFields) {
  // A zero SMI command field and a DSDT pointer to a table signed "SSDT" are both served as
  // configured.
  board.acpi.smiCommandField = 0;
  board.acpi.dsdtSignature = "SSDT";
  Start();
  Bytes facp = Table(FindTable(ConfigTable(gEfiAcpi20TableGuid), "FACP"));
  EXPECT_EQ(Le32At(facp, 48), 0u);
  EXPECT_EQ(TextAt(Table(Le32At(facp, 40)), 0, 4), "SSDT");
}

TEST_F(PlatformDataTest, ReservedMemoryNamedBy83hIsPlacedInTheArena) {
  board.reservedMemory.commandSize = 0x20000;
  board.reservedMemory.imageSize = 0x8000;
  Start();
  const sim::ReservedMemory &reserved = live().reservedMemory;
  EXPECT_NE(reserved.commandAddress, 0u);
  // The command area must be page-aligned and end at or below 256 MiB; after writing its last
  // byte, PagesInUse must still be 0.
  EXPECT_EQ(reserved.commandAddress % 0x1000, 0u);
  EXPECT_LE(reserved.commandAddress + uint64_t{reserved.commandSize}, 0x10000000u);  // below 256 MiB
  EXPECT_NE(reserved.imageAddress, 0u);
  // The area is memory the driver can use, and not the driver's own pages.
  platform.Memory().Write(reserved.commandAddress + reserved.commandSize - 1, Bytes{0xAA});
  EXPECT_EQ(platform.Memory().PagesInUse(), 0u);
}

TEST_F(PlatformDataTest, ReservedMemoryNamedByZentTable) {
  // The ZENT table is appended last in the RSDT and is 56 bytes, with the size at 40 and the
  // command address at 48.
  board.reservedMemory.source = sim::ReservedMemory::Source::ZentTable;
  board.reservedMemory.commandSize = 0x30000;
  Start();
  uint64_t zentAddress = FindTable(ConfigTable(gEfiAcpi20TableGuid), "ZENT");
  ASSERT_NE(zentAddress, 0u);
  EXPECT_EQ(RsdtEntries(ConfigTable(gEfiAcpi20TableGuid)).back(), zentAddress);
  Bytes zent = Table(zentAddress);
  EXPECT_EQ(zent.size(), 56u);
  EXPECT_EQ(Le32At(zent, 40), 0x30000u);
  EXPECT_EQ(Le32At(zent, 48), live().reservedMemory.commandAddress);
  EXPECT_NE(live().reservedMemory.commandAddress, 0u);
  EXPECT_TRUE(ChecksumIsZero(zent, zent.size()));
}

TEST_F(PlatformDataTest, ShortZentTableLacksTheFields) {
  board.reservedMemory.source = sim::ReservedMemory::Source::ZentTable;
  board.reservedMemory.commandAddress = 0x00300000;
  // A 48-byte table ends where the address field at 48 would begin, so the size at 40 is there but
  // the configured address is not.
  board.acpi.zentLength = 48;
  Start();
  uint64_t zentAddress = FindTable(ConfigTable(gEfiAcpi20TableGuid), "ZENT");
  Bytes zent = Table(zentAddress);
  EXPECT_EQ(Le32At(zent, 4), 48u);
  EXPECT_EQ(Le32At(zent, 40), board.reservedMemory.commandSize);
  EXPECT_NE(Le32At(Memory(zentAddress, 52), 48), 0x00300000u);  // the address did not fit
}

TEST_F(PlatformDataTest, NoReservedMemoryMeansNoZentAndNoArea) {
  // With no source there is neither a ZENT table nor a command area.
  board.reservedMemory.source = sim::ReservedMemory::Source::None;
  Start();
  EXPECT_EQ(FindTable(ConfigTable(gEfiAcpi20TableGuid), "ZENT"), 0u);
  EXPECT_EQ(live().reservedMemory.commandAddress, 0u);
}

TEST_F(PlatformDataTest, HostBridgeSubsystemVendor) {
  board.pci.subsystemVendorId = 0x7A62;
  Start();
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *io = platform.Pci().Protocol();
  UINT32 value = 0;
  // The low 16 bits of the dword at 2Ch are the subsystem vendor ID.
  ASSERT_EQ(io->Pci.Read(io, EfiPciWidthUint32, 0x2C, 1, &value), EFI_SUCCESS);  // 00:00.0, register 2Ch
  EXPECT_EQ(value & 0xFFFF, 0x7A62u);
}

}  // namespace
