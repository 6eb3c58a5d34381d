// The progress bar on the console and the block action log in the log file.
#include <gmock/gmock.h>
#include "control/files/files.h"
#include "engine_fixture.h"
#include "firmware/update/block_action_log.h"
#include "firmware/update/block_write.h"
#include "firmware/update/update_pass.h"
#include "firmware/update/update_progress_bar.h"
#include "base/console.h"
#include "base/timing.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Attribute of a filled bar cell; kToDo marks an unfilled one.
constexpr uint8_t kDone = 0x7F;
constexpr uint8_t kToDo = 0x1F;

class ProgressBarTest : public EngineTest {
 protected:
  // Attributes of the row's first columns as a text: 'D' done, 'T' to do,
  // '.' anything else.
  std::string Bar(int row, int width) {
    // Reads one column past the width, so a bar that runs past its length shows as a letter
    // instead of the closing '.'.
    std::string out;
    for (int column = 0; column < width + 1; ++column) {
      const uint8_t attr = fe.Console().AttributeAt(column, row);
      out += attr == kDone ? 'D' : attr == kToDo ? 'T' : '.';
    }
    return out;
  }
  // Counts changes to the done attribute, one per drawing of the bar, to tell a redraw from a
  // skipped call.
  size_t BarDrawings() {
    size_t count = 0;
    for (const sim::ConsoleEvent &event : fe.Console().Events())
      count += event.kind == sim::ConsoleEvent::Kind::Attribute && event.a == kDone;
    return count;
  }
};

TEST_F(ProgressBarTest, BarAndPercentOnTheCursorRow) {
  Start();
  PrintScreenMessage(u"\r\n\r\n\r\n");
  const int row = fe.Console().CursorRow();
  struct Step {
    UINT8 percent;
    int filled;  // 75 x percent / 100
    bool drawn;
  } steps[] = {
      {0, 0, true},  // the first bar of a load is always drawn
      {1, 0, false}, {50, 37, true}, {50, 37, false}, {51, 38, true}, {100, 75, true}, {100, 75, false},
  };
  // The bar is 75 cells and its fill rounds down, so 51% gives 38 cells from 38.25. The cells are
  // redrawn only on the first call and when the filled count changes, so 1% after 0% and a
  // repeated 50% or 100% draw nothing. The percent text after the bar still follows every call.
  for (const Step &s : steps) {
    SCOPED_TRACE(s.percent);
    const size_t before = BarDrawings();
    ShowUpdateProgressBar(s.percent);
    EXPECT_EQ(BarDrawings() - before, s.drawn ? 1u : 0u);
    EXPECT_EQ(Bar(row, 75), std::string(s.filled, 'D') + std::string(75 - s.filled, 'T') + ".");
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", s.percent);
    EXPECT_EQ(fe.Console().Row(row).substr(75), percent);
    EXPECT_FALSE(fe.Console().CursorVisible());
    EXPECT_EQ(fe.Console().Attribute(), 0x0F);
  }
}

TEST_F(ProgressBarTest, ElapseAddsTheSecondsOfThePass) {
  Start();
  // With Elapse on, the bar shrinks to 68 cells to leave room for the seconds. 50% then fills 34
  // cells, and 7.3 s since InitTimeStamp shows as 7sec, rounded down.
  IniSettings.UI.Elapse = 1;
  InitTimeStamp();
  fe.Platform().Clock().AdvanceMicroseconds(7'300'000);
  const int row = fe.Console().CursorRow();
  ShowUpdateProgressBar(50);
  EXPECT_EQ(Bar(row, 68), std::string(34, 'D') + std::string(34, 'T') + ".");
  EXPECT_EQ(fe.Console().Row(row).substr(68), " 50%, 7sec");
}

TEST_F(EngineTest, NothingIsLoggedWithoutTheLogFile) {
  Start();
  SetLogSetting(0, LogLevelDetail, 0);
  // 128 entries would fill a page, but with the log file off none of them is printed, and none
  // appears once the log file is on again.
  for (uint32_t i = 0; i < 128; ++i) LogBlockAction(Block(0), u'S');
  SetLogFileSink(AppendBufferToFile);
  SetLogSetting(1, LogLevelDetail, 0);
  EXPECT_THAT(Log(), Not(HasSubstr("ROM Block Notation")));
}

// 4096 blocks: a page of 8 lines every 128 entries, a blank line after every
// 256, and the closing entry (the 4097th) never printed.
TEST_F(EngineTest, PagesOf128Blocks) {
  // 4096 blocks of 4 KiB make 16 MiB, so the ROM starts at FF000000h.
  board.flash.size = 4096 * kBlockSize;
  Start();
  const uint32_t base = GetRomBaseAddress();
  // Blocks 17 and 25 are protected, so they show as R in the second line's ROM Block columns.
  SetBlockProtectByRange(base + 17 * kBlockSize, base + 17 * kBlockSize, 1);
  SetBlockProtectByRange(base + 25 * kBlockSize, base + 25 * kBlockSize, 1);
  const CHAR16 marks[] = u"SVWLX.";
  // The actions cycle through six marks, so each 16-entry line starts where the previous one
  // stopped in the cycle.
  for (uint32_t i = 0; i < 4096; ++i) LogBlockAction(base + i * kBlockSize, marks[i % 6]);
  LogBlockAction(base + 4095 * kBlockSize, u'.');

  const std::string log = Log();
  EXPECT_EQ(Count(log, " [== ROM Block Notation ==]\r\n  .: Not Portected Block\r\n"), 1u);
  EXPECT_THAT(log, HasSubstr("  Offset  |  Address |      ROM Block      |     Block Action\r\n"
                             "----------+----------+---------------------+---------------------\r\n"));
  // 256 lines of 16 blocks each cover the 4096 blocks.
  EXPECT_EQ(Count(log, "\r\n["), 256u);
  EXPECT_THAT(log, HasSubstr("[00000000]  FF000000   ........ - ........   SVWLX.SV - WLX.SVWL\r\n"
                             "[00010000]  FF010000   .R...... - .R......   X.SVWLX. - SVWLX.SV\r\n"));
  // After the second page (entry 256) a blank line; not after the first.
  EXPECT_THAT(log, HasSubstr("[00070000]  FF070000   ........ - ........   X.SVWLX. - SVWLX.SV\r\n[00080000]"));
  EXPECT_THAT(log, HasSubstr("[000F0000]  FF0F0000   ........ - ........   SVWLX.SV - WLX.SVWL\r\n\r\n[00100000]"));
  EXPECT_THAT(log, HasSubstr("[00FF0000]  FFFF0000   "));
  // A blank line follows every 256 entries, that is every 16 lines, except the first page break
  // and the end of the text: of the 16 boundaries, 15 get one.
  EXPECT_EQ(Count(log, "\r\n\r\n["), 15u);
}

// Block 0 equal, 1 kept, 2 different, 3 declined, 4 locked, 5 holds the BVDT,
// the rest equal; two passes in one load each get their own page.
TEST_F(EngineTest, EachPassLogsItsOwnPage) {
  constexpr uint32_t blocks = 128;
  board.flash.size = blocks * kBlockSize;
  // 128 blocks ending at 4 GiB place the ROM at FFF80000h.
  const uint32_t base = 0x100000000ull - board.flash.size;
  auto at = [&](uint32_t i) { return base + i * kBlockSize; };
  board.flash.wholeRomMap = {{0x0A, at(5), kBlockSize}};
  Bytes image = Image(0x33, board.flash.size);
  const std::string tag = "$BVDT";
  std::copy(tag.begin(), tag.end(), image.begin() + 5 * kBlockSize + 0x10);
  board.flash.contents = image;
  // Blocks 2 and 3 are zeroed so they differ from the image. The write to block 3 is then
  // declined, and the flipped byte in block 4 lies in a locked range.
  std::fill(board.flash.contents.begin() + 2 * kBlockSize, board.flash.contents.begin() + 4 * kBlockSize, 0);
  board.flash.faults.declinedWrites = {{at(3), kBlockSize}};
  board.flash.faults.lockedMe = {{{at(4), kBlockSize}}};
  board.flash.contents[4 * kBlockSize] ^= 1;
  Start();
  SetBlockProtectByRange(at(1), at(1), 1);

  ASSERT_TRUE(UpdateProcEntire(image.data()));
  ASSERT_TRUE(UpdateProcEntire(image.data()));

  const std::string log = Log();
  EXPECT_EQ(Count(log, " [== ROM Block Notation ==]"), 2u);
  // Block 2 is V in the first pass and S in the second, since by then it already holds the image;
  // the other marks repeat in both passes.
  const size_t first = log.find("[00000000]  FFF80000   .R...... - ........   S.VWLXSS - SSSSSSSS\r\n");
  const size_t second = log.find("[00000000]  FFF80000   .R...... - ........   S.SWLXSS - SSSSSSSS\r\n");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_EQ(Count(log, "[00070000]  FFFF0000   ........ - ........   SSSSSSSS - SSSSSSSS\r\n"), 2u);
}

}  // namespace
