// 20h EC write, 21h EC part information and 45h conditional data as the
// simulated firmware serves them.
#include <gmock/gmock.h>

#include "firmware_fixture.h"

namespace {

using ::testing::ElementsAre;

// 52 bytes holding the tag and the image size; the answer overwrites it in place.
Bytes EcPartRequest(uint32_t imageSize) {
  Bytes record(52, 0);
  SetText(record, 0, "$BUFFER_");
  SetLe32(record, 8, imageSize);
  return record;
}

// A 16-byte head (tag, total size, type, format, data length) then the data: "abc" gives 19 bytes,
// with 19 at offset 8 and 3 at offset 14.
Bytes ConditionalRequest(uint8_t type, const std::string &data, uint8_t format = 0) {
  Bytes record(16 + data.size(), 0);
  SetText(record, 0, "$CHKCNDI");
  SetLe32(record, 8, static_cast<uint32_t>(16 + data.size()));
  record[12] = type;
  record[13] = format;
  SetLe16(record, 14, static_cast<uint16_t>(data.size()));
  SetText(record, 16, data);
  return record;
}

TEST_F(FirmwareTest, EcWriteLandsAtIndexTimesSizeAndIsRecorded) {
  board.ec.parts = {0x20000};
  Start();
  const Bytes first(0x10000, 0xA1), second(0x10000, 0xB2);
  // CL action, CH block index, EDI size.
  EXPECT_EQ(Call(0x20, 0x0100, Buffer(second), 0x10000).al(), 0x00);
  EXPECT_EQ(Call(0x20, 0x0005, Buffer(first), 0x10000).al(), 0x00);
  Bytes expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(live().ec.Read(0x20000), expected);
  // Each write is recorded as index, size, action.
  EXPECT_THAT(live().ec.writes, ElementsAre(sim::EcBlockWrite{1, 0x10000, 0}, sim::EcBlockWrite{0, 0x10000, 5}));

  // Past the EC flash, or of size 0: refused and not recorded.
  EXPECT_EQ(Call(0x20, 0x0200, Buffer(first), 0x10000).al(), 0x03);
  EXPECT_EQ(Call(0x20, 0, Buffer(first), 0).al(), 0x03);
  EXPECT_EQ(live().ec.writes.size(), 2u);
}

TEST_F(FirmwareTest, EcPartInformationAnswersByCodeOrList) {
  struct Row {
    const char *what;
    std::vector<uint32_t> parts;
    bool listParts;
    bool present;
    uint8_t status;
    uint8_t cl;
    std::string tag;  // of the answer record
    uint32_t count;
  };
  // A single part matching the 20000h image answers with code 01h and its size; a listed part, a
  // size of 18000h or two parts answer FFh with an $ECINFO_ count; with no EC, CL and the record
  // stay as sent.
  const Row rows[] = {
      {"one part with a code", {0x20000}, false, true, 0x00, 0x01, "$BUFFER_", 0x20000},
      {"one part listed", {0x20000}, true, true, 0x00, 0xFF, "$ECINFO_", 1},
      {"one part without a code", {0x18000}, false, true, 0x00, 0xFF, "$ECINFO_", 1},
      {"two parts", {0x10000, 0x10000}, false, true, 0x00, 0xFF, "$ECINFO_", 2},
      {"no EC", {0x20000}, false, false, 0xEF, 0x01, "$BUFFER_", 0x20000},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    board.ec.parts = r.parts;
    board.ec.listParts = r.listParts;
    board.ec.present = r.present;
    Start();
    const uint32_t buffer = Buffer(EcPartRequest(0x20000));
    const sim::ZentiRegisters out = Call(0x21, 0x0101, buffer);
    EXPECT_EQ(out.al(), r.status);
    EXPECT_EQ(out.cl(), r.cl);
    const Bytes record = Memory(buffer, 52);
    EXPECT_EQ(TextAt(record, 0, 8), r.tag);
    EXPECT_EQ(Le32At(record, 8), r.count);
    // The part sizes follow the count, four bytes each from offset 12.
    for (size_t i = 0; r.cl == 0xFF && i < r.parts.size(); ++i) EXPECT_EQ(Le32At(record, 12 + 4 * i), r.parts[i]);
  }
}

// Eleven parts, but the 52-byte record has room for ten sizes: offsets 12 through 51.
TEST_F(FirmwareTest, EcPartListHoldsTenSizesAndCanLoseItsTag) {
  board.ec.parts.assign(11, 0x10000);
  board.ec.parts[9] = 0x8000;
  Start();
  uint32_t buffer = Buffer(EcPartRequest(0x20000));
  EXPECT_EQ(Call(0x21, 0x0101, buffer).cl(), 0xFF);
  Bytes record = Memory(buffer, 56);
  EXPECT_EQ(Le32At(record, 8), 11u);
  EXPECT_EQ(Le32At(record, 12 + 4 * 9), 0x8000u);
  EXPECT_EQ(Le32At(record, 52), 0u) << "nothing is written past the 52 bytes";

  // Without the list tag, the answer keeps the request's $BUFFER_ tag.
  live().ec.listSignature = false;
  buffer = Buffer(EcPartRequest(0x20000));
  EXPECT_EQ(Call(0x21, 0x0101, buffer).al(), 0x00);
  EXPECT_EQ(TextAt(Memory(buffer, 8), 0, 8), "$BUFFER_");
  // A request without its tag is not answered.
  EXPECT_EQ(Call(0x21, 0x0101, Buffer(Bytes(52, 0))).al(), 0x11);
}

TEST_F(FirmwareTest, ConditionalDataJudgesAndAnswersInPlace) {
  struct Row {
    const char *what;
    uint8_t type;
    bool pass;
    std::optional<uint32_t> extra;
    uint8_t flags;
    uint32_t esi;
    std::string answer;
  };
  // Flags are 01h on a pass, 80h on a refusal with its value in ESI, and FFh for an unknown type,
  // whose value stays out of ESI; only the EC type answers with the version text.
  const Row rows[] = {
      {"EC version passes", 6, true, std::nullopt, 0x01, 0, "EC 2.05"},
      {"EC version refused with a value", 6, false, 3u, 0x80, 3, "EC 2.05"},
      {"BIOS version passes", 4, true, std::nullopt, 0x01, 0, ""},
      {"unknown type", 9, true, 3u, 0xFF, 0, ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    board.conditionalData.pass = r.pass;
    board.conditionalData.extraValue = r.extra;
    board.conditionalData.ecVersion = "EC 2.05";
    Start();
    // 4112 bytes leave room for the answer written over the request.
    const uint32_t buffer = Buffer(ConditionalRequest(r.type, "trailer"), 4112);
    const sim::ZentiRegisters out = Call(0x45, buffer);
    EXPECT_EQ(out.al(), 0x00);
    EXPECT_EQ(out.esi, r.esi);
    const Bytes answer = Memory(buffer, 13 + r.answer.size());
    EXPECT_EQ(TextAt(answer, 0, 8), "$CHKCNDO");
    EXPECT_EQ(Le32At(answer, 8), 13 + r.answer.size());
    EXPECT_EQ(answer[12], r.flags);
    EXPECT_EQ(TextAt(answer, 13, r.answer.size()), r.answer);
    ASSERT_EQ(live().conditionalData.received.size(), 1u);
    EXPECT_EQ(live().conditionalData.received[0].type, r.type);
    EXPECT_EQ(TextAt(live().conditionalData.received[0].data, 0, 7), "trailer");
  }
}

TEST_F(FirmwareTest, ConditionalDataRefusesBadRequestsAndMayBeMissing) {
  Start();
  Bytes wrongSize = ConditionalRequest(6, "abc");
  // The record claims 20 bytes but holds 19.
  SetLe32(wrongSize, 8, 20);
  EXPECT_EQ(Call(0x45, Buffer(wrongSize)).al(), 0x03);
  EXPECT_EQ(Call(0x45, Buffer(ConditionalRequest(6, "abc", 4))).al(), 0x03);
  EXPECT_EQ(Call(0x45, Buffer(Bytes(32, 0))).al(), 0x11);
  EXPECT_TRUE(live().conditionalData.received.empty());
  // Changed after Start, on the live firmware, so the next call answers EFh.
  live().conditionalData.supported = false;
  EXPECT_EQ(Call(0x45, Buffer(ConditionalRequest(6, "abc"))).al(), 0xEF);
}

}  // namespace
