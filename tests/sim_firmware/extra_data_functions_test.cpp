// 41h and 42h of the simulated firmware: the "$EDO" answer over the request,
// unknown types, the progress record, customize data made of 42h blocks.
#include "firmware_fixture.h"

namespace {

// The type byte of a 41h request selects which record is answered.
constexpr uint8_t k41h = 0x41;
constexpr uint8_t k42h = 0x42;

// Builds a "$EDI" request: the size field at 4 holds the given size, the type is at 8, 0xFF is at
// 9 and the value is little-endian at 10. A size of 14 gives 14 bytes; any other size gives a
// 42-byte record whose size field still says, for example, 54.
Bytes Edi(uint8_t type, uint32_t value, uint32_t size = 14) {
  Bytes record(size == 14 ? 14 : 42, 0);
  SetText(record, 0, "$EDI");
  SetLe32(record, 4, size);
  record[8] = type;
  record[9] = 0xFF;
  SetLe32(record, 10, value);
  return record;
}

// Puts the block number in bits 8 to 15 and the flag in bits 0 to 7, so Cx(0xEF, 0) is 0xEF and
// Cx(0x00, 1) is 0x100.
uint32_t Cx(uint8_t flag, uint8_t number) { return uint32_t{number} << 8 | flag; }

TEST_F(FirmwareTest, ExtraDataAnswersItsRecordOverTheRequest) {
  // The 64-bit return code is expected back in two little-endian halves: 0x05060708 at offset 16
  // and 0x01020304 at offset 20.
  board.extraData.replies[0x05] = {.blockSizeIndex = 1, .dataSizeIndex = 0xFD, .dataSize = 0x4321, .flags = 0x2000,
                                   .returnCode = 0x0102030405060708ull};
  Start();
  // The 52-byte "$EDO" answer is written over the request buffer itself, so the request address is
  // read back as the answer.
  const uint32_t request = Buffer(Edi(0x05, 6, 54));
  EXPECT_EQ(Call(k41h, request, 0, 0).al(), 0x00);
  Bytes expected(52, 0);
  SetText(expected, 0, "$EDO");
  SetLe32(expected, 4, 52);
  expected[8] = 1;
  expected[9] = 0xFD;
  SetLe32(expected, 10, 0x4321);
  SetLe16(expected, 14, 0x2000);
  SetLe32(expected, 16, 0x05060708);
  SetLe32(expected, 20, 0x01020304);
  EXPECT_EQ(Memory(request, 52), expected);
  // The notice keeps the value and the size the request record claimed, not the size of the
  // answer.
  const sim::ExtraDataNotice &notice = live().extraData.notices.at(0);
  EXPECT_EQ(notice.type, 0x05);
  EXPECT_EQ(notice.value, 6u);
  EXPECT_EQ(notice.recordSize, 54u);
}

TEST_F(FirmwareTest, ExtraDataTypesItDoesNotKnowAnswerFlag8000) {
  Start();
  // Each unknown type still returns status 0, with flags 0x8000 at offset 14 and byte 8 left at
  // the request's 0xFF.
  for (uint8_t type : {uint8_t{0x03}, uint8_t{0x0D}, uint8_t{0x58}}) {
    const uint32_t request = Buffer(Edi(type, 0));
    EXPECT_EQ(Call(k41h, request).al(), 0x00);
    EXPECT_EQ(Le16At(Memory(request, 52), 14), 0x8000) << int{type};
    EXPECT_EQ(Memory(request, 9).at(8), 0xFF) << "no block-size index";
  }
  // Setting pfatSupported on the live board makes type 0x58 known, so its flags come back clear.
  live().extraData.pfatSupported = true;
  const uint32_t request = Buffer(Edi(0x58, 0));
  Call(k41h, request);
  EXPECT_EQ(Le16At(Memory(request, 52), 14), 0x0000);
}

TEST_F(FirmwareTest, ExtraDataRefusesABadRequest) {
  Start();
  // Every refusal here returns 0x03 and leaves no notice; the last one passes in EDI a progress
  // record tagged "$68I" instead of "$67I".
  Bytes badTag = Edi(0x05, 1);
  badTag[3] = 'X';
  EXPECT_EQ(Call(k41h, Buffer(badTag)).al(), 0x03);
  EXPECT_EQ(Call(k41h, Buffer(Edi(0x05, 1, 20))).al(), 0x03) << "a size neither 14 nor 54";
  EXPECT_EQ(Call(k41h, 0xFFFFFFF0).al(), 0x03) << "not memory";
  Bytes record(16, 0);
  SetText(record, 0, "$68I");
  EXPECT_EQ(Call(k41h, Buffer(Edi(0x67, 0, 54)), 0, Buffer(record)).al(), 0x03) << "not a progress record";
  EXPECT_TRUE(live().extraData.notices.empty());
}

TEST_F(FirmwareTest, ProgressRecordIsTaken) {
  Start();
  Bytes record(16, 0);
  SetText(record, 0, "$67I");
  SetLe32(record, 4, 16);
  SetLe32(record, 8, 40);
  SetLe32(record, 12, 9);
  // A "$67I" record in EDI is recorded as UpdateProgressReport{9, 40}: the field at 12 comes
  // first, then the field at 8.
  EXPECT_EQ(Call(k41h, Buffer(Edi(0x67, 0, 54)), 0, Buffer(record)).al(), 0x00);
  ASSERT_EQ(live().extraData.progress.size(), 1u);
  EXPECT_EQ(live().extraData.progress[0], (sim::UpdateProgressReport{9, 40}));
}

TEST_F(FirmwareTest, CustomizeDataIsTheBlocksAfterItsAnnouncement) {
  Start();
  // Announcing type 9 with value 5 expects five bytes; block 0 carries flag 0xEF, block 1 flag 0,
  // and their 3 + 2 bytes are joined under type 9.
  Call(k41h, Buffer(Edi(0x09, 5)));
  EXPECT_EQ(Call(k42h, Cx(0xEF, 0), Buffer({1, 2, 3}), 3).al(), 0x00);
  EXPECT_EQ(Call(k42h, Cx(0x00, 1), Buffer({4, 5}), 2).al(), 0x00);
  EXPECT_EQ(live().extraData.customizeData.at(0x09), (Bytes{1, 2, 3, 4, 5}));
  ASSERT_EQ(live().extraData.blocks.size(), 2u);
  EXPECT_EQ(live().extraData.blocks[1].flag, 0x00);
  EXPECT_EQ(live().extraData.blocks[1].number, 1);

  // Blocks out of order, or adding up to another size, make no data.
  Call(k41h, Buffer(Edi(0x0A, 2)));
  // Type 0x0A gets block 1 with no block 0 before it, which is refused.
  EXPECT_EQ(Call(k42h, Cx(0x00, 1), Buffer({1, 2}), 2).al(), 0x03);
  Call(k41h, Buffer(Edi(0x0B, 4)));
  // Type 0x0B expects 4 bytes but receives 2; the block is accepted, yet neither type gets stored
  // data.
  EXPECT_EQ(Call(k42h, Cx(0x00, 0), Buffer({1, 2}), 2).al(), 0x00);
  EXPECT_EQ(live().extraData.customizeData.count(0x0A), 0u);
  EXPECT_EQ(live().extraData.customizeData.count(0x0B), 0u);
  EXPECT_EQ(Call(k42h, Cx(0x12, 0), Buffer({1}), 1).al(), 0x03) << "a flag neither EFh nor 00h";
}

}  // namespace
