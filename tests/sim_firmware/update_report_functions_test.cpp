// 1Ah OEM/ODM custom call, 49h factory-copy restore, 1Bh image check by
// pieces, and the descriptor layout of a laptop flash.
#include "firmware_fixture.h"

namespace {

// Each test calls one function through the fixture and checks both the status in AL and what the
// board recorded in live(). That covers OEM/ODM reports, factory-copy restores with a flag word
// written back into the $RDI record, and the pieces the image check kept. kNextPiece is the status
// by which 1Bh asks for another piece.
constexpr uint8_t kNextPiece = 0x28;

Bytes RdiRecord(uint8_t type = 0x04, uint8_t subtype = 0xFE) {
  Bytes record(16, 0);
  SetText(record, 0, "$RDI");
  SetLe32(record, 4, 16);
  record[8] = type;
  record[9] = subtype;
  return record;
}

Bytes Piece(uint8_t fill) { return Bytes(0x1000, fill); }

TEST_F(FirmwareTest, OemOdmCallsAreRecordedInOrder) {
  Start();
  // The argument's low byte becomes the report's first field and its high byte the second, so
  // 0x0102 records {2, 1}.
  EXPECT_EQ(Call(0x1A, 0x0001).al(), 0x00);
  EXPECT_EQ(Call(0x1A, 0x0102).al(), 0x00);
  EXPECT_EQ(Call(0x1A, 0x0202).al(), 0x00);
  EXPECT_EQ(live().oemOdmReports, (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}, {2, 2}}));
}

TEST_F(FirmwareTest, FactoryCopyRestoreAnswersInPlace) {
  struct Row {
    const char *what;
    Bytes record;
    bool recognised;
    uint8_t status;
    uint16_t flags;
    uint32_t restores;
  };
  Bytes badTag = RdiRecord();
  badTag[1] = 'X';
  Bytes badSize = RdiRecord();
  SetLe32(badSize, 4, 15);
  const Row rows[] = {
      {"restored", RdiRecord(), true, 0x00, 0x0000, 1},
      {"board does not know the type", RdiRecord(), false, 0x00, 0x8000, 0},
      {"another request type", RdiRecord(0x05), true, 0x00, 0x8000, 0},
      {"wrong tag", badTag, true, 0x03, 0x0000, 0},
      {"wrong size", badSize, true, 0x03, 0x0000, 0},
  };
  // Start runs once per row, so the row's typeRecognised takes effect and the restore count starts
  // again at zero.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    board.factoryCopy.typeRecognised = r.recognised;
    Start();
    const uint32_t buffer = Buffer(r.record);
    EXPECT_EQ(Call(0x49, buffer).al(), r.status);
    // The flag word at offset 14 is written in place. It is 8000h when no restore happens, even
    // though the status stays 00h.
    EXPECT_EQ(Le16At(Memory(buffer, 16), 14), r.flags);
    EXPECT_EQ(live().factoryCopy.restores, r.restores);
  }
}

TEST_F(FirmwareTest, ImageCheckAsksForPiecesUntilItHasEnough) {
  board.imageCheck.piecesWanted = 3;
  Start();
  const uint32_t first = Buffer(Piece(0x11));
  const uint32_t second = Buffer(Piece(0x22));
  EXPECT_EQ(Call(0x1B, 0x1000, first, 0).al(), kNextPiece);
  EXPECT_EQ(Call(0x1B, 0x1000, first, 0).al(), kNextPiece);  // the tool's retry: no new piece
  EXPECT_EQ(Call(0x1B, 0x1000, second, 0xFF000000).al(), kNextPiece);
  // The retry did not count, so this is the third kept piece and the call answers 00h.
  EXPECT_EQ(Call(0x1B, 0x1000, first, 0xFF001000).al(), 0x00);
  const auto &received = live().imageCheck.received;
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[1].address, 0xFF000000u);
  EXPECT_EQ(received[1].data, Piece(0x22));
  EXPECT_EQ(received[2].address, 0xFF001000u);
}

TEST_F(FirmwareTest, ImageCheckVerdictAndBadPieces) {
  board.imageCheck.verdict = 0x12;
  Start();
  EXPECT_EQ(Call(0x1B, 0, Buffer(Piece(0)), 0).al(), 0x03);
  EXPECT_EQ(Call(0x1B, 0x10001, Buffer(Bytes(0x10001, 0)), 0).al(), 0x03);
  EXPECT_EQ(Call(0x1B, 0x1000, 0xFFFFF000, 0).al(), 0x03);  // not memory
  EXPECT_TRUE(live().imageCheck.received.empty());
  // Once a piece is taken, the board's verdict, 12h, becomes the answer.
  EXPECT_EQ(Call(0x1B, 0x1000, Buffer(Piece(1)), 0xFFF00000).al(), 0x12);
}

TEST(DescriptorLayout, RegionsFillTheFlashWithoutOverlap) {
  for (uint32_t romSize : {0x100000u, 0x800000u, 0x1000000u, 0x2000000u}) {
    SCOPED_TRACE(romSize);
    std::vector<sim::DescriptorRegion> regions = sim::DescriptorLayout(romSize);
    // After sorting by offset, each region must start where the previous one ended and the last
    // must end at romSize. That rules out both gaps and overlaps.
    std::sort(regions.begin(), regions.end(), [](auto &a, auto &b) { return a.offset < b.offset; });
    uint32_t next = 0;
    for (const auto &region : regions) {
      EXPECT_EQ(region.offset, next);
      next = region.offset + region.size;
    }
    EXPECT_EQ(next, romSize);
    EXPECT_EQ(regions.front().type, 0x00);
    EXPECT_EQ(regions.back().type, 0x01);  // the BIOS at the top
  }
}

}  // namespace
