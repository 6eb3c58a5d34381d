// 1Fh hook points and 16h flash completion.
#include "firmware_fixture.h"

namespace {

// A 13-byte record: the tag, its own length 13 at offset 8, the status at offset 12.
Bytes CompleteRecord(uint8_t status) {
  Bytes record(13, 0);
  SetText(record, 0, "$FINISHI");
  SetLe32(record, 8, 13);
  record[12] = status;
  return record;
}

TEST_F(FirmwareTest, HookPointsAreReceivedAndAnswered) {
  board.hookPoints.results = {{0x0A, 3}, {0x03, 300}};
  Start();
  EXPECT_EQ(Call(0x1F, 0x01).edi, 0u);
  EXPECT_EQ(Call(0x1F, 0x03).edi, 300u);
  EXPECT_EQ(Call(0x1F, 0x0A, 0, 0x77).edi, 3u);
  EXPECT_EQ(Call(0x1F, 0x09, 0, 0x77).edi, 0x77u);  // no result: EDI as it came
  EXPECT_EQ(live().hookPoints.received, (std::vector<uint32_t>{0x01, 0x03, 0x0A, 0x09}));
}

TEST_F(FirmwareTest, CompletionRequestIsRecorded) {
  Start();
  uint32_t buffer = Buffer(CompleteRecord(1));
  // The recorded request is high byte, low byte, then the record's status: 0002h gives {0, 2, 1}
  // and 0100h gives {1, 0, 2}.
  EXPECT_EQ(Call(0x16, 0x0002, buffer).al(), 0x00);
  EXPECT_EQ(Call(0x16, 0x0100, Buffer(CompleteRecord(2))).al(), 0x00);
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 2, 1}, {1, 0, 2}}));
  // The record is kept exactly as sent.
  EXPECT_EQ(handler().CallsTo(0x16)[0].Request(), CompleteRecord(1));
}

TEST_F(FirmwareTest, CompletionRefusesABadRecord) {
  Start();
  Bytes badTag = CompleteRecord(1);
  badTag[0] = '~';
  Bytes badSize = CompleteRecord(1);
  SetLe32(badSize, 8, 15);
  // A wrong tag, a size of 15 against 13 bytes, or a null buffer each get 03h and record nothing.
  for (const Bytes &record : {badTag, badSize}) EXPECT_EQ(Call(0x16, 2, Buffer(record)).al(), 0x03);
  EXPECT_EQ(Call(0x16, 2, 0).al(), 0x03);
  EXPECT_TRUE(live().completions.empty());
}

}  // namespace
