// The simulated firmware's side of the flash: 14h and 15h over the board's
// flash, the faults tests inject, the counters and the hardware cost model.
#include "sim/firmware/flash_store.h"
#include "sim_firmware/firmware_fixture.h"

namespace {

// These are the function numbers of the two SMIs. kBase is 4 GiB minus kRomSize, so the ROM
// occupies 0xFFFF0000..0xFFFFFFFF.
constexpr uint8_t kRead = 0x14;
constexpr uint8_t kWrite = 0x15;
constexpr uint32_t kRomSize = 0x10000;
constexpr uint32_t kBase = 0xFFFF0000;

// Size and map are set on the board in the constructor, before any test calls Start.
class SimFlashTest : public FirmwareTest {
 protected:
  SimFlashTest() {
    board.flash.size = kRomSize;
    board.flash.wholeRomMap = sim::DefaultWholeRomMap(kRomSize);
  }
  // Passes size, buffer and address to Call in that order and returns AL, which is the firmware's
  // status byte.
  uint8_t Read(uint32_t address, uint32_t size, uint32_t buffer) { return Call(kRead, size, buffer, address).al(); }
  // The guest buffer is at least one byte long, so a size-0 write still hands the firmware a real
  // address.
  uint8_t Write(uint32_t address, const Bytes &data) {
    return Call(kWrite, static_cast<uint32_t>(data.size()), Buffer(data, std::max<size_t>(data.size(), 1)), address).al();
  }
  // Reads the simulated store directly rather than through 14h.
  Bytes Flash(uint32_t address, uint32_t size) { return sim::ReadFlash(live().flash, address, size); }
  // Returns simulated time in nanoseconds, which the flash cost model advances.
  uint64_t Now() { return platform.Clock().Nanoseconds(); }
};

Bytes Filled(size_t size, uint8_t value) { return Bytes(size, value); }

// Each row writes and then reads back the same range and expects one status for both. Out-of-range
// and size-0 requests answer 03h. "past 4 GiB" ends at 0xFFFFFFF0 + 0x20, which wraps a 32-bit
// address.
TEST_F(SimFlashTest, AnyRangeInsideTheRomIsReadAndWritten) {
  Start();
  struct Case {
    const char *name;
    uint32_t address, size;
    uint8_t status;  // of the write and of the read
  } cases[] = {
      {"one block", kBase + 0x1000, 0x1000, 0x00},
      {"unaligned, across blocks", kBase + 0x0FF0, 0x20, 0x00},
      {"the last byte below 4 GiB", 0xFFFFFFFF, 1, 0x00},
      {"the whole ROM", kBase, kRomSize, 0x00},
      {"below the ROM", kBase - 0x10, 0x20, 0x03},
      {"past 4 GiB", 0xFFFFFFF0, 0x20, 0x03},
      {"size 0", kBase, 0, 0x03},
  };
  uint8_t value = 0x10;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each row uses a new fill value, starting at 0x11, so a read cannot pass on bytes left behind
    // by an earlier row.
    ++value;
    const Bytes before = sim::FlashImage(live().flash);
    EXPECT_EQ(Write(c.address, Filled(c.size, value)), c.status);
    const uint32_t buffer = Buffer({}, std::max<uint32_t>(c.size, 1));
    EXPECT_EQ(Read(c.address, c.size, buffer), c.status);
    if (c.status == 0x00) {
      EXPECT_EQ(Memory(buffer, c.size), Filled(c.size, value));
      EXPECT_EQ(Flash(c.address, c.size), Filled(c.size, value));
    } else {
      // A refused call changes no byte anywhere in the image.
      EXPECT_EQ(sim::FlashImage(live().flash), before);
    }
  }
}

// Flash that was never written reads back as 0xFF. Reading it creates no contents.
TEST_F(SimFlashTest, NeverWrittenFlashReadsErased) {
  Start();
  const uint32_t buffer = Buffer({}, 0x100);
  ASSERT_EQ(Read(kBase + 0x8000, 0x100, buffer), 0x00);
  EXPECT_EQ(Memory(buffer, 0x100), Filled(0x100, 0xFF));
  EXPECT_TRUE(live().flash.contents.empty());  // a read materialises nothing
}

// A write erases each erase block it touches and keeps the bytes of those
// blocks outside the range.
TEST_F(SimFlashTest, WriteKeepsTheRestOfItsEraseBlocks) {
  // The write covers 0x0FF0..0x100F, which straddles two erase blocks, so two blocks are erased.
  // The 0x5A bytes on either side of the range survive. bytesWritten counts only the 0x20 bytes
  // programmed, not the size of the erased blocks.
  board.flash.contents = Filled(kRomSize, 0x5A);
  Start();
  ASSERT_EQ(Write(kBase + 0x0FF0, Filled(0x20, 0x11)), 0x00);
  EXPECT_EQ(Flash(kBase + 0x0FE0, 0x10), Filled(0x10, 0x5A));
  EXPECT_EQ(Flash(kBase + 0x0FF0, 0x20), Filled(0x20, 0x11));
  EXPECT_EQ(Flash(kBase + 0x1010, 0x10), Filled(0x10, 0x5A));
  EXPECT_EQ(live().flash.counters.blocksErased, 2u);
  EXPECT_EQ(live().flash.counters.bytesWritten, 0x20u);
}

// The first lock covers kBase+0x2000..0x3FFF and refuses every read. The second lock's true flag
// lets it refuse only the first read, after which the retry and later reads succeed. A read is
// refused if it only overlaps the lock, as with 0x1800..0x27FF. Granted reads return 0xFF, which
// is erased flash, while refused reads leave the 0xCC fill in place.
TEST_F(SimFlashTest, LockedMeRangeAnswers2Ah) {
  const sim::FlashRange me{kBase + 0x2000, 0x2000};
  board.flash.faults.lockedMe = {{me, false}, {{kBase + 0x8000, 0x1000}, true}};
  Start();
  const uint32_t buffer = Buffer(Filled(0x1000, 0xCC));
  struct Case {
    const char *name;
    uint32_t address, size;
    uint8_t status;
  } cases[] = {
      {"touches the lock's first byte", kBase + 0x1800, 0x1000, 0x2A},
      {"inside", kBase + 0x3000, 0x1000, 0x2A},
      {"always locked", kBase + 0x3000, 0x1000, 0x2A},
      {"next to it", kBase + 0x4000, 0x1000, 0x00},
      {"unlocking lock, first read", kBase + 0x8000, 0x1000, 0x2A},
      {"unlocking lock, the retry", kBase + 0x8000, 0x1000, 0x00},
      {"unlocking lock, later", kBase + 0x8000, 0x1000, 0x00},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    platform.Memory().Write(buffer, Filled(0x1000, 0xCC));
    EXPECT_EQ(Read(c.address, c.size, buffer), c.status);
    // A refused read leaves the destination as it was.
    EXPECT_EQ(Memory(buffer, 0x10), Filled(0x10, c.status == 0x2A ? 0xCC : 0xFF));
  }
  // Writes are not refused by the lock.
  EXPECT_EQ(Write(kBase + 0x2000, Filled(0x1000, 0x01)), 0x00);
}

// The 0x3800..0x47FF write overlaps the declined block at 0x4000, so it answers 29h and writes
// none of its bytes, not even the part outside that block. The 0x1000 bytes written all come from
// the second write.
TEST_F(SimFlashTest, DeclinedRangeAnswers29hAndStaysUnwritten) {
  board.flash.faults.declinedWrites = {{kBase + 0x4000, 0x1000}};
  Start();
  EXPECT_EQ(Write(kBase + 0x3800, Filled(0x1000, 0x22)), 0x29);
  EXPECT_EQ(Write(kBase + 0x5000, Filled(0x1000, 0x22)), 0x00);
  EXPECT_EQ(Flash(kBase + 0x3800, 0x1000), Filled(0x1000, 0xFF));
  EXPECT_EQ(live().flash.counters.bytesWritten, 0x1000u);
}

// Scripts are keyed by exact start address, and each call to that address uses up one entry. A
// write scripted with a nonzero status leaves the flash erased. Calls to another address do not
// consume the script. Once the script is empty, calls behave normally again.
TEST_F(SimFlashTest, StatusScriptsPerAddress) {
  board.flash.faults.writeStatuses[kBase + 0x1000] = {0x05, 0x00, 0x07};
  board.flash.faults.readStatuses[kBase] = {0xEE};
  Start();
  const Bytes data = Filled(0x1000, 0x33);
  EXPECT_EQ(Write(kBase + 0x1000, data), 0x05);
  EXPECT_EQ(Flash(kBase + 0x1000, 0x1000), Filled(0x1000, 0xFF));
  EXPECT_EQ(Write(kBase + 0x2000, data), 0x00);  // another address: not scripted
  EXPECT_EQ(Write(kBase + 0x1000, data), 0x00);
  EXPECT_EQ(Write(kBase + 0x1000, data), 0x07);
  EXPECT_EQ(Write(kBase + 0x1000, data), 0x00);  // script used up
  const uint32_t buffer = Buffer({}, 0x1000);
  EXPECT_EQ(Read(kBase, 0x1000, buffer), 0xEE);
  EXPECT_EQ(Read(kBase, 0x1000, buffer), 0x00);
  EXPECT_EQ(Flash(kBase + 0x1000, 0x1000), data);
}

TEST_F(SimFlashTest, LostWritesReportSuccessAndChangeNothing) {
  // A count of 2 loses the first two writes to the range, and UINT32_MAX loses every write. Lost
  // writes still answer 00h.
  board.flash.faults.lostWrites = {{{kBase + 0x1000, 0x1000}, 2}, {{kBase + 0x6000, 0x1000}, UINT32_MAX}};
  Start();
  const Bytes data = Filled(0x1000, 0x44);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Write(kBase + 0x1000, data), 0x00);
    EXPECT_EQ(Flash(kBase + 0x1000, 0x1000), Filled(0x1000, 0xFF));
  }
  EXPECT_EQ(Write(kBase + 0x1000, data), 0x00);
  EXPECT_EQ(Flash(kBase + 0x1000, 0x1000), data);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Write(kBase + 0x6000, data), 0x00);
  EXPECT_EQ(Flash(kBase + 0x6000, 0x1000), Filled(0x1000, 0xFF));
  // The hardware did the work all the same.
  EXPECT_EQ(live().flash.counters.blocksErased, 8u);
}

// Each call costs perSmiNs, plus per-byte read and programming costs, plus perEraseBlockNs for
// each erased block. For example, a write at kBase+0x0800 of size 0x1800 ends at 0x1FFF, so it
// programs 0x1800 bytes and erases two blocks. Declined and refused calls cost only perSmiNs, but
// they still count in smis.
TEST_F(SimFlashTest, CountersAndCostOfEachCall) {
  board.flash.faults.declinedWrites = {{kBase + 0x4000, 0x1000}};
  Start();
  const sim::FlashCostModel &cost = live().flash.cost;
  const uint32_t buffer = Buffer({}, 0x2000);
  struct Step {
    const char *name;
    uint8_t function;
    uint32_t address, size;
    uint64_t read, written, erased;
  } steps[] = {
      {"read of two blocks", kRead, kBase, 0x2000, 0x2000, 0, 0},
      {"write of one block", kWrite, kBase, 0x1000, 0, 0x1000, 1},
      {"write across two blocks", kWrite, kBase + 0x0800, 0x1800, 0, 0x1800, 2},
      {"declined write", kWrite, kBase + 0x4000, 0x1000, 0, 0, 0},
      {"refused read", kRead, kBase - 1, 0x10, 0, 0, 0},
  };
  sim::FlashCounters expected;
  for (const Step &s : steps) {
    SCOPED_TRACE(s.name);
    const uint64_t before = Now();
    Call(s.function, s.size, buffer, s.address);
    ++expected.smis[s.function];
    expected.bytesRead += s.read;
    expected.bytesWritten += s.written;
    expected.blocksErased += s.erased;
    const uint64_t ns = cost.perSmiNs + cost.perByteReadNs * s.read + cost.perByteProgrammedNs * s.written +
                        cost.perEraseBlockNs * s.erased;
    expected.hardwareNs += ns;
    EXPECT_EQ(Now() - before, ns);
    const sim::FlashCounters &counters = live().flash.counters;
    EXPECT_EQ(counters.smis, expected.smis);
    EXPECT_EQ(counters.bytesRead, expected.bytesRead);
    EXPECT_EQ(counters.bytesWritten, expected.bytesWritten);
    EXPECT_EQ(counters.blocksErased, expected.blocksErased);
    EXPECT_EQ(counters.hardwareNs, expected.hardwareNs);
  }
}

}  // namespace
