// GetBvdtInfoFromBuffer: the table, its marks and the tagged lists.
#include "firmware/images/bvdt_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "format_fixture.h"
#include "image_builders/rom_image.h"

namespace image_formats_test {
namespace {

using namespace image_builders;

// A plain copy of the decoded BvdtInfo fields that can be compared with == and printed by gtest.
struct Decoded {
  int buildYear = 0, buildMonth = 0, buildDay = 0;
  int buildHour = 0, buildMinute = 0, buildSecond = 0;
  int releaseYear = 0, releaseMonth = 0, releaseDay = 0;
  std::string defaultModel, defaultVersion;
  std::vector<std::string> models;  // the slots up to the last non-empty one
  std::vector<std::string> versions;
};

// Compares field by field. Valid is left out because the test checks it separately.
bool operator==(const Decoded &a, const Decoded &b) {
  return a.buildYear == b.buildYear && a.buildMonth == b.buildMonth && a.buildDay == b.buildDay &&
         a.buildHour == b.buildHour && a.buildMinute == b.buildMinute && a.buildSecond == b.buildSecond &&
         a.releaseYear == b.releaseYear && a.releaseMonth == b.releaseMonth && a.releaseDay == b.releaseDay &&
         a.defaultModel == b.defaultModel && a.defaultVersion == b.defaultVersion && a.models == b.models &&
         a.versions == b.versions;
}

// gtest uses this to show a Decoded value when an expectation fails.
void PrintTo(const Decoded &d, std::ostream *os) {
  *os << "build " << d.buildYear << "-" << d.buildMonth << "-" << d.buildDay << " " << d.buildHour << ":"
      << d.buildMinute << ":" << d.buildSecond << ", release " << d.releaseYear << "-" << d.releaseMonth << "-"
      << d.releaseDay << ", model \"" << d.defaultModel << "\", version \"" << d.defaultVersion << "\", models [";
  for (const auto &m : d.models) *os << "\"" << m << "\" ";
  *os << "], versions [";
  for (const auto &v : d.versions) *os << "\"" << v << "\" ";
  *os << "]";
}

// The text of a slot, which must be terminated inside it.
std::string Text(const CHAR8 *text, std::size_t size) {
  // Takes the whole field, then cuts it at the first NUL. With no NUL, a failure is recorded and
  // substr(0, npos) returns the entire field.
  const std::string s(text, size);
  const std::size_t end = s.find('\0');
  EXPECT_NE(end, std::string::npos) << "text not terminated inside its field";
  return s.substr(0, end);
}

// Reads every slot, then trims only the trailing empty ones, so empty slots between names remain,
// e.g. "A", "", "B", "" gives {"A", "", "B"}.
std::vector<std::string> Slots(const CHAR8 (*slots)[BVDT_LIST_SLOT_SIZE]) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < BVDT_LIST_SLOTS; ++i) out.push_back(Text(slots[i], BVDT_LIST_SLOT_SIZE));
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

Decoded Summary(const BvdtInfo &info) {
  // The aggregate order must match Decoded's member order, because the braces fill members by
  // position.
  return {info.BuildYear,
          info.BuildMonth,
          info.BuildDay,
          info.BuildHour,
          info.BuildMinute,
          info.BuildSecond,
          info.ReleaseYear,
          info.ReleaseMonth,
          info.ReleaseDay,
          Text(info.DefaultModelName, sizeof(info.DefaultModelName)),
          Text(info.DefaultVersion, sizeof(info.DefaultVersion)),
          Slots(info.ModelNames),
          Slots(info.Versions)};
}

const BvdtFields kFull = {
    .buildDate = Date{2023, 5, 19}, .buildTime = Time{12, 34, 56}, .version = "1.02.03", .modelName = "TRV-14"};

// Part 0..3 drops the date, time, version or model name. Any other value returns the fields
// unchanged.
BvdtFields Without(BvdtFields fields, int part) {
  if (part == 0) fields.buildDate.reset();
  if (part == 1) fields.buildTime.reset();
  if (part == 2) fields.version.reset();
  if (part == 3) fields.modelName.reset();
  return fields;
}

struct DecodeRow {
  std::string name;
  Bytes image;
  bool found;
  Decoded expected;
};

void PrintTo(const DecodeRow &row, std::ostream *os) { *os << row.name; }

// These lengths exactly fill the version and model fields, so the table has no NUL after them and
// the decoder must add the terminator itself.
const std::string k24(24, 'V');
const std::string k25(25, 'M');

std::vector<std::string> Numbered(const std::string &prefix, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

std::vector<DecodeRow> DecodeRows() {
  // The year is expected as the two stored digits. The release date is zero because there is no
  // "$RDATE". With no lists in the image, each expected list holds only the table's own model or
  // version.
  const Decoded full = {23, 5, 19, 12, 34, 56, 0, 0, 0, "TRV-14", "1.02.03", {"TRV-14"}, {"1.02.03"}};
  Decoded noDate = full;
  noDate.buildYear = noDate.buildMonth = noDate.buildDay = 0;
  Decoded noTime = full;
  noTime.buildHour = noTime.buildMinute = noTime.buildSecond = 0;
  Decoded noVersion = full;
  noVersion.defaultVersion = "";
  noVersion.versions = {};
  Decoded noModel = full;
  noModel.defaultModel = "";
  noModel.models = {};

  Decoded lists = full;
  // Lists found anywhere in the image replace the one-entry lists, while the default model and
  // version still come from the table.
  lists.models = {"TRV-14", "TRV-15", "TRV-16"};
  lists.versions = {"1.02.03", "1.02.04", "1.02.05"};
  lists.releaseYear = 23, lists.releaseMonth = 6, lists.releaseDay = 30;

  Decoded longTexts = full;
  longTexts.defaultVersion = k24;
  longTexts.versions = {k24};
  longTexts.defaultModel = k25;
  longTexts.models = {k25};

  Decoded manyModels = full;
  manyModels.models = Numbered("M", 32);  // 40 listed, 32 slots
  Decoded longToken = full;
  // The 300-character token is expected cut to 254 characters, and the token after it is still
  // read.
  longToken.models = {std::string(254, 'L'), "TRV-15"};
  Decoded emptyTokens = full;
  // Empty tokens are expected to be dropped: {"", "A", "", "B", ""} decodes to {"A", "B"}.
  emptyTokens.models = {"A", "B"};

  // The table cut by the end of the buffer: the version keeps what lies
  // inside, the model's mark lies outside.
  Decoded cutTable = {23, 5, 19, 12, 34, 56, 0, 0, 0, "", "1.0", {}, {"1.0"}};
  // prefix(42) ends three bytes after the model mark at 38, so the model name keeps bytes 39..41,
  // "TRV".
  Decoded cutModel = full;
  cutModel.defaultModel = "TRV";
  cutModel.models = {"TRV"};
  // prefix(7) keeps the mark at 5 and only the first date byte, so the date is expected as zero.
  // The time mark at 9 and everything after it lie outside.
  Decoded cutDate = {};  // the date's mark is in, its bytes are not
  Decoded listAtEnd = full;
  // The list has no NUL and ends at the buffer's last byte, so its last token "TRV-1" is read up
  // to the end.
  listAtEnd.models = {"TRV-14", "TRV-1"};
  Decoded releaseCut = full;  // "$RDATE" with two bytes left: no date

  Bytes table = encodeBvdtTable(kFull);
  // The first n bytes of the kFull table, e.g. 17 keeps the version mark at 13 and "1.0" at 14..16
  // but not the model mark at 38.
  auto prefix = [&](std::size_t n) { return Bytes(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(n)); };

  // Rows built with size 0 end at their last part's last byte, so a cut table or list lies at the
  // very end of the buffer.
  return {
      {"FullTable", RomImageBuilder().bvdt(kFull).build(), true, full},
      {"NoTable", RomImageBuilder().modelList({"TRV-14"}).build(), false, {}},
      {"TagWithoutDollar", RomImageBuilder().raw(toBytes("BVDT")).build(), false, {}},
      {"MissingDateMark", RomImageBuilder().bvdt(Without(kFull, 0)).build(), true, noDate},
      {"MissingTimeMark", RomImageBuilder().bvdt(Without(kFull, 1)).build(), true, noTime},
      {"MissingVersionMark", RomImageBuilder().bvdt(Without(kFull, 2)).build(), true, noVersion},
      {"MissingModelMark", RomImageBuilder().bvdt(Without(kFull, 3)).build(), true, noModel},
      {"ListsAndReleaseDateAnywhere",
       RomImageBuilder()
           .versionList({"1.02.03", "1.02.04", "1.02.05"}, 0x10)
           .bvdt(kFull, 0x400)
           .modelList({"TRV-14", "TRV-15", "TRV-16"}, 0x200)
           .releaseDate({2023, 6, 30}, 0x800)
           .build(),
       true, lists},
      {"FullLengthTextsStayTerminated",
       RomImageBuilder()
           .bvdt({.buildDate = Date{2023, 5, 19}, .buildTime = Time{12, 34, 56}, .version = k24, .modelName = k25})
           .build(),
       true, longTexts},
      {"MoreNamesThanSlots", RomImageBuilder().bvdt(kFull).modelList(Numbered("M", 40)).build(), true, manyModels},
      {"TokenLongerThanASlot", RomImageBuilder().bvdt(kFull).modelList({std::string(300, 'L'), "TRV-15"}).build(), true,
       longToken},
      {"EmptyTokensInAList",
       RomImageBuilder(0).bvdt(kFull).raw(encodeTaggedList(kModelListTag, {"", "A", "", "B", ""})).build(), true,
       emptyTokens},
      {"TableCutInTheVersion", RomImageBuilder(0).raw(prefix(17)).build(), true, cutTable},
      {"TableCutInTheModelName", RomImageBuilder(0).raw(prefix(42)).build(), true, cutModel},
      {"TableCutInTheDate", RomImageBuilder(0).raw(prefix(7)).build(), true, cutDate},
      {"TagAtTheVeryEnd", RomImageBuilder(0).raw(prefix(5)).build(), true, {}},
      {"UnterminatedListAtTheVeryEnd",
       RomImageBuilder(0).bvdt(kFull).raw(encodeTaggedList(kModelListTag, {"TRV-14", "TRV-1"}, false)).build(), true,
       listAtEnd},
      {"ReleaseDateCutAtTheVeryEnd",
       RomImageBuilder(0).bvdt(kFull).raw(Bytes{'$', 'R', 'D', 'A', 'T', 'E', 0x23, 0x06}).build(), true, releaseCut},
  };
}

// A parameterized test where every row runs on a freshly loaded driver.
class BvdtDecode : public LoadedDriver, public ::testing::WithParamInterface<DecodeRow> {};

TEST_P(BvdtDecode, Table) {
  const DecodeRow &row = GetParam();
  auto info = std::make_unique<BvdtInfo>();
  std::memset(info.get(), 0xA5, sizeof(BvdtInfo));  // zeroed by the decoder first
  auto image = ExactCopy(row.image, row.image.size());
  ASSERT_EQ(GetBvdtInfoFromBuffer(image.get(), SizeOf(row.image), info.get()), row.found);
  // Valid must match the return value for every row.
  EXPECT_EQ(info->Valid, row.found ? 1 : 0);
  EXPECT_EQ(Summary(*info), row.expected);
  // Compares the input copy with the original, so the decoder must not write into the image.
  EXPECT_TRUE(std::equal(row.image.begin(), row.image.end(), image.get())) << "the image was written";
}

// Each row's name becomes its test name, so names must be unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Rows, BvdtDecode, ::testing::ValuesIn(DecodeRows()),
                         [](const auto &info) { return info.param.name; });

// With a null record only the table's presence is reported. A null buffer returns false yet still
// clears the record: Valid and the first model byte are 0 over the A5h fill.
TEST_F(LoadedDriver, BvdtWithoutRecordOnlyTestsForTheTable) {
  const Bytes image = RomImageBuilder().bvdt(kFull).build();
  EXPECT_TRUE(GetBvdtInfoFromBuffer(image.data(), SizeOf(image), nullptr));
  const Bytes plain(4096, 0xFF);
  EXPECT_FALSE(GetBvdtInfoFromBuffer(plain.data(), SizeOf(plain), nullptr));

  auto info = std::make_unique<BvdtInfo>();
  std::memset(info.get(), 0xA5, sizeof(BvdtInfo));
  EXPECT_FALSE(GetBvdtInfoFromBuffer(nullptr, 100, info.get()));
  EXPECT_EQ(info->Valid, 0);
  EXPECT_EQ(info->DefaultModelName[0], 0);
}

// DecodeBcdByte reverses toBcd, one decimal digit per nibble.
TEST(Bcd, EachNibbleIsADigit) {
  EXPECT_EQ(DecodeBcdByte(0x23), 23);
  EXPECT_EQ(DecodeBcdByte(0x05), 5);
  EXPECT_EQ(DecodeBcdByte(0x19), 19);
  EXPECT_EQ(DecodeBcdByte(0x99), 99);
  EXPECT_EQ(DecodeBcdByte(0x00), 0);
}

}  // namespace
}  // namespace image_formats_test
