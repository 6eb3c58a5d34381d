// Finding the SMI command value, the port and the ACPI tables.
#include "channel_fixture.h"
#include "base/memory_helpers.h"
#include "firmware/transport/acpi_tables.h"
#include "firmware/transport/smi_discovery.h"
#include "firmware/transport/zenti_channel.h"

namespace {

struct SignatureCase {
  const char *name;
  bool present;
  uint32_t offset;
  uint8_t expected;  // the value the driver uses
};

class SignatureScan : public ChannelTest, public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(SignatureScan, FindsTheValueOnlyOnSixteenByteSteps) {
  const SignatureCase &c = GetParam();
  // Command value D0h, so a signature that is found can be told apart from the default EFh.
  board.smi.commandValue = 0xD0;
  board.zentiSignature.present = c.present;
  board.zentiSignature.offset = c.offset;
  Start();
  EXPECT_EQ(GetSmiMainFunctionNumberFromPhysicalMemory(), c.expected);
  // EFh is the default used when the signature is not found.
  if (c.expected == 0xEF)
    EXPECT_TRUE(ConsoleHas(" ZENTI signature not found.\r\n Using default value 0xEF for SMI main function number.\r\n"));
  else
    EXPECT_TRUE(ConsoleHas(" SMI main function number 0xD0 found in 0x" + [&] {
      // The address is 0xE0000 plus the offset in hex: 0xF5A0 gives EF5A0, and 0x1FFF0 gives
      // FFFF0.
      char text[16];
      snprintf(text, sizeof(text), "%X", 0xE0000 + c.offset);
      return std::string(text);
    }()));
}

// Offsets that are multiples of 16 up to 0x1FFF0 are found; 0x1008 is not a multiple of 16, so it
// is missed and EFh is used.
INSTANTIATE_TEST_SUITE_P(Table, SignatureScan,
                         ::testing::Values(SignatureCase{"AtTheStart", true, 0x0, 0xD0},
                                           SignatureCase{"InTheMiddle", true, 0xF5A0, 0xD0},
                                           SignatureCase{"AtTheLastStep", true, 0x1FFF0, 0xD0},
                                           SignatureCase{"OffTheSteps", true, 0x1008, 0xEF},
                                           SignatureCase{"Absent", false, 0, 0xEF}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChannelTest, WithoutSignatureThePortIsStillFoundAndTheValueIsEFh) {
  board.zentiSignature.present = false;
  // The board's value is EFh as well, so the default matches and the test checks that the port is
  // still found.
  board.smi.commandValue = 0xEF;
  Start();
  ASSERT_TRUE(FindSMICommandPort());
  EXPECT_EQ(GetSmiCommandValue(), 0xEF);
  EXPECT_EQ(GetSmiCommandPort(), board.smi.commandPort);
  EXPECT_TRUE(ConsoleHas(" SMI command port = 0x00B2\r\n"));
}

TEST_F(ChannelTest, NoFacpFailsWithItsText) {
  board.acpi.facpPresent = false;
  Start();
  EXPECT_FALSE(FindSMICommandPort());
  EXPECT_TRUE(ConsoleHas("Error: FACP not found!\r\n"));
  EXPECT_TRUE(ConsoleHas("<=== FindSMICommandPort (FACP not found)"));
  // A failed search leaves the port at 0.
  EXPECT_EQ(GetSmiCommandPort(), 0);
}

TEST_F(ChannelTest, PortZeroFailsWithItsTextAndInitialSmiFails) {
  board.acpi.smiCommandField = 0;
  Start();
  // && stops at a failed AllocateSmiBuffers, so false could come from either call; the messages
  // below show it was InitialSmi.
  EXPECT_FALSE(AllocateSmiBuffers() && InitialSmi());
  EXPECT_TRUE(ConsoleHas("Error: SMI command port not found!\r\n"));
  EXPECT_TRUE(ConsoleHas("<=== InitialSmi (Find SMI command port failed)"));
  EXPECT_EQ(GetSmiCommandPort(), 0);
  EXPECT_TRUE(handler().Calls().empty());
}

TEST_F(ChannelTest, AcpiTwoEntryIsPreferredOverAcpiOne) {
  // The 1.0 entry's RSDT is empty: only the 2.0 one leads to the FACP.
  board.acpi.legacyRsdpHasEmptyRsdt = true;
  sim::SimulatedFirmware &firmware = Start();
  // The RSDP returned is the 2.0 one, whose tables lead to the FACP.
  EXPECT_EQ(GetRsdpFromConfigurationTable(gST), reinterpret_cast<VOID *>(firmware.addresses().rsdp20));
  UINT32 facp = 0;
  ASSERT_TRUE(GetFacpTableAddress(&facp));
  EXPECT_EQ(facp, firmware.addresses().facp);
}

TEST_F(ChannelTest, AcpiOneEntryAloneIsUsed) {
  // Only the 1.0 entry exists.
  board.acpi.acpi20Entry = false;
  sim::SimulatedFirmware &firmware = Start();
  EXPECT_EQ(GetRsdpFromConfigurationTable(gST), reinterpret_cast<VOID *>(firmware.addresses().rsdp10));
  UINT32 facp = 0;
  EXPECT_TRUE(GetFacpTableAddress(&facp));
  EXPECT_EQ(facp, firmware.addresses().facp);
}

TEST_F(ChannelTest, NoRsdpIsReported) {
  board.acpi.acpi10Entry = false;
  board.acpi.acpi20Entry = false;
  Start();
  // facp starts at 1, so the test shows that the call sets it to 0 on failure.
  UINT32 facp = 1;
  EXPECT_FALSE(GetFacpTableAddress(&facp));
  EXPECT_EQ(facp, 0u);
  EXPECT_TRUE(ConsoleHas("Error: RSDP not found!\r\n"));
}

TEST_F(ChannelTest, RsdtEntriesOfZeroAreSkipped) {
  // A zero entry in the RSDT is passed over, and the search goes on to the FACP.
  board.acpi.zeroRsdtEntry = true;
  sim::SimulatedFirmware &firmware = Start();
  UINT32 facp = 0;
  ASSERT_TRUE(GetFacpTableAddress(&facp));
  EXPECT_EQ(facp, firmware.addresses().facp);
}

struct RsdtLengthCase {
  const char *name;
  uint32_t length;
};

class ShortRsdt : public ChannelTest, public ::testing::WithParamInterface<RsdtLengthCase> {};

TEST_P(ShortRsdt, HasNoEntries) {
  board.acpi.rsdtLength = GetParam().length;
  Start();
  UINT32 facp = 0;
  EXPECT_FALSE(GetFacpTableAddress(&facp));
  EXPECT_TRUE(ConsoleHas("<=== GetFacpTableAddress (Not found)"));
}

// 36 bytes is the RSDT header alone, and 35 and 20 are shorter still, so none of them has room for
// an entry.
INSTANTIATE_TEST_SUITE_P(Table, ShortRsdt,
                         ::testing::Values(RsdtLengthCase{"HeaderOnly", 36}, RsdtLengthCase{"ShorterThanHeader", 20},
                                           RsdtLengthCase{"OneByteShort", 35}),
                         [](const auto &info) { return std::string(info.param.name); });

struct OemZCase {
  const char *name;
  const char *signature;
  const char *oemId;
  bool expected;
};

class OemZPlatform : public ChannelTest, public ::testing::WithParamInterface<OemZCase> {};

TEST_P(OemZPlatform, ComparesTheSixOemIdBytesOfTheDsdt) {
  board.acpi.dsdtSignature = GetParam().signature;
  board.acpi.dsdtOemId = GetParam().oemId;
  Start();
  EXPECT_EQ(IsOemZPlatform(), GetParam().expected);
}

// A match needs both the DSDT signature and the six bytes ZELPOD; a single differing byte or
// another table fails it.
INSTANTIATE_TEST_SUITE_P(Table, OemZPlatform,
                         ::testing::Values(OemZCase{"OemZ", "DSDT", "ZELPOD", true},
                                           OemZCase{"OtherOem", "DSDT", "ZELPOE", false},
                                           OemZCase{"NoDsdt", "SSDT", "ZELPOD", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChannelTest, ZentTableIsCopiedWhole) {
  board.reservedMemory.source = sim::ReservedMemory::Source::ZentTable;
  // A 60-byte table must come back whole, byte for byte.
  board.acpi.zentLength = 60;
  sim::SimulatedFirmware &firmware = Start();
  UINT8 *copy = nullptr;
  UINT32 length = 0;
  ASSERT_TRUE(GetAcpiZentTable(&copy, &length));
  EXPECT_EQ(length, 60u);
  EXPECT_EQ(Bytes(copy, copy + length), Memory(firmware.addresses().zent, 60));
  // GetAcpiZentTable allocates the copy, and the test frees it.
  FreeMemory(&copy);
}

TEST_F(ChannelTest, ZentTableTooShortForItsFieldsIsAbsent) {
  board.reservedMemory.source = sim::ReservedMemory::Source::ZentTable;
  // 51 bytes is too short for the table's fields, so it is treated as absent and copy stays null.
  board.acpi.zentLength = 51;
  Start();
  UINT8 *copy = nullptr;
  EXPECT_FALSE(GetAcpiZentTable(&copy, nullptr));
  EXPECT_EQ(copy, nullptr);
}

}  // namespace
