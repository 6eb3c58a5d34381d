// The [PreFlash] erase before a pass: which region is erased, which types are
// passed over, and a failed erase ending the pass. The region lies in blocks
// the block table keeps, so what the pass leaves there is the erase's work.
#include <gmock/gmock.h>
#include "engine_fixture.h"
#include "firmware/update/update_pass.h"

namespace {

using ::testing::HasSubstr;

// An erase type of FFh selects no [PreFlash] erase.
constexpr uint8_t kNone = 0xFF;

// One row of the erase table: how the board is set up before Start, and what the pass must leave
// behind.
struct EraseCase {
  const char *name;
  uint8_t eraseType;
  std::vector<sim::RomRegion> extraRegions;  // besides DXE over the whole ROM
  std::vector<sim::ProtectRegion> protectRegions = {};  // of the 12h map
  bool secureBoot = true;
  bool erasedFlash = false;  // the kept blocks read FFh before the pass
  bool failErase = false;    // 15h refuses block 10
  // The value UpdateProcEntire must return.
  bool result = true;
  std::vector<uint32_t> erasedBlocks = {};  // kept blocks that end FFh
  std::vector<uint32_t> eraseWrites = {};   // 15h before the image's blocks
  std::vector<std::string> logLines = {};
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const EraseCase &c, std::ostream *os) { *os << c.name; }

// Every case protects blocks 10 and 11, so the image pass writes neither and any FFh found there
// comes from the erase. A region ending inside block 11 still erases the whole block, and blocks
// that already read FFh get no erase write. The failing case expects six 15h calls at block 10,
// matching the six refusals queued for it.
const EraseCase kCases[] = {
    {.name = "none", .eraseType = kNone},
    {.name = "type in the whole ROM map", .eraseType = 0x10, .extraRegions = {{0x10, Block(10), 2 * kBlockSize}},
     .erasedBlocks = {10, 11}, .eraseWrites = {10, 11}, .logLines = {"Erase data type 0x10\r\n"}},
    {.name = "region end inside a block", .eraseType = 0x10, .extraRegions = {{0x10, Block(10), kBlockSize + 0x800}},
     .erasedBlocks = {10, 11}, .eraseWrites = {10, 11}},
    {.name = "blocks already erased", .eraseType = 0x10, .extraRegions = {{0x10, Block(10), 2 * kBlockSize}},
     .erasedFlash = true, .erasedBlocks = {10, 11}},
    {.name = "type in the protection regions only", .eraseType = 0x10, .extraRegions = {},
     .protectRegions = {{0x10, Block(10), 2 * kBlockSize}}, .erasedBlocks = {10, 11}, .eraseWrites = {10, 11},
     .logLines = {"Nout found data type 10 in 1Eh, try 12h\r\n"}},
    {.name = "NV storage on a secure-boot platform", .eraseType = 0x06,
     .extraRegions = {{0x06, Block(10), 2 * kBlockSize}}},
    {.name = "NV storage without secure boot", .eraseType = 0x06,
     .extraRegions = {{0x06, Block(10), 2 * kBlockSize}}, .secureBoot = false, .erasedBlocks = {10, 11},
     .eraseWrites = {10, 11}},
    {.name = "type the platform does not report", .eraseType = 0x22,
     .logLines = {"Nout found data type 22 in 1Eh, try 12h\r\n", "Nout found data type 22 in 12h\r\n",
                  "Platform not report data type 22, by pass\r\n"}},
    {.name = "erase fails", .eraseType = 0x10, .extraRegions = {{0x10, Block(10), 2 * kBlockSize}},
     .failErase = true, .result = false, .eraseWrites = {10, 10, 10, 10, 10, 10},
     .logLines = {"<=== UpdateProcEntire (Pre flash erase data failed)"}},
};

class PreFlashEraseTest : public EngineTest, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(PreFlashEraseTest, BeforeThePass) {
  const EraseCase &c = GetParam();
  board.flash.wholeRomMap.insert(board.flash.wholeRomMap.end(), c.extraRegions.begin(), c.extraRegions.end());
  board.flash.protectRegions = c.protectRegions;
  // Without SetupMode the board shows no secure boot, and the table expects NV storage to be
  // erased only in that case.
  if (!c.secureBoot) board.variables.Delete(sim::kEfiGlobalVariableGuid, u"SetupMode");
  Bytes old = Image(0x10);
  // Blocks 10 and 11 read FFh beforehand, so the case can check that no erase write is issued for
  // them.
  if (c.erasedFlash) std::fill(old.begin() + 10 * kBlockSize, old.begin() + 12 * kBlockSize, 0xFF);
  board.flash.contents = old;
  // Queues six refusals for writes to block 10.
  if (c.failErase) board.flash.faults.writeStatuses[Block(10)] = std::deque<uint8_t>(6, 0x05);
  Start();
  IniSettings.PreFlash.EraseDataType[0] = c.eraseType;
  // Protecting blocks 10 and 11 keeps the image pass off them, so their final contents show only
  // what the erase did.
  SetBlockProtectByRange(Block(10), Block(11), 1);
  const Bytes image = Image(0x80);

  EXPECT_EQ(UpdateProcEntire(image.data()), c.result);

  std::vector<uint32_t> writes = Addresses(kWrite);
  std::vector<uint32_t> expectedWrites;
  for (uint32_t i : c.eraseWrites) expectedWrites.push_back(Block(i));
  // On success the image pass follows the erase writes and covers every other block in address
  // order.
  if (c.result)
    for (uint32_t i = 0; i < kBlocks; ++i)
      if (i != 10 && i != 11) expectedWrites.push_back(Block(i));
  EXPECT_EQ(writes, expectedWrites);

  const Bytes flash = Flash();
  for (uint32_t i : {10u, 11u}) {
    const bool erased = std::find(c.erasedBlocks.begin(), c.erasedBlocks.end(), i) != c.erasedBlocks.end();
    EXPECT_EQ(BlockOf(flash, i), erased ? Bytes(kBlockSize, 0xFF) : BlockOf(old, i)) << i;
  }
  // Block 12 lies past the region: never erased.
  EXPECT_EQ(BlockOf(flash, 12), BlockOf(c.result ? image : old, 12));
  // Hook points 03h and 0Ah are expected in every case, whether the erase succeeded or not.
  EXPECT_EQ(live().hookPoints.received, (std::vector<uint32_t>{0x03, 0x0A}));
  const std::string log = Log();
  for (const std::string &line : c.logLines) EXPECT_THAT(log, HasSubstr(line)) << line;
  // The console failure message appears exactly when the pass fails.
  EXPECT_EQ(Console().find("Update BIOS failed!") != std::string::npos, !c.result);
}

INSTANTIATE_TEST_SUITE_P(Types, PreFlashEraseTest, ::testing::ValuesIn(kCases), CaseName<EraseCase>);

}  // namespace
