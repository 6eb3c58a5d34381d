// ZENTI 10h: the tool information sent, the answer decoded, the support
// decision and the vendor identities.
#include "channel_fixture.h"
#include "firmware/platform/platform_status.h"

namespace {

// This is the answer size handed to Process10hOutputData. Because the buffer is exactly this long,
// FilterDecoding can place a block right against its end.
constexpr size_t kAnswerSize = 1024;

// An answer as a firmware writes it: power bytes, help words, vendor ID,
// "$BIOSCHK" structure, and the rest zero.
Bytes Answer(uint8_t ac = 1, uint8_t dcLife = 80, uint8_t dcBound = 20, uint16_t vendor = 0x7A84) {
  // The layout is: byte 0 AC, 1 DC life, 2 DC bound, 3-6 and 7-10 the two little-endian help
  // words, 11-12 the vendor. That puts "$BIOSCHK" at 13.
  Bytes a(kAnswerSize, 0);
  a[0] = ac;
  a[1] = dcLife;
  a[2] = dcBound;
  SetLe32(a, 3, 0x11223344);
  SetLe32(a, 7, 0x55667788);
  // The vendor is little-endian, so 0x7A84 gives a[11] = 0x84 and a[12] = 0x7A.
  a[11] = static_cast<uint8_t>(vendor);
  a[12] = static_cast<uint8_t>(vendor >> 8);
  return a;
}

void PutBiosCheck(Bytes &a, uint32_t size, uint8_t checkBvdt) {
  // The tag takes bytes 13-20, the size field 21-24 and the check byte 25. A whole structure is
  // therefore 8 + 4 + 1 = 13 bytes, and a filter can start at 26.
  SetText(a, 13, "$BIOSCHK");
  SetLe32(a, 21, size);
  a[25] = checkBvdt;
}

// "$CMDFILT", the size field and mask bytes 1, 2, 3 ..., cut at the answer's end.
void PutFilter(Bytes &a, size_t at, uint32_t sizeField, size_t maskBytes) {
  // The head is the 8-byte tag plus a 4-byte size at offset 8; the mask bytes follow from offset
  // 12.
  Bytes block(12 + maskBytes, 0);
  SetText(block, 0, "$CMDFILT");
  SetLe32(block, 8, sizeField);
  for (size_t i = 0; i < maskBytes; ++i) block[12 + i] = static_cast<uint8_t>(i + 1);
  // The copy stops at the answer's end. For example, at 1017 only seven tag bytes fit, so the tag
  // is incomplete.
  for (size_t i = 0; i < block.size() && at + i < a.size(); ++i) a[at + i] = block[i];
}

TEST_F(ChannelTest, AnswerFieldsLandAtTheirRecordOffsets) {
  Bytes a = Answer(1, 55, 30, 0x7A3D);
  PutBiosCheck(a, 13, 1);
  PlatformStatus status;
  // This call decodes a built buffer directly, with no 10h call to the firmware.
  ASSERT_TRUE(Process10hOutputData(a.data(), kAnswerSize, &status));
  EXPECT_EQ(status.AcPlug, 1);
  EXPECT_EQ(status.DcLife, 55);
  EXPECT_EQ(status.DcBound, 30);
  EXPECT_EQ(uint32_t{status.Help1}, 0x11223344u);
  EXPECT_EQ(uint32_t{status.Help2}, 0x55667788u);
  EXPECT_EQ(uint16_t{status.PlatformVendorId}, 0x7A3D);
  EXPECT_EQ(std::string(status.BiosCheck.Tag, 8), "$BIOSCHK");
  EXPECT_EQ(status.SkipBvdtCheck, 0);
  EXPECT_EQ(status.CommandFilterPresent, 0);
  // Without a filter block the record keeps answer bytes 26-53.
  const auto *record = reinterpret_cast<const uint8_t *>(&status);
  // The record holds answer byte 0 at its offset 4, so record bytes 4-57 equal answer bytes 0-53.
  EXPECT_EQ(Bytes(record + 4, record + 58), Bytes(a.begin(), a.begin() + 54));
  CommandFilterTable table;
  ASSERT_TRUE(GetCommandFilterTable(&table));
  // With no "$CMDFILT" block in the answer, the filter table has no groups.
  EXPECT_EQ(uint32_t{table.GroupCount}, 0u);
}

struct BiosCheckCase {
  const char *name;
  bool tag;
  uint32_t size;
  uint8_t checkBvdt;
  uint8_t skip;
};

// Runs one BiosCheckCase row through Process10hOutputData and checks the resulting SkipBvdtCheck
// value.
class BiosCheckDecoding : public ChannelTest, public ::testing::WithParamInterface<BiosCheckCase> {};

TEST_P(BiosCheckDecoding, SkipsTheBvdtCheckOnlyWhenAskedByAWholeStructure) {
  const BiosCheckCase &c = GetParam();
  Bytes a = Answer();
  if (c.tag) PutBiosCheck(a, c.size, c.checkBvdt);
  PlatformStatus status;
  ASSERT_TRUE(Process10hOutputData(a.data(), kAnswerSize, &status));
  EXPECT_EQ(status.SkipBvdtCheck, c.skip);
}

// The skip is only set when the size field is 13 and the check byte is 0. Size 12, a check byte of
// 1, or no tag all leave the BVDT check on.
INSTANTIATE_TEST_SUITE_P(Table, BiosCheckDecoding,
                         ::testing::Values(BiosCheckCase{"Size13NoCheck", true, 13, 0, 1},
                                           BiosCheckCase{"Size12NoCheck", true, 12, 0, 0},
                                           BiosCheckCase{"Size13Check", true, 13, 1, 0},
                                           BiosCheckCase{"NoTag", false, 13, 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// sizeField counts the 12-byte head plus the mask bytes. groups is the GroupCount the table should
// report.
struct FilterCase {
  const char *name;
  size_t at;
  uint32_t sizeField;
  size_t maskBytes;  // written after the head (cut at the answer's end)
  bool present;
  uint32_t groups;
};

class FilterDecoding : public ChannelTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterDecoding, StaysInsideTheAnswerAndTheSixteenMaskBytes) {
  const FilterCase &c = GetParam();
  // The answer is exactly 1024 bytes on the heap: a read past it is caught.
  Bytes a = Answer();
  PutFilter(a, c.at, c.sizeField, c.maskBytes);
  PlatformStatus status;
  ASSERT_TRUE(Process10hOutputData(a.data(), kAnswerSize, &status));
  EXPECT_EQ(status.CommandFilterPresent, c.present ? 1 : 0);
  CommandFilterTable table;
  ASSERT_TRUE(GetCommandFilterTable(&table));
  EXPECT_EQ(uint32_t{table.GroupCount}, c.groups);
  // The first groups mask bytes hold 1, 2, 3 ... as PutFilter wrote them, and the rest of the
  // sixteen stay zero.
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(table.Mask[i], i < c.groups ? i + 1 : 0) << "mask byte " << i;
  if (c.present) {
    // The record keeps up to 28 bytes from the tag, or fewer when the answer ends first. At 1010
    // that is min(28, 14) = 14.
    const size_t kept = std::min<size_t>(28, kAnswerSize - c.at);
    EXPECT_EQ(Bytes(status.CommandFilterBlock, status.CommandFilterBlock + kept),
              Bytes(a.begin() + static_cast<long>(c.at), a.begin() + static_cast<long>(c.at + kept)));
  }
}

// In these rows groups = size field - 12, capped at 16: 14 gives 2, 40 and 0xFFFFFFF0 give 16,
// while 11 and 0 give none. The answer's end also caps it: at 1010, 14 bytes remain, leaving 2
// mask bytes. At 1014 the size field is cut, giving present with no groups. At 1017 the tag is
// cut, giving not present.
INSTANTIATE_TEST_SUITE_P(
    Table, FilterDecoding,
    ::testing::Values(FilterCase{"TwoGroupsAt200", 200, 14, 2, true, 2},
                      FilterCase{"RightAfterTheFields", 26, 16, 4, true, 4},
                      FilterCase{"SixteenGroups", 300, 28, 16, true, 16},
                      FilterCase{"MoreThanSixteenGroups", 300, 40, 28, true, 16},
                      FilterCase{"HugeSizeField", 300, 0xFFFFFFF0, 16, true, 16},
                      FilterCase{"SizeBelowItsHead", 300, 11, 0, true, 0},
                      FilterCase{"SizeZero", 300, 0, 4, true, 0},
                      FilterCase{"CutByTheAnswersEnd", kAnswerSize - 14, 30, 18, true, 2},
                      FilterCase{"NoRoomForTheSizeField", kAnswerSize - 10, 14, 2, true, 0},
                      FilterCase{"TagCutByTheAnswersEnd", kAnswerSize - 7, 14, 2, false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// A charge of 64 counts as a battery, and interface 1600h is at or above the 1504h minimum.
TEST_F(ChannelTest, ToolInformationRecordAndSupportedPlatform) {
  board.power.batteryPercent = 64;
  board.identity.vendorId = 0x7A4E;
  board.permission.interfaceVersion = 0x1600;
  Open();
  ASSERT_TRUE(SMI_IsSupport());
  const std::vector<sim::ZentiCall> calls = handler().CallsTo(0x10);
  ASSERT_EQ(calls.size(), 1u);
  const Bytes expected = {'$', 'V', 'E', 'R', 0x04, 0x00, '2', '0', '6', '$', 'Z', 'E', 'N', 'T', 'I', '2', '1', '3'};
  // These are the exact 18 bytes of the first request the single 10h call carried.
  EXPECT_EQ(calls[0].Request(0), expected);
  EXPECT_TRUE(HasFlashPermission());
  EXPECT_EQ(uint16_t{GetPlatformStatus()->InterfaceVersion}, 0x1600);
  EXPECT_EQ(GetPlatformVendorId(), 0x7A4E);
  EXPECT_TRUE(IsPlatformVendor(0x7A4E));
  PowerStatus power;
  ASSERT_TRUE(GetPowerStatus(&power));
  EXPECT_EQ(power.AcPresent, 1);
  EXPECT_EQ(power.BatteryPresent, 1);
  EXPECT_EQ(power.DcLife, 64);
  EXPECT_EQ(power.DcBound, board.power.batteryBound);
  // The result is kept: no second 10h.
  EXPECT_TRUE(SMI_IsSupport());
  EXPECT_EQ(handler().CountCalls(0x10), 1u);
}

// Permission 0 makes the support check fail with the "cannot support" message. The power fields of
// the answer are still decoded.
TEST_F(ChannelTest, WithoutPermissionTheRunStopsButThePowerIsKnown) {
  board.permission.permission = 0;
  board.power.acPresent = false;
  board.power.batteryPercent = 42;
  Open();
  EXPECT_FALSE(SMI_IsSupport());
  EXPECT_FALSE(HasFlashPermission());
  EXPECT_TRUE(ConsoleHas("\r\nError: Update failed!\r\nCurrent system cannot support this version of flash utility.\r\n"));
  EXPECT_TRUE(ConsoleHas("<=== FuncIsSupport (BIOS not support ZENTI)"));
  PowerStatus power;
  ASSERT_TRUE(GetPowerStatus(&power));
  EXPECT_EQ(power.AcPresent, 0);
  EXPECT_EQ(power.DcLife, 42);
}

struct VersionCase {
  const char *name;
  uint16_t version;
  bool supported;
};

class InterfaceVersion : public ChannelTest, public ::testing::WithParamInterface<VersionCase> {};

// The minimum is 1504h. Too old a version logs its own trace line and never the "cannot support"
// message.
TEST_P(InterfaceVersion, Needs1504h) {
  board.permission.interfaceVersion = GetParam().version;
  Open();
  EXPECT_EQ(SMI_IsSupport(), GetParam().supported);
  EXPECT_EQ(ConsoleHas("<=== FuncIsSupport (BIOS ZENTI version too old)"), !GetParam().supported);
  EXPECT_FALSE(ConsoleHas("Current system cannot support"));
}

INSTANTIATE_TEST_SUITE_P(Table, InterfaceVersion,
                         ::testing::Values(VersionCase{"V1503", 0x1503, false}, VersionCase{"V1504", 0x1504, true},
                                           VersionCase{"V0", 0, false}),
                         [](const auto &info) { return std::string(info.param.name); });

struct BatteryCase {
  uint8_t dcLife;
  uint8_t present;
};

class BatteryPresence : public ChannelTest, public ::testing::WithParamInterface<BatteryCase> {};

// BatteryPresent is set only for a DC life from 1 to 100. In the table below, 0 and 101 count as
// no battery.
TEST_P(BatteryPresence, IsAChargeFrom1To100) {
  board.power.batteryPercent = GetParam().dcLife;
  Open();
  ASSERT_TRUE(SMI_IsSupport());
  PowerStatus power;
  ASSERT_TRUE(GetPowerStatus(&power));
  EXPECT_EQ(power.BatteryPresent, GetParam().present);
}

INSTANTIATE_TEST_SUITE_P(Table, BatteryPresence,
                         ::testing::Values(BatteryCase{0, 0}, BatteryCase{1, 1}, BatteryCase{100, 1},
                                           BatteryCase{101, 0}),
                         [](const ::testing::TestParamInfo<BatteryCase> &info) {
                           // This builds case names such as "Charge0" and "Charge101".
                           return "Charge" + std::to_string(info.param.dcLife);
                         });

// A failing 10h status logs both the 10h trace and the support trace.
TEST_F(ChannelTest, FailedStatusIsNotSupport) {
  Open();
  handler().SetStanding(0x10, sim::ScriptStep::Status(0x03));
  EXPECT_FALSE(SMI_IsSupport());
  EXPECT_TRUE(ConsoleHas("<=== Zenti_10h (BIOS return not success)"));
  EXPECT_TRUE(ConsoleHas("<=== FuncIsSupport (ZENTI failed)"));
  // 10h goes through TriggerSmi: a status other than EFh is not retried.
  EXPECT_EQ(handler().CountCalls(0x10), 1u);
}

// The mask bytes the firmware places at offset 200 reach the table one group per byte.
TEST_F(ChannelTest, FilterOfTheFirmwareReachesTheTable) {
  board.commandFilter.present = true;
  board.commandFilter.offset = 200;
  board.commandFilter.mask = {0x0F, 0x80};
  Open();
  ASSERT_TRUE(SMI_IsSupport());
  EXPECT_TRUE(IsCommandFilterPresent());
  CommandFilterTable table;
  ASSERT_TRUE(GetCommandFilterTable(&table));
  EXPECT_EQ(uint32_t{table.GroupCount}, 2u);
  EXPECT_EQ(table.Mask[0], 0x0F);
  EXPECT_EQ(table.Mask[1], 0x80);
}

struct VendorCase {
  const char *name;
  uint16_t answered;
  const char *dsdtOemId;
  uint16_t expected;
};

class VendorRevision : public ChannelTest, public ::testing::WithParamInterface<VendorCase> {};

// The vendor changes from 7A84h to 7A51h only when the answered vendor is 7A84h and the DSDT OEM
// ID matches the OemZ row. Another vendor on the same OEM ID is kept.
TEST_P(VendorRevision, OemZPlatformsGetTheirOwnVendorId) {
  board.identity.vendorId = GetParam().answered;
  board.acpi.dsdtOemId = GetParam().dsdtOemId;
  Open();
  ASSERT_TRUE(SMI_IsSupport());
  EXPECT_EQ(GetPlatformVendorId(), GetParam().expected);
  EXPECT_EQ(ConsoleHas(" Revise Vendor ID from 0x7A84 to 0x7A51 for OEM\r\n"), GetParam().expected == 0x7A51);
}

INSTANTIATE_TEST_SUITE_P(Table, VendorRevision,
                         ::testing::Values(VendorCase{"OemZ", 0x7A84, "ZELPOD", 0x7A51},
                                           VendorCase{"NotOemZ", 0x7A84, "TRVKSM", 0x7A84},
                                           VendorCase{"OtherVendorOnOemZ", 0x7A3D, "ZELPOD", 0x7A3D}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChannelTest, PciVendorUntilTheFirmwareAnswersThenTheFirmwaresForTheLoad) {
  board.pci.subsystemVendorId = 0x7A62;
  board.identity.vendorId = 0x7A73;
  Open();
  // Before any read, the PCI vendor query already matches 7A84h.
  EXPECT_TRUE(IsPciSubsystemVendor(0x7A84));  // before any read
  UINT16 id = 0;
  ASSERT_TRUE(ReadSubsystemVendorId(&id));
  EXPECT_EQ(id, 0x7A62);
  // Until 10h answers, the platform vendor follows the PCI vendor.
  EXPECT_TRUE(IsPlatformVendor(0x7A62));
  ASSERT_TRUE(SMI_IsSupport());
  // From the 10h answer on, the firmware's vendor is used for the rest of the load.
  EXPECT_TRUE(IsPlatformVendor(0x7A73));
  // The next run of the same load reads the host bridge again.
  ASSERT_TRUE(ReadSubsystemVendorId(nullptr));
  EXPECT_TRUE(IsPlatformVendor(0x7A73));
  EXPECT_TRUE(IsPciSubsystemVendor(0x7A62));
}

// A failed PCI read returns false and leaves the previous vendor ID (7A84h here) in place.
TEST_F(ChannelTest, FailedPciReadKeepsTheVendorIds) {
  Open();
  platform.Pci().SetAccessStatus(EFI_DEVICE_ERROR);
  EXPECT_FALSE(ReadSubsystemVendorId(nullptr));
  EXPECT_TRUE(IsPciSubsystemVendor(0x7A84));
}

}  // namespace
