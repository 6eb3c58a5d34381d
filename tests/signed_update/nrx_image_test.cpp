// NRX files: where the FD lies, the two trailer CRCs, and sizes that do not
// fit the file. The files come from the test's builder, whose CRC is its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "firmware/images/nrx_image.h"
#include "image_formats/format_fixture.h"
#include "image_builders/nrx_file.h"

namespace image_formats_test {
namespace {

using image_builders::jamCrc;
using image_builders::toBytes;
using image_builders::NrxFile;
using ::testing::HasSubstr;

Bytes Fd(size_t size) {
  Bytes fd(size);
  for (size_t i = 0; i < size; ++i) fd[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
  return fd;
}

class NrxImage : public LoadedDriver {};

TEST_F(NrxImage, TheCrcIsJamCrc) {
  const Bytes text = toBytes("123456789");
  EXPECT_EQ(CalculateNrxCrc(text.data(), SizeOf(text)), 0x340BC6D9u);
  EXPECT_EQ(jamCrc(text.data(), text.size()), 0x340BC6D9u);
  EXPECT_EQ(CalculateNrxCrc(nullptr, 4), 0u);
  EXPECT_EQ(CalculateNrxCrc(text.data(), 0), 0u);
}

struct NrxCase {
  const char *name;
  NrxFile file;
  size_t cut;                // bytes left off the built file's end
  bool checksumsRight;
  int64_t fdOffset;          // where the driver's FD begins; -1: no FD
  uint32_t fdSize;
};
void PrintTo(const NrxCase &c, std::ostream *out) { *out << c.name; }

const NrxCase kNrxCases[] = {
    // Header length 40h, no block: FD size = file size - 48h.
    {"PlainHeader", {.fd = Fd(0x1000)}, 0, true, 0x40, 0x1000},
    {"ShortHeader", {.fd = Fd(0x200), .headerLength = 5}, 0, true, 5, 0x200},
    {"BisBlock", {.fd = Fd(0x80000), .bisLength = 0x30}, 0, true, 0x70, 0x80000},
    // A "$BIS" FD that is no whole number of 512 KiB moves back by the rest.
    {"BisCertificateMovesTheFd", {.fd = Fd(0x80100), .bisLength = 0x180}, 0, true, 0x1C0 - 0x100, 0x80100},
    {"BadFdChecksum", {.fd = Fd(0x1000), .badFdChecksum = true}, 0, false, 0x40, 0x1000},
    {"BadEntireChecksum", {.fd = Fd(0x1000), .badEntireChecksum = true}, 0, false, 0x40, 0x1000},
    {"BisBadFdChecksum", {.fd = Fd(0x80000), .bisLength = 0x30, .badFdChecksum = true}, 0, false, 0x70, 0x80000},
    // Sizes past the file: still an NRX file, with no FD, and refused.
    {"HeaderPastTheFile", {.fd = {}, .headerLength = 0xF0}, 0xF0, false, -1, 0},
    {"BisBlockPastTheFile", {.fd = Fd(0x10), .bisLength = 0xFFF0}, 0xFFF0, false, -1, 0},
    // The rest of the FD is more than the header and block before it.
    {"CertificateBeforeTheFile", {.fd = Fd(0x7FFF0), .bisLength = 0x10}, 0, false, -1, 0},
};

class NrxCases : public NrxImage, public ::testing::WithParamInterface<NrxCase> {};

TEST_P(NrxCases, PlaceTheFdAndCheckTheTrailer) {
  const NrxCase &c = GetParam();
  Bytes file = c.file.build();
  file.resize(file.size() - std::min(c.cut, file.size() - 5));
  // The file in a block of its exact size: nothing may be read past it.
  auto copy = ExactCopy(file, file.size());
  const UINT32 size = SizeOf(file);
  ASSERT_TRUE(ParseNrxImage(copy.get(), size));
  EXPECT_EQ(IsNrxImage(), 1);
  if (c.fdOffset < 0) {
    EXPECT_EQ(GetNrxFdBuffer(), nullptr);
  } else {
    EXPECT_EQ(GetNrxFdBuffer(), copy.get() + c.fdOffset);
    EXPECT_EQ(GetNrxFdSize(), c.fdSize);
  }
  fe.Console().ClearTranscript();
  EXPECT_EQ(CheckNrxImageChecksum(copy.get(), size) != FALSE, c.checksumsRight);
  if (!c.checksumsRight) EXPECT_THAT(fe.ConsoleText(), HasSubstr("NRX image checksum fail!\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Table, NrxCases, ::testing::ValuesIn(kNrxCases),
                         [](const ::testing::TestParamInfo<NrxCase> &info) { return info.param.name; });

TEST_F(NrxImage, AnyOtherFileIsNoNrxFileAndSaysNothing) {
  const Bytes file = Fd(0x1000);
  fe.Console().ClearTranscript();
  EXPECT_FALSE(ParseNrxImage(file.data(), SizeOf(file)));
  EXPECT_EQ(IsNrxImage(), 0);
  EXPECT_EQ(fe.ConsoleText(), "");
}

TEST_F(NrxImage, EachFileReplacesTheStateOfTheOneBefore) {
  const Bytes nrx = NrxFile{.fd = Fd(0x100)}.build();
  ASSERT_TRUE(ParseNrxImage(nrx.data(), SizeOf(nrx)));
  const Bytes plain = Fd(0x100);
  EXPECT_FALSE(ParseNrxImage(plain.data(), SizeOf(plain)));
  // The FD of the earlier file is gone with it.
  EXPECT_EQ(IsNrxImage(), 0);
  EXPECT_EQ(GetNrxFdBuffer(), nullptr);
  EXPECT_FALSE(CheckNrxImageChecksum(plain.data(), SizeOf(plain)));
}

TEST_F(NrxImage, EveryPrefixIsReadWithinItself) {
  const Bytes file = NrxFile{.fd = Fd(0x300), .bisLength = 0x400}.build();
  for (size_t length = 0; length <= file.size(); ++length) {
    auto copy = ExactCopy(file, length);
    const BOOLEAN isNrx = ParseNrxImage(copy.get(), static_cast<UINT32>(length));
    EXPECT_EQ(isNrx != FALSE, length >= 5) << length;
    if (isNrx) EXPECT_EQ(CheckNrxImageChecksum(copy.get(), static_cast<UINT32>(length)) != FALSE, length == file.size());
  }
}

}  // namespace
}  // namespace image_formats_test
