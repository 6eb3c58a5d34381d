// The shell-mode PFAT route: signed blocks through 41h/42h on a platform
// that takes PFAT updates, the block update of the FD on one that does not.
#include <gmock/gmock.h>

#include "image_builders/pfat_image.h"
#include "update_body/update_fixture.h"

namespace update_body_test {
namespace {

using image_builders::PfatImage;
using ::testing::HasSubstr;

constexpr uint32_t kPfatBlock = 0x10000;
// 64 KiB PFAT blocks; the block numbers expected below run 0 to 15, so the ROM holds 16 of them.
constexpr uint32_t kBlocks = kRomSize / kPfatBlock;
// The board keeps a private region in PFAT block 1.
constexpr uint32_t kPrivateStart = kRomBase + 0x10000;

class PfatFlash : public UpdateBodyTest {
 protected:
  PfatFlash() {
    board.extraData.pfatSupported = true;
    board.flash.privateRegions = {{kPrivateStart, 0x8000}};
    WriteFile("platform.ini", "[FlashComplete]\nAction=2\n");
  }
  // Splits newImage into 64 KiB blocks addressed from kRomBase.
  PfatImage Pfat() const { return PfatImage{.rom = newImage, .romBlockSize = kPfatBlock, .flashBase = kRomBase}; }
  void WritePfat(const PfatImage &pfat) { WriteImage("BIOS.BIN", pfat.build()); }
  // The new image in the PFAT blocks from..to-1 but the protected one, the
  // old flash elsewhere.
  Bytes Expected(uint32_t from, uint32_t to) const {
    // Block 1 stays old in full, not just its private 8000h bytes: Expected(0, 4) is new blocks 0,
    // 2 and 3 with blocks 1 and 4 to 15 from oldFlash.
    Bytes expected = oldFlash;
    for (uint32_t i = from; i < to; ++i)
      if (i != 1) std::copy_n(newImage.begin() + i * kPfatBlock, kPfatBlock, expected.begin() + i * kPfatBlock);
    return expected;
  }
  // The PFAT block numbers in the order the firmware received them.
  std::vector<uint8_t> BlockNumbers() {
    std::vector<uint8_t> numbers;
    for (const sim::PfatBlockReceived &block : live().pfat.blocks) numbers.push_back(block.number);
    return numbers;
  }
};

TEST_F(PfatFlash, WritesEveryBlockButTheProtectedOneAndEndsWithTheLast) {
  WritePfat(Pfat());
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN"}));

  EXPECT_TRUE(Flash() == Expected(0, kBlocks));
  // Block 1 is skipped because it holds the private region.
  EXPECT_THAT(BlockNumbers(), ::testing::ElementsAre(0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  for (const sim::PfatBlockReceived &block : live().pfat.blocks) {
    // Every block is sent with flag EFh except the last, block 15, which is sent with 00h.
    EXPECT_EQ(block.flag, block.number == 15 ? 0x00 : 0xEF) << int{block.number};
    EXPECT_EQ(block.result, 0u);
  }
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}}));
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 2, 1}}));  // Reboot, Flash Entire
  EXPECT_THAT(Console(), HasSubstr("\r                           Update PFAT completed.\r\n"));
  // Each block: its status query (58h with its size), the block, the result (5Ah).
  const std::vector<sim::ExtraDataNotice> &notices = live().extraData.notices;
  ASSERT_GE(notices.size(), 3u);
  EXPECT_EQ(notices[0].type, 0x58);  // the support query
  EXPECT_EQ(notices[0].value, 0u);
  EXPECT_EQ(notices[1].type, 0x58);
  // The first block's status query carries its size: 10000h of data plus 40h and 80h, 100C0h in
  // all.
  EXPECT_EQ(notices[1].value, 0x40u + kPfatBlock + 0x80u);
  EXPECT_EQ(notices[2].type, 0x5A);
}

TEST_F(PfatFlash, ARefusedBlockEndsTheFlashAndKeepsTheBlocksBefore) {
  board.pfat.refuseBlock = 3;  // the fourth block sent: PFAT block 4
  WritePfat(Pfat());
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));

  EXPECT_THAT(Console(), HasSubstr("Error: PFAT update failed.\r\nError code: 0x8000000000000007\r\n"));
  // The refused fourth send is block 4; Expected(0, 4) shows it left unwritten while blocks 0, 2
  // and 3 keep their new bytes.
  EXPECT_THAT(BlockNumbers(), ::testing::ElementsAre(0, 2, 3, 4));
  EXPECT_TRUE(Flash() == Expected(0, 4));
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 2}}));
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

// Which blocks are protected rests on where the BIOS region starts.
TEST_F(PfatFlash, ARegionMapThatCannotBeReadSendsNoBlock) {
  WritePfat(Pfat());
  Start();
  // Every 17h call answers 03h from here on, so the region map that decides the protected blocks
  // can't be read.
  handler().SetStanding(0x17, sim::ScriptStep::Status(0x03));
  EXPECT_FALSE(Run({u"BIOS.BIN"}));

  // Neither a PFAT block nor the block-update fallback is used.
  EXPECT_EQ(CountTaken(0x42), 0u);
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_TRUE(Flash() == oldFlash);
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 2}}));
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

TEST_F(PfatFlash, ACertificateTheFirmwareRefusesWritesNothing) {
  PfatImage pfat = Pfat();
  // Signed with a key the board doesn't take: the first block is sent and refused, and the flash
  // keeps its old bytes.
  pfat.signingKey = 0x12345678;
  WritePfat(pfat);
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));

  EXPECT_THAT(Console(), HasSubstr("Error code: 0x8000000000000003\r\n"));
  EXPECT_EQ(live().pfat.blocks.size(), 1u);
  EXPECT_TRUE(Flash() == oldFlash);
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 2}}));
}

TEST_F(PfatFlash, AStatusQueryWithBothSizeIndexesRefusesTheBlock) {
  // Both size indexes 00h: the error names FFh as the expected value, and no block is sent.
  board.extraData.replies[0x58] = {.blockSizeIndex = 0x00, .dataSizeIndex = 0x00, .dataSize = 0x40000};
  WritePfat(Pfat());
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));
  EXPECT_THAT(Console(), HasSubstr("Error: BIOS return size incorrect!\r\n Block Size      = 0x00 (expect value is 0xFF)"));
  EXPECT_THAT(Console(), HasSubstr("Error: PFAT interface error.\r\n"));
  EXPECT_TRUE(live().pfat.blocks.empty());
}

TEST_F(PfatFlash, OneSizeIndexOfFFhIsEnough) {
  // Only the data size index is FFh, and the update goes through.
  board.extraData.replies[0x58] = {.blockSizeIndex = 0x00, .dataSizeIndex = 0xFF, .dataSize = 0x40000};
  WritePfat(Pfat());
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN"}));
  EXPECT_TRUE(Flash() == Expected(0, kBlocks));
}

TEST_F(PfatFlash, WithoutPfatSupportTheFdGoesThroughTheBlockUpdate) {
  board.extraData.pfatSupported = false;
  WritePfat(Pfat());
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN"}));

  Bytes expected = newImage;  // the FD: the bytes before "$PFATHDR"
  // On the block-update route only the 8000h private bytes keep the old flash, not the rest of
  // block 1.
  std::copy_n(oldFlash.begin() + 0x10000, 0x8000, expected.begin() + 0x10000);
  EXPECT_TRUE(Flash() == expected);
  EXPECT_EQ(CountTaken(0x42), 0u);
  EXPECT_GT(CountTaken(0x15), 0u);
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}}));
}

TEST_F(PfatFlash, APlainImageIsRefusedOnAPfatPlatform) {
  WriteImage("BIOS.BIN", newImage);
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));
  EXPECT_THAT(Console(), HasSubstr("It only supports to flash PFAT BIOS on current platform.\r\nThe image to be updated "
                                   "is not a PFAT BIOS.\r\n"));
  EXPECT_EQ(CountTaken(0x42), 0u);
  EXPECT_EQ(CountTaken(0x15), 0u);
}

// make turns the good image into a refused one; a null message skips the console check.
struct RefusedImage {
  const char *name;
  PfatImage (*make)(PfatImage);
  const char *message;
};
void PrintTo(const RefusedImage &c, std::ostream *out) { *out << c.name; }

const RefusedImage kRefusedImages[] = {
    {"BadChecksum",
     [](PfatImage p) {
       p.badChecksum = true;
       return p;
     },
     "Error: PFAT image NOT valid.\r\n"},
    {"Unsigned",
     [](PfatImage p) {
       p.withCertificates = false;
       return p;
     },
     "It only supports to flash signed PFAT image on current platform.\r\nThe image to be updated is not a PFAT "
     "image.\r\n"},
    // Header blocks that would reach far past the image: refused unread.
    {"HeaderCountPastTheImage",
     [](PfatImage p) {
       p.headerBlockCount = 0x10000001;
       return p;
     },
     nullptr},
};

class PfatImageRefused : public PfatFlash, public ::testing::WithParamInterface<RefusedImage> {};

// Whatever the refusal, nothing is sent through 42h or 15h, the flash stays old and completion is
// {0, 0, 0}.
TEST_P(PfatImageRefused, WritesNothing) {
  WritePfat(GetParam().make(Pfat()));
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));
  if (GetParam().message != nullptr) EXPECT_THAT(Console(), HasSubstr(GetParam().message));
  EXPECT_EQ(CountTaken(0x42), 0u);
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_TRUE(Flash() == oldFlash);
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Table, PfatImageRefused, ::testing::ValuesIn(kRefusedImages),
                         [](const ::testing::TestParamInfo<RefusedImage> &info) { return info.param.name; });

}  // namespace
}  // namespace update_body_test
