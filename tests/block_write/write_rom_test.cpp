// SMI_WriteRom on one block: what it asks the firmware, what it leaves in
// the flash and in BlockAction, for every setting and firmware answer that
// changes its course. Each row runs in a fresh driver load.
#include <gmock/gmock.h>
#include "control/command_line/command_table.h"
#include "engine_fixture.h"
#include "firmware/update/block_write.h"
#include "sim/firmware/zenti_handler.h"

namespace {

using ::testing::HasSubstr;

// kIndex is the block under test. kNever, used as a lostWrites count, loses every write to the
// range.
constexpr uint32_t kIndex = 3;
constexpr uint32_t kNever = UINT32_MAX;

// One outcome of SMI_WriteRom. The defaults describe a write that succeeds and leaves the image in
// the block.
struct WriteCase {
  const char *name;
  bool flashHoldsImage = false;  // else erased
  // setup shapes the board before Start, and settings change driver options after Start.
  void (*setup)(sim::Board &) = nullptr;
  void (*settings)() = nullptr;
  bool result = true;
  // The value TakeBlockAction returns, or 0 when none is expected. In these rows, S is a skip, V a
  // verified write, W an unverified or failed write, and L a locked block.
  CHAR16 action = 0;
  size_t reads = 0;   // 14h calls
  size_t writes = 0;  // 15h calls
  bool flashEndsAsImage = true;
  size_t verifyFailures = 0;  // "Verify failed (n)" lines
  // Each listed line must occur exactly as many times as it is listed, so a line listed twice must
  // appear twice.
  std::vector<std::string> logLines = {};  // each as often as listed
  std::string trace = "";  // exit reason of SMI_WriteRom
  bool zentiError = false;  // the console report of a failed 15h
};

// Lets gtest print a row by its name.
void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }

// Worked counts: "different" makes one compare read, one write and one verify read. "verify fails
// twice" makes 3 writes and 1+3 reads. "verify never passes" stops after 4 writes and 5 reads.
// With VerifyErrorRetry 1 it stops after 2 writes and 3 reads, because the second failure is
// logged as (1).
const WriteCase kWriteCases[] = {
    {.name = "equal", .flashHoldsImage = true, .action = u'S', .reads = 1, .writes = 0,
     .trace = "Data mactch, skip this block"},
    {.name = "different", .action = u'V', .reads = 2, .writes = 1, .trace = "Verify OK"},
    {.name = "DisableVerify", .settings = [] { IniSettings.Others.DisableVerify = 1; }, .action = u'W', .reads = 1,
     .writes = 1},
    {.name = "dc option", .flashHoldsImage = true,
     .settings = [] { SetCommandFlag(CMD_DISABLE_COMPARE, 1); }, .action = u'V', .reads = 1, .writes = 1},
    {.name = "DisableCompare", .flashHoldsImage = true,
     .settings = [] { IniSettings.Others.DisableCompare = 1; }, .action = u'V', .reads = 1, .writes = 1},
    {.name = "firmware switch off", .flashHoldsImage = true,
     .setup = [](sim::Board &b) { b.identity.SetSwitches({.compareBeforeWrite = false}); }, .action = u'V',
     .reads = 1, .writes = 1},
    {.name = "declined 29h",
     .setup = [](sim::Board &b) { b.flash.faults.declinedWrites = {{Block(kIndex), 1}}; }, .action = u'W',
     .reads = 1, .writes = 1, .flashEndsAsImage = false, .logLines = {" Skip this write block\r\n"}},
    // The first 2Ah of the load is tried once more.
    {.name = "2Ah on the compare read",
     .setup = [](sim::Board &b) { b.flash.faults.lockedMe = {{{Block(kIndex), kBlockSize}}}; }, .action = u'L',
     .reads = 2, .writes = 0, .flashEndsAsImage = false,
     .logLines = {" Read failed because ME is locked.\r\n", " Recall try to unlock it. Error Code: 0x2A\r\n",
                  " Read failed because ME is locked.\r\n"},
     .trace = "Locked, skip this block"},
    {.name = "verify fails twice, then passes",
     .setup = [](sim::Board &b) { b.flash.faults.lostWrites = {{{Block(kIndex), kBlockSize}, 2}}; },
     .action = u'V', .reads = 4, .writes = 3, .verifyFailures = 2,
     .logLines = {"Verify failed (0)\r\n", "Verify failed (1)\r\n"}},
    {.name = "verify never passes",
     .setup = [](sim::Board &b) { b.flash.faults.lostWrites = {{{Block(kIndex), kBlockSize}, kNever}}; },
     .result = false, .action = u'W', .reads = 5, .writes = 4, .flashEndsAsImage = false, .verifyFailures = 4,
     .logLines = {"Verify failed (0)\r\n", "Verify failed (1)\r\n", "Verify failed (2)\r\n", "Verify failed (3)\r\n"},
     .trace = "Verify failed"},
    {.name = "verify never passes, VerifyErrorRetry 1",
     .setup = [](sim::Board &b) { b.flash.faults.lostWrites = {{{Block(kIndex), kBlockSize}, kNever}}; },
     .settings = [] { IniSettings.Others.VerifyErrorRetry = 1; }, .result = false, .action = u'W', .reads = 3,
     .writes = 2, .flashEndsAsImage = false, .verifyFailures = 2, .logLines = {"Verify failed (1)\r\n"}},
    // A block the compare cannot read (six tries) is not erased blind.
    {.name = "14h fails on every try of the compare",
     .setup = [](sim::Board &b) { b.flash.faults.readStatuses[Block(kIndex)] = std::deque<uint8_t>(6, 0x05); },
     .result = false, .action = 0, .reads = 6, .writes = 0, .flashEndsAsImage = false,
     .logLines = {" Call ZENTI failed. Error Code: 0x05, Retry Count: 06\r\n"}, .trace = "Read ROM failed",
     .zentiError = false},
    // Six tries by the default SMIErrorRetry of 5, then no verify.
    {.name = "15h fails on every try",
     .setup = [](sim::Board &b) { b.flash.faults.writeStatuses[Block(kIndex)] = std::deque<uint8_t>(6, 0x05); },
     .result = false, .action = 0, .reads = 1, .writes = 6, .flashEndsAsImage = false,
     .logLines = {" Call ZENTI failed. Error Code: 0x05, Retry Count: 06\r\n"}, .trace = "ZENTI failed",
     .zentiError = true},
};

class WriteRomTest : public EngineTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteRomTest, OneBlock) {
  const WriteCase &c = GetParam();
  const Bytes image = Image(0x40);
  const Bytes data = BlockOf(image, kIndex);
  // Unless the row asks for the image, the flash starts erased.
  if (c.flashHoldsImage) board.flash.contents = image;
  if (c.setup) c.setup(board);
  Start();
  // Settings are applied after Start, right before the call.
  if (c.settings) c.settings();
  const Bytes before = Flash();

  EXPECT_EQ(SMI_WriteRom(Block(kIndex), kBlockSize, data.data()), c.result);
  EXPECT_EQ(TakeBlockAction(), c.action);
  EXPECT_EQ(Calls(kRead), c.reads);
  EXPECT_EQ(Calls(kWrite), c.writes);
  // Every 14h and 15h call must target the block under test.
  for (uint32_t address : Addresses(kRead)) EXPECT_EQ(address, Block(kIndex));
  for (uint32_t address : Addresses(kWrite)) EXPECT_EQ(address, Block(kIndex));
  EXPECT_EQ(BlockOf(Flash(), kIndex) == data, c.flashEndsAsImage);
  // Only the block was touched.
  Bytes expected = before;
  // The expected flash is the starting flash, with the block replaced only when the row ends with
  // the image there.
  if (c.flashEndsAsImage) std::copy(data.begin(), data.end(), expected.begin() + kIndex * kBlockSize);
  EXPECT_EQ(Flash(), expected);

  const std::string log = Log();
  for (const std::string &line : c.logLines)
    EXPECT_EQ(Count(log, line), static_cast<size_t>(std::count(c.logLines.begin(), c.logLines.end(), line))) << line;
  EXPECT_EQ(Count(log, "Verify failed ("), c.verifyFailures);
  if (!c.trace.empty()) EXPECT_THAT(log, HasSubstr("<=== SMI_WriteRom (" + c.trace + ")")) << log;
  // The console reports a failed 15h only in the row where the write itself fails. A failed
  // compare read does not produce this report.
  EXPECT_EQ(Console().find("Error: ZENTI 15h failed.") != std::string::npos, c.zentiError) << Console();
}

INSTANTIATE_TEST_SUITE_P(Outcomes, WriteRomTest, ::testing::ValuesIn(kWriteCases), CaseName<WriteCase>);

}  // namespace
