// The demo's sample image: the board's size, the BVDT the driver's check
// reads, code in the code regions and the storage regions erased.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "sample_rom.h"

namespace {

// Each two-digit date and time value is stored as its decimal digits in the byte's two hex
// nibbles, so day 19 becomes 0x19 and second 59 becomes 0x59. The version text starts at offset 14
// and the model at 39, after the '$' at 38. That gives the version 24 bytes (14 to 37) and the
// model 25 bytes (39 to 63) of the 64-byte table.
TEST(SampleRom, BvdtTableLayout) {
  simtool::SampleRomOptions date;
  // The comma operator sets all six fields in one statement.
  date.year = 23, date.month = 5, date.day = 19, date.hour = 8, date.minute = 30, date.second = 59;
  const std::vector<uint8_t> table = simtool::BuildBvdt("1.02.03", "Model", date);
  ASSERT_EQ(table.size(), 64u);
  EXPECT_EQ(std::string(table.begin(), table.begin() + 5), "$BVDT");
  EXPECT_EQ(table[5], '$');
  EXPECT_EQ((std::vector<uint8_t>(table.begin() + 6, table.begin() + 9)), (std::vector<uint8_t>{0x23, 0x05, 0x19}));
  EXPECT_EQ(table[9], '$');
  EXPECT_EQ((std::vector<uint8_t>(table.begin() + 10, table.begin() + 13)), (std::vector<uint8_t>{0x08, 0x30, 0x59}));
  EXPECT_EQ(table[13], '$');
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&table[14])), "1.02.03");
  EXPECT_EQ(table[38], '$');
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&table[39])), "Model");
  // A 25-character version is one more than the 24 bytes between offsets 14 and 38, so BuildBvdt
  // refuses it.
  EXPECT_THROW(simtool::BuildBvdt(std::string(25, '1'), "Model", date), std::invalid_argument);
}

TEST(SampleRom, ForTheDefaultBoard) {
  const sim::Board board;
  // With the default board and empty options, the image takes the default version and model
  // checked below.
  const std::vector<uint8_t> rom = simtool::BuildSampleRom(board, {});
  ASSERT_EQ(rom.size(), board.flash.size);
  // SampleBvdtOffset is a byte offset into the image, not a flash address.
  const uint32_t at = simtool::SampleBvdtOffset(board);
  EXPECT_EQ(std::string(rom.begin() + at, rom.begin() + at + 5), "$BVDT");
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&rom[at + 14])), "1.01.00");
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&rom[at + 39])), "TRV Simulated 14");
  // The search for the five "$BVDT" bytes starts one past the table, so a second copy anywhere
  // later in the image would be found.
  const auto bvdts = std::search(rom.begin() + at + 1, rom.end(), rom.begin() + at, rom.begin() + at + 5);
  EXPECT_EQ(bvdts, rom.end()) << "one table only";

  for (const sim::RomRegion &region : board.flash.wholeRomMap) {
    // Region starts are flash addresses, so the flash base is subtracted to index the image.
    const auto first = rom.begin() + (region.start - board.flash.Base());
    const bool erased = std::all_of(first, first + region.size, [](uint8_t b) { return b == 0xFF; });
    SCOPED_TRACE(region.type);
    // Only types 0x06, 0x07 and 0x08 must be all 0xFF; a region of any other type must hold at
    // least one byte that is not 0xFF.
    EXPECT_EQ(erased, region.type == 0x06 || region.type == 0x07 || region.type == 0x08);
    // Even a region that holds code must end in an 0xFF byte.
    EXPECT_EQ(first[region.size - 1], 0xFF) << "free space at the region's end";
  }
}

TEST(SampleRom, GoesIntoAnOemDataRegionWhenTheMapHasOne) {
  sim::Board board;
  board.flash.size = 0x200000;
  // The map holds one region of type 0x0A at base + 0x10000 and one type 0x00 region covering the
  // upper megabyte.
  board.flash.wholeRomMap = {{0x0A, board.flash.Base() + 0x10000, 0x1000}, {0x00, board.flash.Base() + 0x100000, 0x100000}};
  // The table's offset follows the 0x0A region's start: 0x10000 bytes into the image.
  EXPECT_EQ(simtool::SampleBvdtOffset(board), 0x10000u);
  // Only the version is overridden; the model keeps its default.
  const std::vector<uint8_t> rom = simtool::BuildSampleRom(board, {.version = "9.9"});
  EXPECT_EQ(std::string(rom.begin() + 0x10000, rom.begin() + 0x10005), "$BVDT");
}

// What the driver reads from each field: printable ASCII up to its width.
TEST(SampleRom, TextsThatDoNotFitTheBvdtFieldsAreRefusedWithTheLimit) {
  // problem is the exact message BvdtTextProblem must return, or nullopt when the text fits.
  struct Case {
    simtool::BvdtField field;
    std::string text;
    std::optional<std::string> problem;
  };
  // The limits are 24 characters for the version and 25 for the model; printable means space
  // through '~'. A message quotes at most the field's width, then adds "...". It counts bytes from
  // 1, so the tab in "A\tB" is byte 2, and the first byte after thirty M's is byte 31.
  const Case cases[] = {
      {simtool::kBvdtVersion, std::string(24, '9'), std::nullopt},
      {simtool::kBvdtVersion, "", std::nullopt},
      {simtool::kBvdtVersion, std::string(25, '9'),
       "\"" + std::string(24, '9') + "\"... is 25 characters; the image's version field holds at most 24 characters"},
      {simtool::kBvdtModel, std::string(25, 'M'), std::nullopt},
      {simtool::kBvdtModel, " ~", std::nullopt},
      {simtool::kBvdtModel, std::string(26, 'M'),
       "\"" + std::string(25, 'M') + "\"... is 26 characters; the image's model field holds at most 25 characters"},
      {simtool::kBvdtModel, "A\tB",
       "\"A\\x09B\" is not printable ASCII (byte 2 is 09h); the image's model field holds printable ASCII only"},
      {simtool::kBvdtModel, "Z\x7F",
       "\"Z\\x7F\" is not printable ASCII (byte 2 is 7Fh); the image's model field holds printable ASCII only"},
      // Not ASCII and too long: the bytes are no count of characters, so that is said first.
      {simtool::kBvdtModel, std::string(30, 'M') + "\xC3\xA9",
       "\"" + std::string(25, 'M') +
           "\"... is not printable ASCII (byte 31 is C3h); the image's model field holds printable ASCII only"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(simtool::BvdtTextProblem(c.field, c.text), c.problem);
    const simtool::SampleRomOptions date;
    // Cases are told apart by the field's name, so the other field can be filled with a text that
    // fits.
    const bool isVersion = c.field.name == "version";
    // The other field gets a short valid text, so only c.text can make BuildBvdt throw.
    auto build = [&] { return simtool::BuildBvdt(isVersion ? c.text : "1", isVersion ? "M" : c.text, date); };
    if (c.problem) {
      EXPECT_THROW(build(), std::invalid_argument);
    } else {
      // A text that BvdtTextProblem accepts must also build the full 64-byte table.
      EXPECT_EQ(build().size(), 64u);
    }
  }
}

// The board's UTF-16 model name is 26 characters, one over the model field's 25. The error
// prefixes the usual message with where the text came from.
TEST(SampleRom, ABoardModelNameTooLongForTheTableIsNamedAsTheBoards) {
  sim::Board board;
  board.identity.modelName = u"TRV Simulated 14 long name";
  try {
    simtool::BuildSampleRom(board, {});
    ADD_FAILURE() << "built";
  } catch (const std::invalid_argument &error) {
    EXPECT_STREQ(error.what(),
                 "the board's model name: \"TRV Simulated 14 long nam\"... is 26 characters; the image's model field "
                 "holds at most 25 characters");
  }
  // An explicit model in the options replaces the board's name, so the same board builds.
  EXPECT_NO_THROW(simtool::BuildSampleRom(board, {.version = "1.01.00", .model = "Short"}));
}

}  // namespace
