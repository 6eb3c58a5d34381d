// PFAT images: recognition, signature and image checksum, read within the
// image whatever its heads say.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "firmware/images/pfat_image.h"
#include "image_builders/pfat_image.h"
#include "image_formats/format_fixture.h"

namespace image_formats_test {
namespace {

using image_builders::PfatImage;
using ::testing::HasSubstr;

// 4000h patterned ROM bytes in four 1000h blocks; FFFFC000h plus 4000h reaches exactly 100000000h,
// the top of 32-bit space.
PfatImage Pfat() {
  Bytes rom(0x4000);
  for (size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<uint8_t>(i * 5 + (i >> 8));
  return PfatImage{.rom = rom, .romBlockSize = 0x1000, .flashBase = 0xFFFFC000};
}

struct PfatCase {
  const char *name;
  Bytes image;
  bool processed;     // ProcessPfatImage's answer
  uint8_t isPfat;
  uint8_t isSigned;
  uint8_t checksumValid;
  const char *refusal;  // of CheckPfatImageValid; nullptr: valid
};
void PrintTo(const PfatCase &c, std::ostream *out) { *out << c.name; }

// Drops `by` bytes from the end; `by` must not exceed the size.
Bytes Cut(Bytes bytes, size_t by) {
  bytes.resize(bytes.size() - by);
  return bytes;
}

std::vector<PfatCase> Cases() {
  PfatImage unsigned_ = Pfat();
  unsigned_.withCertificates = false;
  PfatImage badSum = Pfat();
  badSum.badChecksum = true;
  PfatImage hugeCount = Pfat();
  hugeCount.certificateBlockCount = 0xFFFFFFFF;  // the sum stops at the image's end
  // CutInTheCertificateHead trims the file down to exactly certificateHeadEnd bytes.
  const size_t certificateHeadEnd = Pfat().build().size() - 4 * 0x80 - 32 + 20;
  return {
      {"Good", Pfat().build(), true, 1, 1, 1, nullptr},
      {"BadChecksum", badSum.build(), true, 1, 1, 0, "Error: PFAT image NOT valid.\r\n"},
      {"Unsigned", unsigned_.build(), false, 1, 0, 0, "Error: PFAT is not signed\r\n"},
      {"CutInTheCertificates", Cut(Pfat().build(), 0x40), true, 1, 1, 0, "Error: PFAT image NOT valid.\r\n"},
      {"CutInTheCertificateHead", Cut(Pfat().build(), Pfat().build().size() - certificateHeadEnd), true, 1, 1, 0,
       "Error: PFAT image NOT valid.\r\n"},
      {"CertificateCountPastTheImage", hugeCount.build(), true, 1, 1, 1, nullptr},
      {"NoPfatImage", Pfat().rom, false, 0, 0, 0, "Error: PFAT is not signed\r\n"},
  };
}

class PfatCases : public LoadedDriver, public ::testing::WithParamInterface<PfatCase> {};

TEST_P(PfatCases, AreRecognisedAndChecked) {
  const PfatCase &c = GetParam();
  auto copy = ExactCopy(c.image, c.image.size());  // nothing may be read past it
  EXPECT_EQ(ProcessPfatImage(copy.get(), SizeOf(c.image)) != FALSE, c.processed);
  const PfatState *state = GetPfatState();
  EXPECT_EQ(state->IsPfat, c.isPfat);
  EXPECT_EQ(state->Signed, c.isSigned);
  EXPECT_EQ(state->ChecksumValid, c.checksumValid);
  // The header follows the 4000h ROM bytes directly.
  if (c.isPfat) EXPECT_EQ(GetPfatHeaderOffset(), 0x4000u);
  fe.Console().ClearTranscript();
  // The transcript was cleared first, so the refusal must be the only text printed.
  EXPECT_EQ(CheckPfatImageValid() != FALSE, c.refusal == nullptr);
  if (c.refusal != nullptr) EXPECT_EQ(fe.ConsoleText(), c.refusal);
}

INSTANTIATE_TEST_SUITE_P(Table, PfatCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PfatCase> &info) { return info.param.name; });

// A plain image clears the state left by the PFAT one, and a null pointer with size 0 is not a
// PFAT image.
TEST_F(LoadedDriver, EachPfatImageReplacesTheStateOfTheOneBefore) {
  const Bytes pfat = Pfat().build();
  ASSERT_TRUE(ProcessPfatImage(pfat.data(), SizeOf(pfat)));
  const Bytes plain = Pfat().rom;
  EXPECT_FALSE(ProcessPfatImage(plain.data(), SizeOf(plain)));
  EXPECT_EQ(IsPfatImage(), 0);
  EXPECT_FALSE(ProcessPfatImage(nullptr, 0));
}

}  // namespace
}  // namespace image_formats_test
