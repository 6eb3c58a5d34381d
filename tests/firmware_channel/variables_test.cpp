// UEFI variables through 00h and 01h, and the secure-boot test on them.
#include "channel_fixture.h"
#include "firmware/platform/zenti_variables.h"

namespace {

// Vendor GUID used by every variable here; the round-trip test compares its 16 raw bytes with the
// start of the name buffer sent with 01h.
constexpr EFI_GUID kVendor = {0x382AF2BB, 0xFFFF, 0xABCD, {0xAA, 0xEE, 0xCC, 0xE0, 0x99, 0x33, 0x88, 0x77}};

TEST_F(ChannelTest, VariableRoundTripWithItsChecksum) {
  Open();
  const Bytes data = {0x01, 0x02, 0x03};
  ASSERT_TRUE(SMI_WriteVariable(u"FlashCommand", &kVendor, data.data(), 3));
  const std::u16string name = u"FlashCommand";
  const Bytes *stored = live().variables.Find(kVendor, name);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(*stored, data);

  // 01h gets the GUID followed by the UTF-16 name at ESI, and the record at EDI.
  const sim::ZentiCall write = handler().CallsTo(0x01).at(0);
  const Bytes names = Memory(write.in.esi, 0x810);
  EXPECT_EQ(Bytes(names.begin(), names.begin() + 16),
            Bytes(reinterpret_cast<const uint8_t *>(&kVendor), reinterpret_cast<const uint8_t *>(&kVendor) + 16));
  EXPECT_EQ(names[16], 'F');
  EXPECT_EQ(names[17], 0);
  const Bytes record = Memory(write.in.edi, 35);
  // The record starts with the 12-byte signature, holds the little-endian data length at offset
  // 16, the checksum at bytes 30 and 31, and the data from byte 32 on. For {1, 2, 3} the byte sum
  // is 6, so the checksum is 0x10000 - 6 = 0xFFFA.
  EXPECT_EQ(std::string(record.begin(), record.begin() + 12), "TRVK$Var$Tbl");
  EXPECT_EQ(Le32At(record, 16), 3u);
  EXPECT_EQ(record[29], 0x10);
  EXPECT_EQ(record[30] | record[31] << 8, 0xFFFA);
  EXPECT_EQ(Bytes(record.begin() + 32, record.end()), data);

  Bytes back(0x4000, 0xCC);
  UINT32 size = 0;
  ASSERT_TRUE(SMI_ReadVariable(u"FlashCommand", &kVendor, back.data(), &size));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(Bytes(back.begin(), back.begin() + 3), data);
  // Only the 3 reported bytes are written; the rest of the caller's buffer keeps its fill.
  EXPECT_EQ(back[3], 0xCC);
  const Bytes readRecord = Memory(handler().CallsTo(0x00).at(0).in.edi, 32);
  EXPECT_EQ(std::string(readRecord.begin(), readRecord.begin() + 12), "TRVK$Var$Tbl");
}

// A length of 0 with no data deletes the variable, and the record carries length 0 and checksum 0.
TEST_F(ChannelTest, DeletingIsAWriteOfLengthZero) {
  board.variables.Set(kVendor, u"FlashINISettings", {1, 2});
  Open();
  ASSERT_TRUE(SMI_WriteVariable(u"FlashINISettings", &kVendor, nullptr, 0));
  EXPECT_FALSE(live().variables.Contains(kVendor, u"FlashINISettings"));
  const Bytes record = Memory(handler().CallsTo(0x01).at(0).in.edi, 32);
  EXPECT_EQ(Le32At(record, 16), 0u);
  EXPECT_EQ(record[30] | record[31] << 8, 0);
  // A second delete: the firmware says it is not there.
  EXPECT_FALSE(SMI_WriteVariable(u"FlashINISettings", &kVendor, nullptr, 0));
}

// 0x4000 bytes is the largest size that is read whole.
TEST_F(ChannelTest, VariableOf4000hBytesIsReadWhole) {
  Bytes value(0x4000);
  for (size_t i = 0; i < value.size(); ++i) value[i] = static_cast<uint8_t>(i * 7);
  board.variables.Set(kVendor, u"Big", value);
  Open();
  Bytes back(0x4000);
  UINT32 size = 0;
  ASSERT_TRUE(SMI_ReadVariable(u"Big", &kVendor, back.data(), &size));
  EXPECT_EQ(size, 0x4000u);
  EXPECT_EQ(back, value);
}

// A size above 0x4000 is refused even when the firmware reports success; the size comes back 0 and
// the buffer is not touched.
TEST_F(ChannelTest, AnsweredSizeAbove4000hIsRefused) {
  board.variables.Set(kVendor, u"TooBig", Bytes(0x4001, 1));
  board.variableOptions.oversizeReadSucceeds = true;  // status 00h with size 4001h
  Open();
  Bytes back(0x4000, 0xCC);
  UINT32 size = 0;
  EXPECT_FALSE(SMI_ReadVariable(u"TooBig", &kVendor, back.data(), &size));
  EXPECT_TRUE(ConsoleHas("<=== SMI_ReadVariable (Variable data size larger than buffer size)"));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(back, Bytes(0x4000, 0xCC));
}

// The size is checked before any call: 0x4001 is refused with a message, while 0x4000 is written.
TEST_F(ChannelTest, WriteAbove4000hIsRefusedBeforeAnySmi) {
  Open();
  handler().ClearCalls();
  const Bytes data(0x4001, 0);
  EXPECT_FALSE(SMI_WriteVariable(u"TooBig", &kVendor, data.data(), 0x4001));
  EXPECT_TRUE(ConsoleHas("Error: The variable size (0x4001) is too large to write!\r\n"));
  EXPECT_TRUE(handler().Calls().empty());
  EXPECT_TRUE(SMI_WriteVariable(u"Fits", &kVendor, data.data(), 0x4000));
}

// Unlike TriggerSmi's EFh rule, both variable calls are made once even though every answer is EFh.
TEST_F(ChannelTest, VariableCallsAreTriedOnce) {
  Open();
  handler().SetStanding(0x00, sim::ScriptStep::Status(0xEF));
  handler().SetStanding(0x01, sim::ScriptStep::Status(0xEF));
  EXPECT_FALSE(SMI_ReadVariable(u"Any", &kVendor, nullptr, nullptr));
  EXPECT_FALSE(SMI_WriteVariable(u"Any", &kVendor, "x", 1));
  EXPECT_EQ(handler().CountCalls(0x00), 1u);
  EXPECT_EQ(handler().CountCalls(0x01), 1u);
}

// 1023 characters plus the terminator fill 2048 bytes, which with the 16-byte GUID makes the 0x810
// bytes read at ESI in the round-trip test; 1024 characters are refused before any call.
TEST_F(ChannelTest, OverlongVariableNameIsRefusedBeforeAnySmi) {
  Open();
  handler().ClearCalls();
  const std::u16string name(1024, u'N');
  EXPECT_FALSE(SMI_WriteVariable(name.c_str(), &kVendor, "x", 1));
  EXPECT_FALSE(SMI_ReadVariable(name.c_str(), &kVendor, nullptr, nullptr));
  EXPECT_TRUE(handler().Calls().empty());
  const std::u16string longest(1023, u'N');
  EXPECT_TRUE(SMI_WriteVariable(longest.c_str(), &kVendor, "x", 1));
}

// The checksum makes the 16-bit sum of the data plus the checksum zero: {1, 2, 3} gives 0xFFFA and
// no data gives 0. 0x4000 bytes of 0xFF sum to 0x3FC000, which wraps in 16 bits.
TEST(VariableChecksum, TwosComplementOfTheByteSum) {
  UINT16 checksum = 1;
  const uint8_t three[] = {1, 2, 3};
  ComputeVariableChecksum(three, 3, &checksum);
  EXPECT_EQ(checksum, 0xFFFA);
  ComputeVariableChecksum(nullptr, 0, &checksum);
  EXPECT_EQ(checksum, 0);
  const Bytes many(0x4000, 0xFF);  // the sum wraps in 16 bits
  ComputeVariableChecksum(many.data(), 0x4000, &checksum);
  EXPECT_EQ(static_cast<uint16_t>(checksum + 0x4000 * 0xFF), 0);
}

// SetupMode is read once; the second query uses the kept answer.
TEST_F(ChannelTest, SecureBootCapableWhenSetupModeReads) {
  Open();
  EXPECT_TRUE(IsSecureBootSupport());
  EXPECT_TRUE(IsSecureBootSupport());
  EXPECT_EQ(handler().CountCalls(0x00), 1u);
  EXPECT_TRUE(ConsoleHas("<=== IsSecureBootSupport (Support)"));
}

// A SetupMode that is not found is kept as not capable, so creating it later changes nothing and
// no second read is made.
TEST_F(ChannelTest, SetupModeNotFoundIsKeptAsNotCapable) {
  board.variables.Clear();
  Open();
  EXPECT_FALSE(IsSecureBootSupport());
  live().variables.Set(sim::kEfiGlobalVariableGuid, u"SetupMode", {0});
  EXPECT_FALSE(IsSecureBootSupport());
  EXPECT_EQ(handler().CountCalls(0x00), 1u);
}

// Any other failing status (0x14 here) counts as capable but is not kept, so each query reads
// again.
TEST_F(ChannelTest, OtherSetupModeFailureCountsAsCapableAndIsAskedAgain) {
  Open();
  handler().ScriptStatuses(0x00, {0x14});
  EXPECT_TRUE(IsSecureBootSupport());
  EXPECT_TRUE(IsSecureBootSupport());
  EXPECT_EQ(handler().CountCalls(0x00), 2u);
}

}  // namespace
