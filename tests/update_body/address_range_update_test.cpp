// "-e:": a slice of the input file written to a flash address block by block
// through the engine, between its hook points, ending as a partial flash.
#include "update_fixture.h"

namespace update_body_test {
namespace {

class AddressRangeUpdate : public UpdateBodyTest {
 protected:
  // The input file is 128 KiB (20000h bytes), so every "-e:" offset and size below must fit inside
  // it; it is written as SLICE.BIN before each test starts.
  AddressRangeUpdate() : file(Pattern(0x20000, 0x3C)) { WriteImage("SLICE.BIN", file); }
  const Bytes file;
};

TEST_F(AddressRangeUpdate, WritesTheSliceAndAsksForAReboot) {
  Start();
  // The "-e:" fields are file offset, size and physical address: 4000h bytes from file offset
  // 8000h go to FFF40000h, which the expected image below places at flash offset 40000h.
  EXPECT_TRUE(Run({u"SLICE.BIN", u"-e:8000,4000,FFF40000", u"-r"}));

  Bytes expected = oldFlash;
  std::copy_n(file.begin() + 0x8000, 0x4000, expected.begin() + 0x40000);
  EXPECT_TRUE(Flash() == expected);
  // 4000h bytes take four 15h calls, one per 4 KiB block.
  EXPECT_EQ(live().flash.counters.Smis(0x15), 4u);
  // The range is no BIOS update: no OEM/ODM call, no region map.
  EXPECT_EQ(TakenAroundRomAccess(), Then(RunOpening(), {Call(0x17), Call(0x48), Call(0x4C), Call(0x4D), Hook(0x03), Hook(0x0A), Hook(0x00), Call(0x16)}));
  EXPECT_TRUE(Reports().empty());
  EXPECT_TRUE(Contains("\r         Command -e updating\r\n"));
  EXPECT_TRUE(Contains("\r         0....10....20....30....40....50....60....70"));
  // Four blocks give shares of 0, 25, 50 and 75 before each block, so the ruler stops at 70 and
  // never prints 80.
  EXPECT_FALSE(Contains("80....")) << "the ruler shows the share before each block";
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 2, 2}}));  // Reboot, Flash Partial
}

TEST_F(AddressRangeUpdate, AnEmptySizeTakesTheRestOfTheFile) {
  Start();
  // The empty size field means the rest of the file: 20000h - 10000h = 10000h bytes, landing at
  // flash offset 80000h.
  EXPECT_TRUE(Run({u"SLICE.BIN", u"-e:10000,,FFF80000", u"-s"}));

  Bytes expected = oldFlash;
  std::copy_n(file.begin() + 0x10000, 0x10000, expected.begin() + 0x80000);
  EXPECT_TRUE(Flash() == expected);
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 1, 2}}));  // Shutdown
}

TEST_F(AddressRangeUpdate, ARangeOutsideTheRomWritesNothing) {
  Start();
  // 20000h bytes from FFFF0000h end at 10000FFFFh, past the top of a 32-bit address, so the range
  // is refused before any block call.
  EXPECT_FALSE(Run({u"SLICE.BIN", u"-e:0,20000,FFFF0000"}));
  EXPECT_TRUE(Contains("Error: Bad argument. Update range 0xFFFF0000 - 0x10000FFFF is outside the ROM")) << Console();
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

TEST_F(AddressRangeUpdate, AFailedBlockEndsTheWritesAfterTheirHookPoint) {
  // Writes at the second 4 KiB block of the range get 64 failing statuses in a row, so only the
  // first block lands.
  board.flash.faults.writeStatuses[kRomBase + 0x41000] = std::deque<uint8_t>(64, 0x03);
  Start();
  EXPECT_FALSE(Run({u"SLICE.BIN", u"-e:0,4000,FFF40000"}));

  const Bytes flash = Flash();
  EXPECT_TRUE(Slice(flash, 0x40000, 0x1000) == Slice(file, 0, 0x1000));
  EXPECT_TRUE(Slice(flash, 0x41000, 0x3000) == Slice(oldFlash, 0x41000, 0x3000));
  // The failed run still passes the same hook points and closing call as a successful one.
  EXPECT_EQ(TakenAroundRomAccess(), Then(RunOpening(), {Call(0x17), Call(0x48), Call(0x4C), Call(0x4D), Hook(0x03), Hook(0x0A), Hook(0x00), Call(0x16)}));
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

}  // namespace
}  // namespace update_body_test
