// Device firmware through 23h-25h: a blob of devices updated in order, the
// read-back compare, skipped and converted devices, and the refusals of
// blobs and answers whose sizes do not fit.
#include <gmock/gmock.h>

#include "channel_fixture.h"
#include "firmware/components/device_firmware.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr uint8_t k23h = 0x23;
constexpr uint8_t k24h = 0x24;
constexpr uint8_t k25h = 0x25;

// The bytes vary with position and seed, so a block written to the wrong offset or a swapped image
// is detected; i / 251 breaks the 256-byte period of i * 13. With seed 1 the image starts 1, 14,
// 27.
Bytes Image(uint32_t size, uint8_t seed) {
  Bytes image(size);
  for (uint32_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(seed + i * 13 + i / 251);
  return image;
}

// A blob record: {u8 type; u32 size; data}.
void Append(Bytes &blob, uint8_t type, const Bytes &data) {
  // The type byte comes first, then the size little-endian; 0x4000 becomes 00 40 00 00, so a
  // record's data starts 5 bytes in.
  blob.push_back(type);
  for (int i = 0; i < 4; ++i) blob.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
  blob.insert(blob.end(), data.begin(), data.end());
}

// A simulated device with its type, description and layout of blockSize times blockCount bytes;
// every other field keeps its default.
sim::SimDevice Device(uint8_t type, std::u16string description, uint32_t blockSize, uint32_t blockCount) {
  sim::SimDevice device;
  device.type = type;
  device.description = std::move(description);
  device.blockSize = blockSize;
  device.blockCount = blockCount;
  return device;
}

class DeviceFirmwareTest : public ChannelTest {
 protected:
  // Turns the driver's BOOLEAN into a plain bool for the assertions.
  bool UpdateAll(const Bytes &blob) {
    return UpdateAllDeviceFirmware(blob.data(), static_cast<uint32_t>(blob.size())) != FALSE;
  }
  // The type must be among the board's devices, because Find's result is dereferenced directly.
  sim::SimDevice &Live(uint8_t type) { return *live().deviceFirmware.Find(type); }
  // Pads the contents with FFh up to size, so an unwritten tail shows up as FFh and differs from
  // the image.
  Bytes Contents(uint8_t type, size_t size) {
    Bytes contents = Live(type).contents;
    contents.resize(size, 0xFF);
    return contents;
  }
};

TEST_F(DeviceFirmwareTest, OneSmallRecordAsksForItsTypeWithoutData) {
  board.deviceFirmware.devices = {Device(0x05, u"Pad", 3, 1)};
  Open();
  Bytes blob;
  Append(blob, 0x05, {1, 2, 3});
  ASSERT_TRUE(UpdateAll(blob));
  const sim::ZentiCall query = handler().CallsTo(k23h).at(0);
  // The 23h query table is 16 bytes: DFII, its length 16 at offset 4, and the type at offset 8.
  Bytes table(16, 0);
  SetText(table, 0, "DFII");
  SetLe32(table, 4, 16);
  table[8] = 0x05;
  EXPECT_EQ(query.Request(0), table);
  // ESI is 0 because no data buffer goes with a plain query.
  EXPECT_EQ(query.in.esi, 0u);
  EXPECT_EQ(Contents(0x05, 3), (Bytes{1, 2, 3}));
}

TEST_F(DeviceFirmwareTest, DevicesAreWrittenInOrderBlockByBlock) {
  // The pad's 4 blocks of 0x1000 match its 0x4000 image, and the dock's 2 blocks of 0x800 match
  // its 0x1000 image.
  board.deviceFirmware.devices = {Device(0x05, u"Touch Pad", 0x1000, 4), Device(0x09, u"Dock", 0x800, 2)};
  Open();
  handler().ClearCalls();
  const Bytes pad = Image(0x4000, 1);
  const Bytes dock = Image(0x1000, 2);
  Bytes blob;
  Append(blob, 0x05, pad);
  Append(blob, 0x09, dock);
  ASSERT_TRUE(UpdateAll(blob));

  EXPECT_THAT(Live(0x05).writes, ElementsAre(0x0000, 0x1000, 0x2000, 0x3000));
  EXPECT_THAT(Live(0x09).writes, ElementsAre(0x000, 0x800));
  EXPECT_EQ(Contents(0x05, pad.size()), pad);
  EXPECT_EQ(Contents(0x09, dock.size()), dock);
  EXPECT_EQ(handler().CountCalls(k24h), 0u) << "VerifyErrorRetry 0: nothing read back";
  // One 23h per device followed by one 25h per block: four for the pad and two for the dock.
  EXPECT_EQ(handler().TakenFunctions(),
            (std::vector<uint8_t>{k23h, k25h, k25h, k25h, k25h, k23h, k25h, k25h}));
  // The write table of the second block.
  Bytes table(20, 0);
  SetText(table, 0, "DFWI");
  SetLe32(table, 4, 20);
  table[8] = 0x05;
  // The second block's table has offset 0x1000 at byte 12 and size 0x1000 at byte 16.
  SetLe32(table, 12, 0x1000);
  SetLe32(table, 16, 0x1000);
  EXPECT_EQ(handler().CallsTo(k25h).at(1).Request(0), table);

  const std::string console = Console();
  EXPECT_THAT(console, HasSubstr("\r\n                           Start Device Firmware Update\r\n"
                                 "                           Updating Device Firmware Type 05\r\n"));
  EXPECT_THAT(console, HasSubstr("\r\n                           Start Touch Pad Update\r\n"
                                 "\r                           Updating Touch Pad   0%"));
  // With four blocks, the progress line moves in steps of 25%.
  EXPECT_THAT(console, HasSubstr("\r                           Updating Touch Pad  25%"));
  EXPECT_THAT(console, HasSubstr("\r                           Updating Touch Pad  75%"));
  EXPECT_THAT(console, HasSubstr("\r                           Update Dock completed.\r\n"));
  EXPECT_THAT(console, HasSubstr("                           Update Device Firmware completed.\r\n"));
}

TEST_F(DeviceFirmwareTest, VerifyReadsEveryBlockBack) {
  board.deviceFirmware.devices = {Device(0x05, u"Pad", 0x1000, 4)};
  Open();
  // Set after Open; a value of 2 makes each written block be read back with 24h.
  IniSettings.UpdateDeviceFirmware.VerifyErrorRetry = 2;
  Bytes blob;
  Append(blob, 0x05, Image(0x4000, 3));
  ASSERT_TRUE(UpdateAll(blob));
  EXPECT_THAT(Live(0x05).writes, ElementsAre(0x0000, 0x1000, 0x2000, 0x3000));
  EXPECT_THAT(Live(0x05).reads, ElementsAre(0x0000, 0x1000, 0x2000, 0x3000));
  EXPECT_TRUE(ConsoleHas("Verify OK\r\n"));
}

TEST_F(DeviceFirmwareTest, AReadBackThatDiffersFailsAfterTheSetTries) {
  board.deviceFirmware.devices = {Device(0x05, u"Pad", 0x1000, 2), Device(0x06, u"Later", 0x1000, 1)};
  // The pad's read-back never matches what was written.
  board.deviceFirmware.devices[0].readBackDiffers = true;
  Open();
  IniSettings.UpdateDeviceFirmware.VerifyErrorRetry = 2;
  Bytes blob;
  Append(blob, 0x05, Image(0x2000, 4));
  Append(blob, 0x06, Image(0x1000, 5));
  EXPECT_FALSE(UpdateAll(blob));
  EXPECT_THAT(Live(0x05).writes, ElementsAre(0x0000, 0x1000, 0x0000, 0x1000)) << "the whole image twice";
  // Two failed verifies under a setting of 2 end the pad's update, and the run stops before the
  // second device.
  EXPECT_EQ(CountInConsole("Verify failed, try to update same device again\r\n"), 2u);
  EXPECT_TRUE(ConsoleHas("<=== UpdateDeviceFirmware (Verify fail. Retry more than the setting times.)"));
  EXPECT_TRUE(ConsoleHas("\r\n                           Update Device Firmware failed!\r\n"));
  EXPECT_TRUE(ConsoleHas("<=== UpdateAllDeviceFirmware (Update failed)"));
  EXPECT_TRUE(Live(0x06).writes.empty()) << "the later device is not touched";
}

TEST_F(DeviceFirmwareTest, SkippedDevicesCountAsDoneAndFlagsAreExactlyOne) {
  board.deviceFirmware.devices = {Device(0x05, u"Skipped", 0x1000, 1), Device(0x06, u"Two", 0x1000, 1)};
  board.deviceFirmware.devices[0].skip = 1;
  board.deviceFirmware.devices[1].skip = 2;  // not 1: not skipped
  // convertRequired 2 does not lead to a conversion either, as conversions stays 0.
  board.deviceFirmware.devices[1].convertRequired = 2;
  Open();
  Bytes blob;
  Append(blob, 0x05, Image(0x1000, 6));
  Append(blob, 0x06, Image(0x1000, 7));
  ASSERT_TRUE(UpdateAll(blob));
  EXPECT_TRUE(Live(0x05).writes.empty());
  EXPECT_TRUE(ConsoleHas("<=== UpdateDeviceFirmware (Skip this device firmware)"));
  EXPECT_THAT(Live(0x06).writes, ElementsAre(0));
  EXPECT_EQ(Live(0x06).conversions, 0u);
}

TEST_F(DeviceFirmwareTest, AConvertedImageIsWhatIsWritten) {
  board.deviceFirmware.devices = {Device(0x07, u"Converted", 0x800, 2)};
  // With convertRequired 1, the image is sent through a 23h call with data before it is written.
  board.deviceFirmware.devices[0].convertRequired = 1;
  Open();
  const Bytes image = Image(0x1000, 8);
  Bytes blob;
  Append(blob, 0x07, image);
  ASSERT_TRUE(UpdateAll(blob));
  EXPECT_EQ(Live(0x07).conversions, 1u);
  // The second 23h call is the conversion, and its size field at offset 12 holds the 0x1000 image
  // size.
  const sim::ZentiCall convert = handler().CallsTo(k23h).at(1);
  EXPECT_EQ(Le32At(convert.Request(0), 12), 0x1000u) << "the data size";
  Bytes converted = image;
  // The simulated conversion XORs every byte with 5Ah, and the device must hold the converted
  // bytes, not the bytes from the blob.
  for (uint8_t &b : converted) b ^= 0x5A;
  EXPECT_EQ(Contents(0x07, converted.size()), converted);
  // The blob's data after its 5-byte record head is unchanged, so the conversion works on a copy.
  EXPECT_EQ(Bytes(blob.begin() + 5, blob.end()), image) << "the blob is left as it was";
  uint32_t size1 = 0, size2 = 0, capsule = 0;
  GetSmiBufferSizes(&size1, &size2, &capsule);
  EXPECT_EQ(size2, 0x10000u) << "the buffers are restored after the call with data";
}

TEST_F(DeviceFirmwareTest, ConversionNeedsTheReservedMemory) {
  // Without reserved memory the command buffer for the data call cannot be arranged, so only the
  // first 23h happens.
  board.reservedMemory.source = sim::ReservedMemory::Source::None;
  board.deviceFirmware.devices = {Device(0x07, u"Converted", 0x800, 2)};
  board.deviceFirmware.devices[0].convertRequired = 1;
  Open();
  Bytes blob;
  Append(blob, 0x07, Image(0x1000, 9));
  EXPECT_FALSE(UpdateAll(blob));
  EXPECT_EQ(handler().CountCalls(k23h), 1u) << "the call with data is never made";
  EXPECT_TRUE(ConsoleHas("<=== Zenti_23h (Arrange command buffer failed)"));
  EXPECT_TRUE(ConsoleHas("<=== UpdateDeviceFirmware (Convert device firmware failed)"));
}

TEST_F(DeviceFirmwareTest, AnswersThatDoNotFitTheImageAreRefused) {
  struct Row {
    const char *what;
    sim::SimDevice device;
    const char *reason;
  };
  // 3 blocks of 0x1000 make 0x3000, more than the 0x2000 image, and 0x10000 times 0x10001 is
  // 0x100010000, past 32 bits, which must not wrap to 0x10000 and pass.
  const Row rows[] = {
      {"block count 0", Device(0x05, u"Pad", 0x1000, 0), "Block count is 0"},
      {"more blocks than the image", Device(0x06, u"Pad", 0x1000, 3), "Device firmware layout larger than the image"},
      {"a product past 4 GiB", Device(0x07, u"Pad", 0x10000, 0x10001), "Device firmware layout larger than the image"},
  };
  // All three devices are added before Open, and each row then runs its own blob.
  for (const Row &r : rows) board.deviceFirmware.devices.push_back(r.device);
  Open();
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // The console is cleared for each row, so every failure message is matched to its own row.
    ClearConsole();
    Bytes blob;
    Append(blob, r.device.type, Image(0x2000, 1));
    EXPECT_FALSE(UpdateAll(blob));
    EXPECT_TRUE(ConsoleHas(std::string("<=== UpdateDeviceFirmware (") + r.reason + ")"));
    EXPECT_TRUE(ConsoleHas("\r\n                           Update Pad failed!\r\n"));
  }
  // None of the refused layouts gets as far as a write.
  EXPECT_EQ(handler().CountCalls(k25h), 0u);
}

TEST_F(DeviceFirmwareTest, ADescriptionWithoutTerminatorIsCut) {
  board.deviceFirmware.devices = {Device(0x05, u"", 0x1000, 1)};
  board.deviceFirmware.devices[0].descriptionUnterminated = true;
  Open();
  Bytes blob;
  Append(blob, 0x05, Image(0x1000, 1));
  ASSERT_TRUE(UpdateAll(blob));
  // The expected text is 39 'X' characters, the length to which the unterminated description is
  // cut.
  EXPECT_TRUE(ConsoleHas("Start " + std::string(39, 'X') + " Update\r\n"));
}

TEST_F(DeviceFirmwareTest, BlobsWhoseRecordsDoNotLieInsideAreRefused) {
  struct Row {
    const char *what;
    Bytes blob;
  };
  Bytes headPastEnd;
  Append(headPastEnd, 0x05, Image(0x10, 1));
  // After one valid record come a type and two of the four size bytes, so the next header runs
  // past the end.
  headPastEnd.insert(headPastEnd.end(), {0x06, 0x01, 0x00});
  Bytes dataPastEnd;
  Append(dataPastEnd, 0x05, Image(0x10, 1));
  // Dropping the last byte leaves the record's data one byte short of its size.
  dataPastEnd.resize(dataPastEnd.size() - 1);
  // A size of FFFFFFFFh, which would wrap 32-bit offset arithmetic.
  Bytes hugeSize = {0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  Bytes tooMany;
  // 257 empty records of 5 bytes each, refused even though every record is well-formed.
  for (int i = 0; i < 257; ++i) Append(tooMany, 0x05, {});
  const Row rows[] = {{"header past the end", headPastEnd},
                      {"data past the end", dataPastEnd},
                      {"a size that wraps", hugeSize},
                      {"257 records", tooMany}};
  board.deviceFirmware.devices = {Device(0x05, u"Pad", 0x10, 1)};
  Open();
  handler().ClearCalls();
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(UpdateAll(r.blob));
  }
  // All four blobs are refused before any call reaches the firmware.
  EXPECT_EQ(handler().Calls().size(), 0u);
  EXPECT_EQ(CountInConsole("<=== UpdateAllDeviceFirmware (Device firmware blob invalid)"), 4u);
}

TEST_F(DeviceFirmwareTest, ReadBackSizeIsBoundedByTheRequest) {
  board.deviceFirmware.devices = {Device(0x05, u"Pad", 0x10, 1)};
  // The firmware answers ECX 0x100 for a request of 0x10.
  board.deviceFirmware.devices[0].readSizeAnswer = 0x100;  // more than asked
  board.deviceFirmware.devices[0].contents = Image(0x100, 3);
  Open();
  // A 0x20-byte destination filled with EEh, so the bytes past 0x10 show whether anything was
  // copied beyond the request.
  Bytes destination(0x20, 0xEE);
  UINT32 size = 0x10;
  ASSERT_TRUE(SMI_ReadDeviceFirmware(0x05, 0, destination.data(), &size));
  EXPECT_EQ(size, 0x100u) << "ECX as answered";
  const Bytes held = Image(0x100, 3);
  EXPECT_EQ(Bytes(destination.begin(), destination.begin() + 0x10), Bytes(held.begin(), held.begin() + 0x10));
  EXPECT_EQ(Bytes(destination.begin() + 0x10, destination.end()), Bytes(0x10, 0xEE)) << "nothing past the request";
}

}  // namespace
