// The simulated firmware's side of the flash layout: the records of 12h, 13h
// and 17h at the byte offsets the driver reads, and the block geometry that
// 13h answers and the flash goes by.
#include "sim_firmware/firmware_fixture.h"
#include "sim/firmware/flash_geometry.h"

namespace {

// Command numbers passed as the first argument to Call.
constexpr uint8_t kRomMap = 0x12;
constexpr uint8_t kFlashPart = 0x13;
constexpr uint8_t kDescriptorMap = 0x17;

using Group = sim::FlashBlockGroup;

// One Start serves every row. Each row changes the live board's flash size and block groups, asks
// 13h for the 72-byte part record and the block list, and checks both.
TEST_F(FirmwareTest, FlashPartAnswersSizeCodeAndBlockGroups) {
  struct Row {
    const char *what;
    uint32_t size;
    std::vector<Group> groups;
    uint8_t sizeIndex;
    // Each entry is a block size in 100h-byte units with a count, so 16 blocks of 1000h give {10h,
    // 16}. A count above FFFFh is split: 20000h blocks give FFFFh, FFFFh and 2. With no groups,
    // the 16 MiB flash answers 1000h blocks of 1000h. The size code is log2(size) minus 16 in
    // these rows (40000h gives 2), and FFh for 300000h, which is no power of two.
    std::vector<std::pair<uint16_t, uint16_t>> entries;  // then FFFFh
  } rows[] = {
      {"default blocks", 0x1000000, {}, 8, {{0x10, 0x1000}}},
      {"mixed", 0x40000, {{0x1000, 16}, {0x10000, 3}}, 2, {{0x10, 16}, {0x100, 3}}},
      {"not a size code", 0x300000, {{0x10000, 0x30}}, 0xFF, {{0x100, 0x30}}},
      {"count above FFFFh", 0x8000000, {{0x400, 0x20000}}, 11, {{0x4, 0xFFFF}, {0x4, 0xFFFF}, {0x4, 2}}},
  };
  Start();
  const uint32_t info = Buffer({}, 72);
  const uint32_t blocks = Buffer({}, 1024);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    live().flash.size = r.size;
    live().flash.blockGroups = r.groups;
    // The block-list buffer goes before the record buffer in the call's arguments.
    ASSERT_EQ(Call(kFlashPart, 0, blocks, info).al(), 0x00);
    // The record is read as a size code at byte 0, vendor text at 1, type text at 32, and the
    // flash size as little-endian at 68.
    const Bytes record = Memory(info, 72);
    EXPECT_EQ(record[0], r.sizeIndex);
    EXPECT_EQ(TextAt(record, 1, 9), std::string("Simflash\0", 9));
    EXPECT_EQ(TextAt(record, 32, 10), std::string("TRVSPI128\0", 10));
    EXPECT_EQ(Le32At(record, 64), 0x00531840u);
    EXPECT_EQ(Le32At(record, 68), r.size);
    const Bytes list = Memory(blocks, 1024);
    size_t at = 0;
    for (const auto &[units, count] : r.entries) {
      EXPECT_EQ(Le16At(list, at), units);
      EXPECT_EQ(Le16At(list, at + 2), count);
      at += 4;
    }
    // The word after the last entry is the FFFFh end mark.
    EXPECT_EQ(Le16At(list, at), 0xFFFF);
  }
  EXPECT_TRUE(failures.empty());
}

TEST_F(FirmwareTest, BlockAtFollowsTheGroups) {
  board.flash.size = 0x40000;
  board.flash.blockGroups = {{0x1000, 16}, {0x10000, 3}};
  const uint32_t base = 0xFFFC0000;
  // The 40000h flash sits just below 4 GiB at FFFC0000h, so one byte under it belongs to no block.
  EXPECT_FALSE(sim::FlashBlockAt(board.flash, base - 1));
  // The first 16 blocks are 1000h bytes, so base + 1FFFh falls in the second, at base + 1000h.
  // From base + 10000h on, blocks are 10000h, and the last byte of memory is in the third of them,
  // at base + 30000h = FFFF0000h.
  EXPECT_EQ(sim::FlashBlockAt(board.flash, base + 0x1FFF)->address, base + 0x1000);
  EXPECT_EQ(sim::FlashBlockAt(board.flash, base + 0x10000)->size, 0x10000u);
  EXPECT_EQ(sim::FlashBlockAt(board.flash, 0xFFFFFFFF)->address, 0xFFFF0000u);
}

TEST_F(FirmwareTest, RomMapAnswersBothListsWithEndMarks) {
  board.flash.privateRegions = {{0xFFF00000, 0x1000}};
  board.flash.protectRegions = {{0x06, 0xFF000000, 0x40000}, {0x10, 0xFF040000, 0x2000}};
  Start();
  // Private entries are 8 bytes (start, size) and protection entries 9 (type, start, size), so 801
  // and 901 bytes hold 100 entries plus one spare byte.
  const uint32_t privateList = Buffer({}, 801);
  const uint32_t protectList = Buffer({}, 901);
  ASSERT_EQ(Call(kRomMap, 0, privateList, protectList).al(), 0x00);
  Bytes p = Memory(privateList, 801);
  EXPECT_EQ(Le32At(p, 0), 0xFFF00000u);
  EXPECT_EQ(Le32At(p, 4), 0x1000u);
  // The end mark FFh follows the last entry: at byte 8 after one private entry, and at byte 18
  // after two protection entries.
  EXPECT_EQ(Le32At(p, 8), 0xFFu);
  Bytes r = Memory(protectList, 901);
  EXPECT_EQ(r[0], 0x06);
  EXPECT_EQ(Le32At(r, 1), 0xFF000000u);
  EXPECT_EQ(Le32At(r, 5), 0x40000u);
  EXPECT_EQ(r[9], 0x10);
  EXPECT_EQ(r[18], 0xFF);

  // A full list of 100 has no end mark and nothing is written past it.
  live().flash.privateRegions.assign(100, {0xFFF00000, 0x1000});
  live().flash.protectRegions.assign(100, {0x05, 0xFFF00000, 0x1000});
  // Filled with AAh so that any byte written past the 100th entry would show.
  const uint32_t fullPrivate = Buffer(Bytes(801, 0xAA));
  const uint32_t fullProtect = Buffer(Bytes(901, 0xAA));
  ASSERT_EQ(Call(kRomMap, 0, fullPrivate, fullProtect).al(), 0x00);
  // The 100th private entry starts at 99 × 8 = 792 and byte 800 keeps its AAh. The protection
  // list's 100th entry starts at 99 × 9 = 891, with byte 900 untouched.
  EXPECT_EQ(Memory(fullPrivate + 792, 9), Bytes({0, 0, 0xF0, 0xFF, 0, 0x10, 0, 0, 0xAA}));
  EXPECT_EQ(Memory(fullProtect + 891, 10), Bytes({0x05, 0, 0, 0xF0, 0xFF, 0, 0x10, 0, 0, 0xAA}));
}

TEST_F(FirmwareTest, DescriptorMapAnswersTheImageMapOnlyForAnImage) {
  board.flash.descriptorMap = {{0x00, 0, 0x1000, 0x0B}, {0x01, 0x200000, 0x600000, 0x0A}};
  board.flash.imageDescriptorMap = {{0x02, 0x3000, 0x1FD000, 0x0D}};
  Start();
  const uint32_t answer = Buffer({}, 512);
  const uint32_t noImage = Buffer({}, 4096);
  // Answer entries are 10 bytes: type, then offset and size as little-endian, then one more byte.
  // The flash map starts at byte 0 and the image map at byte 256, each ended by FFh. Without an
  // image in the offered bytes, the image map is empty.
  ASSERT_EQ(Call(kDescriptorMap, 4096, noImage, answer).al(), 0x00);
  Bytes a = Memory(answer, 512);
  EXPECT_EQ(a[0], 0x00);
  EXPECT_EQ(Le32At(a, 5), 0x1000u);
  EXPECT_EQ(a[9], 0x0B);
  EXPECT_EQ(a[10], 0x01);
  EXPECT_EQ(Le32At(a, 11), 0x200000u);
  EXPECT_EQ(Le32At(a, 15), 0x600000u);
  EXPECT_EQ(a[20], 0xFF);
  EXPECT_EQ(a[256], 0xFF);

  Bytes descriptor(4096, 0);
  // In this test, a 5Ah at byte 16 is what makes the offered bytes count as an image.
  descriptor[16] = 0x5A;
  const uint32_t image = Buffer(descriptor);
  ASSERT_EQ(Call(kDescriptorMap, 4096, image, answer).al(), 0x00);
  a = Memory(answer, 512);
  EXPECT_EQ(a[256], 0x02);
  EXPECT_EQ(Le32At(a, 257), 0x3000u);
  EXPECT_EQ(a[266], 0xFF);
  // The offered bytes are what the firmware read.
  EXPECT_EQ(handler().LastCall()->Request(0), descriptor);

  // 4097 bytes, one more than the other calls offer, is refused with status 03h.
  EXPECT_EQ(Call(kDescriptorMap, 4097, image, answer).al(), 0x03);
}

}  // namespace
