// Whole EC updates through the firmware in shell runs: the EC alone in one
// call (-ec) or block by block (-ecp), the EC after the BIOS (-ecb), a write
// that fails half way, and images refused before anything is written.
#include <gmock/gmock.h>

#include "update_body/update_fixture.h"

namespace update_body_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr uint32_t kEcPart = 0x40000;

// Every run in this fixture faces a single EC part of 0x40000 bytes.
class EcUpdateRun : public UpdateBodyTest {
 protected:
  EcUpdateRun() { board.ec.parts = {kEcPart}; }
  // Reads the first size bytes of the EC contents held by the live board.
  Bytes EcFlash(size_t size) { return live().ec.Read(size); }
};

TEST_F(EcUpdateRun, EcAloneGoesInOneCall) {
  const Bytes ec = Pattern(0x20000, 0xEC);
  WriteImage("EC.BIN", ec);
  Start();
  EXPECT_TRUE(Run({u"EC.BIN", u"-ec"}));

  // One write, block 0, size 0x20000, action 0: the whole image in a single call.
  EXPECT_EQ(EcFlash(ec.size()), ec);
  EXPECT_THAT(live().ec.writes, ElementsAre(sim::EcBlockWrite{0, 0x20000, 0}));
  EXPECT_EQ(TakenAroundRomAccess(),
            Then(RunOpening(), {Call(0x17),  // is the input a BIOS region alone?
                                Call(0x21),  // the EC part, before anything is written
                                Call(0x20),  // the whole image, marked as the last block
                                Call(0x48),  // secure platform? (no pause there)
                                Hook(0x00), Call(0x16)}));
  // The BIOS flash is unchanged, because -ec writes only the EC.
  EXPECT_TRUE(Flash() == oldFlash);
}

TEST_F(EcUpdateRun, EcpWritesBlockByBlockWithItsProgress) {
  const Bytes ec = Pattern(100 * 1024, 0xEC);
  WriteImage("EC.BIN", ec);
  Start();
  EXPECT_TRUE(Run({u"EC.BIN", u"-ecp"}));

  // The last block goes out whole: the image, then zeros.
  Bytes expected = ec;
  // 100 KiB in 64 KiB blocks makes two blocks. The second holds 36 KiB of image and 28 KiB of
  // zeros, 0x20000 bytes in all.
  expected.resize(0x20000, 0x00);
  EXPECT_EQ(EcFlash(0x20000), expected);
  EXPECT_THAT(live().ec.writes, ElementsAre(sim::EcBlockWrite{0, 0x10000, 0}, sim::EcBlockWrite{1, 0x10000, 0}));
  EXPECT_EQ(TakenAroundRomAccess(), Then(RunOpening(), {Call(0x17), Call(0x21), Hook(0x04),  // "Before Write EC"
                                                        Call(0x20), Call(0x20),
                                                        Call(0x48),  // secure platform? (no pause there)
                                                        Hook(0x00), Call(0x16)}));
  // The percentage is printed before the first block and after each block: 0, 50 and 100 for two
  // blocks.
  EXPECT_THAT(Console(), HasSubstr("\r\n                           Start EC Update\r\n"
                                   "\r                           Updating EC   0%"
                                   "\r                           Updating EC  50%"
                                   "\r                           Updating EC 100%"
                                   "\r\n                           Update EC completed.\r\n"));
}

TEST_F(EcUpdateRun, BiosThenEcWithEcb) {
  const Bytes ec = Pattern(0x10000, 0xEC);
  // The file joins the EC image and the new BIOS image, and -ecb writes both from it.
  WriteImage("BIOS.BIN", Join(ec, newImage));
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN", u"-ecb"}));

  EXPECT_TRUE(Flash() == newImage);
  EXPECT_EQ(EcFlash(ec.size()), ec);
  EXPECT_THAT(live().ec.writes, ElementsAre(sim::EcBlockWrite{0, 0x10000, 0}));
  const std::vector<TakenCall> calls = TakenAroundRomAccess();
  auto first = [&](TakenCall call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
  // first gives the index of a call's first occurrence and last the index of its final one, so the
  // checks below compare positions in the call order.
  auto last = [&](TakenCall call) { return calls.rend() - std::find(calls.rbegin(), calls.rend(), call) - 1; };
  EXPECT_LT(first(Call(0x21)), first(Hook(0x03))) << "the EC part is checked before the BIOS is written";
  EXPECT_GT(first(Call(0x20)), last(Call(0x1A))) << "the EC goes after the BIOS and its report";
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}}));
}

TEST_F(EcUpdateRun, AFailedBlockEndsTheUpdateAndKeepsEarlierBlocks) {
  const Bytes ec = Pattern(kEcPart, 0xEC);
  WriteImage("EC.BIN", ec);
  Start();
  // The first two 20h calls are answered normally and every later one returns status 03h, so block
  // 2 of the four fails.
  handler().Script(0x20, {sim::ScriptStep::Answer(), sim::ScriptStep::Answer()});
  handler().SetStanding(0x20, sim::ScriptStep::Status(0x03));
  EXPECT_FALSE(Run({u"EC.BIN", u"-ecp"}));

  EXPECT_THAT(live().ec.writes, ElementsAre(sim::EcBlockWrite{0, 0x10000, 0}, sim::EcBlockWrite{1, 0x10000, 0}));
  EXPECT_EQ(EcFlash(0x20000), Slice(ec, 0, 0x20000));
  // Past 0x20000 the part still reads 0xFF, so nothing from the failed block landed.
  EXPECT_EQ(EcFlash(kEcPart), Join(Slice(ec, 0, 0x20000), Bytes(0x20000, 0xFF)));
  EXPECT_THAT(Console(), HasSubstr("\r                           Update EC failed!\r\n"));
  EXPECT_THAT(Console(), Not(HasSubstr("Update EC completed.")));
  ASSERT_EQ(live().completions.size(), 1u);
  // Even after a failed write the run records exactly one completion.
  EXPECT_EQ(live().completions[0].action, 0) << "Return To OS";
}

struct RefusedCase {
  const char *name;
  const char *ini;
  uint32_t imageSize;
  const char16_t *option;
};
void PrintTo(const RefusedCase &c, std::ostream *out) { *out << c.name; }

// 0x50000 exceeds the 0x40000 part. A block size of 0 is refused. A 1 KiB block over 0x40000 makes
// 256 blocks, one too many. Mask 03h over 2 bits skips both blocks of a 128 KiB image.
const RefusedCase kRefused[] = {
    {"LargerThanTheEcPart", "", kEcPart + 0x10000, u"-ec"},
    {"BlockSizeZero", "[UpdateEC]\nEC_BlockSize=0\n", 0x20000, u"-ecp"},
    {"MoreThan255Blocks", "[UpdateEC]\nEC_BlockSize=1\n", kEcPart, u"-ecp"},
    {"EveryBlockMasked", "[UpdateEC]\nEnableECProtectMask=1\nProtectMaskBitCount=2\nMaskByte0=03\n", 0x20000,
     u"-ecp"},
};

class EcUpdateRefused : public EcUpdateRun, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(EcUpdateRefused, NothingIsWritten) {
  const RefusedCase &c = GetParam();
  WriteImage("EC.BIN", Pattern(c.imageSize, 0xEC));
  WriteFile("platform.ini", c.ini);
  Start();
  EXPECT_FALSE(Run({u"EC.BIN", c.option}));
  EXPECT_EQ(CountTaken(0x20), 0u);
  EXPECT_TRUE(live().ec.contents.empty());
  // Each image is refused after the single 21h question but before any 20h write.
  EXPECT_EQ(CountTaken(0x21), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, EcUpdateRefused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase> &info) { return info.param.name; });

}  // namespace
}  // namespace update_body_test
