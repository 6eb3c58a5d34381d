// The multi-SKU capsule: which BIOS image fits the board.
#include "firmware/images/multi_sku_capsule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "format_fixture.h"
#include "image_builders/multi_sku_capsule.h"
#include "image_builders/rom_image.h"

namespace image_formats_test {
namespace {

using namespace image_builders;

// A 0x400-byte BIOS image whose BVDT carries the given model name; every row below is searched for
// "TRV-15".
Bytes Rom(const std::string &model) {
  return RomImageBuilder(0x400).bvdt({.version = "1.0", .modelName = model}).build();
}

// One table row: the capsule to search and the index of the image the search should pick, or
// nullopt when none should match.
struct ChoiceRow {
  std::string name;
  MultiSkuCapsuleBuilder capsule;
  std::optional<std::size_t> chosen;  // index of the image taken
};

void PrintTo(const ChoiceRow &row, std::ostream *os) { *os << row.name; }

std::vector<ChoiceRow> ChoiceRows() {
  // Builds a capsule from the images in the order given, so entry index i is the i-th image
  // listed.
  auto skus = [](std::vector<Bytes> images) {
    MultiSkuCapsuleBuilder b;
    for (Bytes &image : images) b.image(std::move(image));
    return b;
  };
  // All 0xFF, so this entry has no BVDT to read a model name from, and the search has to pass over
  // it.
  const Bytes noBvdt(0x400, 0xFF);
  std::vector<ChoiceRow> rows = {
      {"SecondEntryMatches", skus({Rom("TRV-14"), Rom("TRV-15"), Rom("TRV-16")}), 1},
      {"FirstMatchWins", skus({Rom("TRV-15"), Rom("TRV-15")}), 0},
      {"CaseDiffers", skus({Rom("TRV-14"), Rom("trv-15")}), std::nullopt},
      {"PrefixIsNoMatch", skus({Rom("TRV-15X"), Rom("TRV-1")}), std::nullopt},
      {"EntryWithoutBvdtIsSkipped", skus({noBvdt, Rom("TRV-15")}), 1},
      {"NoEntries", skus({}), std::nullopt},
      {"HeaderAfterOtherBytes", skus({Rom("TRV-14"), Rom("TRV-15")}).leadingBytes(0x123, 0xFF), 1},
  };
  // Entries whose image or count reach past the end of the capsule.
  rows.push_back(
      {"EntryPastTheEndIsSkipped", skus({Rom("TRV-15"), Rom("TRV-15")}).entryField(0, 0x10, 0xFFFFFFF0u), 1});
  // With 0xFFFFFF00 and 0x400, a 32-bit sum wraps to 0x300, which lies inside the file; the row
  // still expects no match.
  rows.push_back({"OffsetPastTheEnd", skus({Rom("TRV-15")}).entryField(0, 0xFFFFFF00u, 0x400), std::nullopt});
  // The count field claims 0xFFFFFFFF entries, yet the row expects the second real entry, so the
  // search must stop at the buffer's end rather than trust the count.
  rows.push_back({"CountPastTheEnd", skus({Rom("TRV-14"), Rom("TRV-15")}).countField(0xFFFFFFFFu), 1});
  return rows;
}

class MultiSkuChoice : public LoadedDriver, public ::testing::WithParamInterface<ChoiceRow> {};

TEST_P(MultiSkuChoice, Table) {
  const ChoiceRow &row = GetParam();
  const Bytes file = row.capsule.build();
  // An exact-size heap copy, so any read past the file's end falls outside the allocation.
  auto capsule = ExactCopy(file, file.size());
  UINT32 offset = 0, size = 0;
  const bool found = FindMultiSkuImageForModel(capsule.get(), SizeOf(file), u"TRV-15", &offset, &size);
  ASSERT_EQ(found, row.chosen.has_value());
  if (!found) return;
  EXPECT_EQ(offset, row.capsule.imageOffset(*row.chosen));
  // Every Rom is 0x400 bytes, so the chosen entry always reports that size.
  EXPECT_EQ(size, 0x400u);
}

INSTANTIATE_TEST_SUITE_P(Rows, MultiSkuChoice, ::testing::ValuesIn(ChoiceRows()),
                         [](const auto &info) { return info.param.name; });

TEST_F(LoadedDriver, MultiSkuSignatureIsFoundAnywhere) {
  const Bytes file = MultiSkuCapsuleBuilder().leadingBytes(0x40).image(Rom("TRV-15")).build();
  UINT32 offset = 0;
  // leadingBytes(0x40) puts the signature at 0x40 rather than at the start.
  ASSERT_TRUE(FindMultiSkuSignature(file.data(), SizeOf(file), &offset));
  EXPECT_EQ(offset, 0x40u);
  // "$MULTISC" is 8 bytes, so at 0x40 it needs 0x48 bytes; a length of 0x47 cuts off its last byte
  // and the search must fail, here with a null offset pointer.
  EXPECT_FALSE(FindMultiSkuSignature(file.data(), 0x47, nullptr));
  const Bytes rom = Rom("TRV-15");
  // A bare BIOS image has no multi-SKU signature, so nothing is chosen even though its model
  // matches.
  EXPECT_FALSE(FindMultiSkuImageForModel(rom.data(), SizeOf(rom), u"TRV-15", &offset, nullptr));
}

}  // namespace
}  // namespace image_formats_test
