// The firmware's EC part (21h): single size codes, part lists, a firmware
// without 21h, and the one question per driver load.
#include <gmock/gmock.h>

#include "firmware/components/ec_part_size.h"
#include "firmware_channel/channel_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char *kPartInfoFailed = "Get EC part information failed.";

// Codes 00h to 05h double from 64 KiB to 2 MiB. Sizes between or outside these, such as 0x18000, 0
// and 4 MiB, give FFh. Code FFh returns the fallback argument, 7 here, while the unknown code 06h
// gives 0.
TEST(EcSizeCodes, CodesAndSizes) {
  const struct {
    uint32_t size;
    uint8_t code;
  } rows[] = {{0x10000, 0x00}, {0x20000, 0x01}, {0x40000, 0x02}, {0x80000, 0x03},
              {0x100000, 0x04}, {0x200000, 0x05}, {0x18000, 0xFF}, {0, 0xFF}, {0x400000, 0xFF}};
  for (const auto &r : rows) {
    EXPECT_EQ(GetEcSizeCode(r.size), r.code) << std::hex << r.size;
    if (r.code != 0xFF) EXPECT_EQ(GetEcSizeFromCode(r.code, 7), r.size);
  }
  EXPECT_EQ(GetEcSizeFromCode(0xFF, 7), 7u);
  EXPECT_EQ(GetEcSizeFromCode(0x06, 7), 0u);
}

// Defaults describe a firmware that answers one part for a 128 KiB image that fits. A row
// overrides only what it tests.
struct PartCase {
  const char *name;
  std::vector<uint32_t> parts;
  bool present = true;
  bool listSignature = true;
  uint8_t ignore21h = 0;
  uint32_t imageSize = 0x20000;
  bool fits = true;
  uint32_t partCount = 1;  // checked when the firmware's answer was taken
  uint32_t wholeSize = 0;
  bool message = false;    // the 21h failure text on the console
};
void PrintTo(const PartCase &c, std::ostream *out) { *out << c.name; }

// TenParts: 10 × 0x8000 = 0x50000, which is also the image size, so it fits. ElevenParts and
// ListWithoutTag leave no table to check. NotSupported prints the 21h failure text, but with
// Ignore_21h set the image's own size code is used instead.
const PartCase kParts[] = {
    {.name = "SingleCode", .parts = {0x20000}, .wholeSize = 0x20000},
    {.name = "SingleCodeTooSmall", .parts = {0x20000}, .imageSize = 0x30000, .fits = false, .wholeSize = 0x20000},
    {.name = "PartList", .parts = {0x10000, 0x10000}, .partCount = 2, .wholeSize = 0x20000},
    {.name = "PartListTooSmall", .parts = {0x10000, 0x10000}, .imageSize = 0x30000, .fits = false, .partCount = 2,
     .wholeSize = 0x20000},
    {.name = "TenParts", .parts = std::vector<uint32_t>(10, 0x8000), .imageSize = 0x50000, .partCount = 10,
     .wholeSize = 0x50000},
    {.name = "ElevenParts", .parts = std::vector<uint32_t>(11, 0x8000), .fits = false, .partCount = 0},
    {.name = "ListWithoutTag", .parts = {0x10000, 0x10000}, .listSignature = false, .fits = false, .partCount = 0},
    {.name = "NotSupported", .parts = {0x20000}, .present = false, .fits = false, .partCount = 0, .message = true},
    {.name = "NotSupportedIgnoredSizeWithCode", .parts = {0x20000}, .present = false, .ignore21h = 1,
     .wholeSize = 0x20000},
    // The code is FFh: the request itself comes back as the "list".
    {.name = "NotSupportedIgnoredSizeWithoutCode", .parts = {0x20000}, .present = false, .ignore21h = 1,
     .imageSize = 0x18000, .fits = false, .partCount = 0},
};

class EcPartInfoTest : public ChannelTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(EcPartInfoTest, Answer) {
  const PartCase &c = GetParam();
  board.ec.parts = c.parts;
  board.ec.present = c.present;
  board.ec.listSignature = c.listSignature;
  Open();
  // Ignore_21h is set after Open and before the check, so the first question already sees it.
  IniSettings.UpdateEC.Ignore_21h = c.ignore21h;
  EXPECT_EQ(SMI_CheckEcPartSize(c.imageSize) != FALSE, c.fits);
  EXPECT_EQ(handler().CountCalls(0x21), 1u) << "EFh is not tried again";
  // A partCount of 0 marks rows where the stored table is not checked.
  if (c.partCount != 0) {
    EXPECT_EQ(GetEcPartTable()->PartCount, c.partCount);
    EXPECT_EQ(GetEcPartTable()->WholeSize, c.wholeSize);
  }
  if (c.message)
    EXPECT_THAT(Console(), HasSubstr(kPartInfoFailed));
  else
    EXPECT_THAT(Console(), Not(HasSubstr(kPartInfoFailed)));
}

INSTANTIATE_TEST_SUITE_P(Table, EcPartInfoTest, ::testing::ValuesIn(kParts),
                         [](const ::testing::TestParamInfo<PartCase> &info) { return info.param.name; });

// The first EC image of the load asks; a later one of another size is
// measured against that answer, and a failed question stays failed.
TEST_F(ChannelTest, TheEcPartIsAskedOncePerLoad) {
  board.ec.parts = {0x10000, 0x10000};
  Open();
  // All three sizes are measured against the first answer, a whole of 0x20000: 0x18000 and 0x20000
  // fit and 0x30000 does not.
  EXPECT_TRUE(SMI_CheckEcPartSize(0x18000));
  EXPECT_FALSE(SMI_CheckEcPartSize(0x30000));
  EXPECT_TRUE(SMI_CheckEcPartSize(0x20000));
  ASSERT_EQ(handler().CountCalls(0x21), 1u);
  const sim::ZentiCall call = handler().CallsTo(0x21)[0];
  EXPECT_EQ(call.in.cx(), 0xFFFF) << "the size code of 96 KiB in CL and CH";
  // The request carries the image size as a 32-bit little-endian value at offset 8, after the
  // 8-byte tag.
  EXPECT_EQ(Le32At(call.Request(), 8), 0x18000u);
  EXPECT_EQ(TextAt(call.Request(), 0, 8), "$BUFFER_");
}

TEST_F(ChannelTest, AFailedEcPartQuestionIsKeptForTheLoad) {
  board.ec.present = false;
  Open();
  EXPECT_FALSE(SMI_CheckEcPartSize(0x10000));
  // Turning EC support on after the failure changes nothing, because the stored failure answers
  // the second check without a new 21h call.
  live().ec.present = true;
  EXPECT_FALSE(SMI_CheckEcPartSize(0x10000));
  EXPECT_EQ(handler().CountCalls(0x21), 1u);
}

}  // namespace
