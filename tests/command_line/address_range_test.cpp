// "-e:Offset,Size,Address": the parse of the value, the range check against
// the file and the ROM, and the progress ruler.
#include <gmock/gmock.h>
#include "control/options/address_range_option.h"
#include "driver_fixture.h"
#include "firmware/layout/flash_part.h"

namespace command_line_test {
namespace {

using ::testing::HasSubstr;

// The flash as the 13h answer describes it: a ROM of RomSize bytes just
// below 4 GiB in blocks of BlockSize.
void SetFlashGeometry(UINT32 romSize, UINT32 blockSize) {
  // Builds the flash description that Process13hOutputData takes, then checks the ROM base that
  // results from it.
  FlashPartInfo info = {};
  info.SizeIndex = 0xFF;
  info.SizeSpecified = romSize;
  FlashPartBlockInfo blocks = {};
  // The first block entry holds the block size in 256-byte units and the block count: 64 KiB
  // blocks of a 1 MiB ROM give {0x100, 16}.
  blocks.Entries[0] = {static_cast<UINT16>(blockSize / 256), static_cast<UINT16>(romSize / blockSize)};
  blocks.Entries[1].BlockSize = 0xFFFF;
  ASSERT_TRUE(Process13hOutputData(&info, &blocks));
  // The base is 4 GiB minus the ROM size, worked in 64 bits because 0x100000000 does not fit in
  // 32: a 1 MiB ROM gives FFF00000h.
  ASSERT_EQ(GetRomBaseAddress(), static_cast<UINT32>(0x100000000ull - romSize));
}

// One row of the table: the "-e" value, the size of the file it is checked against, and the
// outcome.
struct RangeCase {
  const char *name;
  const char16_t *value;
  UINT32 fileSize;
  bool valid;
  std::string message;  // console text of the refusal ("" when valid)
  // Only compared when the row is valid, so refused rows leave it at 0.
  UINT64 effectiveSize = 0;
};

// A 1 MiB ROM at FFF00000h in 64 KiB blocks.
const RangeCase kRangeCases[] = {
    {"WholeFileWithEmptySize", u"0,,FFF00000", 0x100000, true, "", 0x100000},
    {"TwoBlocks", u"0,20000,FFF10000", 0x100000, true, "", 0x20000},
    {"AddressEqualToRomBase", u"10000,10000,FFF00000", 0x20000, true, "", 0x10000},
    {"OffsetEqualToFileSizeWritesNothing", u"20000,,FFF00000", 0x20000, true, "", 0},
    {"LastBlockOfTheRom", u"0,10000,FFFF0000", 0x10000, true, "", 0x10000},
    {"AddressZero", u"0,10000,0", 0x10000, false, "Error: Bad argument. Update Address is 0.\r\n"},
    {"AddressMissing", u"0,10000,", 0x10000, false, "Error: Bad argument. Update Address is 0.\r\n"},
    {"AddressOneBelowRomBase", u"0,10000,FFEFFFFF", 0x10000, false,
     "Error: Bad argument. Update Address must higher than 0xFFF00000.\r\n"},
    {"OffsetPastFile", u"20001,,FFF00000", 0x20000, false,
     "Error: File offest 0x20001 is bigger than file size 0x20000.\r\n"},
    {"OffsetPlusSizePastFile", u"10000,20000,FFF00000", 0x20000, false,
     "Error: File offest + size 0x30000 is bigger than file size 0x20000.\r\n"},
    {"OffsetPlusSizeWraps32Bits", u"10000,FFFF0000,FFF00000", 0x20000, false,
     "Error: File offest + size 0x100000000 is bigger than file size 0x20000.\r\n"},
    {"FileNotSectorAligned", u"0,10000,FFF00000", 0x18000, false,
     "Error: File size msut be sector size alignment.\r\n"},
    {"RangePastTheRomWraps32Bits", u"0,20000,FFFF0000", 0x20000, false,
     "Error: Bad argument. Update range 0xFFFF0000 - 0x10000FFFF is outside the ROM (0xFFF00000 - 0xFFFFFFFF).\r\n"},
    {"SizeNotWholeBlocks", u"0,1800,FFF00000", 0x10000, false,
     "Error: Bad argument. Update size 0x1800 must be a multiple of the block size 0x10000.\r\n"},
};

class RangeTable : public DriverFixture, public ::testing::WithParamInterface<RangeCase> {};

// Every row runs against the same 1 MiB ROM at FFF00000h in 64 KiB blocks.
TEST_P(RangeTable, CheckedAgainstFileAndRom) {
  const RangeCase &c = GetParam();
  SetFlashGeometry(0x100000, 0x10000);
  // The transcript is cleared after the geometry is set, so only what the range check prints is
  // compared.
  platform_.Console().ClearTranscript();
  ProcessCommandE(reinterpret_cast<const CHAR16 *>(c.value));
  ASSERT_EQ(IsCommandE(), 1);
  // The whole console is compared with the row's message, so a valid row must print nothing at
  // all.
  EXPECT_EQ(IsValidCommand_e(c.fileSize), c.valid ? TRUE : FALSE);
  EXPECT_EQ(Console(), c.message);
  // An empty size means the rest of the file: "0,," of a 100000h file gives 100000h, and an offset
  // equal to the file size gives 0.
  if (c.valid) EXPECT_EQ(GetCommandEEffectiveSize(c.fileSize), c.effectiveSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeTable, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<RangeCase> &info) { return info.param.name; });

using RangeValue = DriverFixture;

TEST_F(RangeValue, PartsAndMalformedValues) {
  // Neither a value with one comma nor an empty value sets the option.
  ProcessCommandE(u"0,10000");  // one comma: only logged
  ProcessCommandE(u"");
  EXPECT_EQ(IsCommandE(), 0);

  ProcessCommandE(u"0x10,XYZ,fff00000");
  ASSERT_EQ(IsCommandE(), 1);
  EXPECT_EQ(GetCommandERange()->FileOffset, 0x10u);
  // A part that is not hexadecimal reads as 0, yet the option is still set.
  EXPECT_EQ(GetCommandERange()->Size, 0u);  // not hexadecimal: 0
  EXPECT_EQ(GetCommandERange()->FlashAddress, 0xFFF00000u);

  // Empty parts keep what an earlier value gave.
  ProcessCommandE(u"20,30,40");
  // The parts are hexadecimal, so "50" gives 0x50, while the size and address stay 0x30 and 0x40
  // from the value before.
  ProcessCommandE(u"50,,");
  EXPECT_EQ(GetCommandERange()->FileOffset, 0x50u);
  EXPECT_EQ(GetCommandERange()->Size, 0x30u);
  EXPECT_EQ(GetCommandERange()->FlashAddress, 0x40u);
}

// No flash geometry is set in this test, so even the last block's address is refused as outside
// the ROM.
TEST_F(RangeValue, UnknownRomRefusesEveryAddress) {
  ProcessCommandE(u"0,10000,FFFF0000");
  EXPECT_FALSE(IsValidCommand_e(0x10000));
  EXPECT_THAT(Console(), HasSubstr("is outside the ROM")) << Console();
}

TEST_F(RangeValue, ProgressRuler) {
  struct Case {
    UINT8 percent;
    const char *line;
  } cases[] = {
      {0, "\r         0"},
      {9, "\r         0...."},
      {50, "\r         0....10....20....30....40....50"},
      {100, "\r         0....10....20....30....40....50....60....70....80....90....100"},
      {200, "\r         0....10....20....30....40....50....60....70....80....90....100"},
  };
  // A percentage that falls between tens adds only dots. Anything above 100 draws the same ruler
  // as 100.
  for (const Case &c : cases) {
    // The ruler is drawn anew from "\r" on each call, so the transcript is cleared before each
    // case.
    platform_.Console().ClearTranscript();
    ShowCommandEProgress(c.percent);
    EXPECT_EQ(Console(), c.line) << static_cast<int>(c.percent);
  }
}

}  // namespace
}  // namespace command_line_test
