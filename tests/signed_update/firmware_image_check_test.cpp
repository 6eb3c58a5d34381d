// The firmware's own check of the image before a shell-mode update (4Dh):
// the pieces it asks for by flash address, what it is sent, its verdict.
#include <gmock/gmock.h>

#include "update_body/update_fixture.h"

namespace update_body_test {
namespace {

using ::testing::HasSubstr;
using Mode = sim::FirmwareVerdict::Mode;

// The console text printed when the image is refused, matched as a substring by every refusal test
// in this file.
constexpr const char *kRefused = "Not allow flash.\r\nBoot Guard version verification failed.\r\n";

// Each test starts with the new image on disk as BIOS.BIN and the simulated firmware giving a
// verdict, unless the test sets another mode.
class FirmwareImageCheck : public UpdateBodyTest {
 protected:
  FirmwareImageCheck() {
    WriteImage("BIOS.BIN", newImage);
    board.firmwareVerdict.mode = Mode::Verdict;
  }
  // Maps a flash address back to an offset in newImage by subtracting kRomBase: with a 1 MiB image
  // at FFF00000h, address FFFF0000h gives offset F0000h, the start of the last 64 KiB.
  Bytes Piece(uint32_t address, uint32_t size) const { return Slice(newImage, address - kRomBase, size); }
};

TEST_F(FirmwareImageCheck, SendsThePiecesAskedForByAddressThenTakesTheVerdict) {
  // The last 64 KiB of a 1 MiB image, then its first block.
  board.firmwareVerdict.asks = {{0xFFFF0000, 0x10000}, {kRomBase, 0x1000}, {0xFFF80010, 0x20}};
  // 2h passes here while 3h refuses in the next test, so the mask holds bit 0 and not bit 1.
  board.firmwareVerdict.verdictBits = 0x2;  // no bit of the shell run's mask
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN"}));

  EXPECT_EQ(live().firmwareVerdict.received,
            (std::vector<sim::VerdictPiece>{{0xFFFF0000, Piece(0xFFFF0000, 0x10000)},
                                            {kRomBase, Piece(kRomBase, 0x1000)},
                                            {0xFFF80010, Piece(0xFFF80010, 0x20)}}));
  // One 4Dh call for each of the three pieces plus one that takes the verdict.
  EXPECT_EQ(CountTaken(0x4D), 4u);
  // A passing verdict lets the update write the whole new image.
  EXPECT_TRUE(Flash() == newImage);
}

TEST_F(FirmwareImageCheck, AVerdictBitOfTheMaskRefusesTheImage) {
  board.firmwareVerdict.asks = {{kRomBase, 0x1000}};
  board.firmwareVerdict.verdictBits = 0x3;
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));

  EXPECT_THAT(Console(), HasSubstr(kRefused));
  // The one asked piece is still sent before the verdict refuses the image.
  EXPECT_EQ(live().firmwareVerdict.received.size(), 1u);
  EXPECT_TRUE(Reports().empty()) << "refused before the update begins";
  // No 15h block write: nothing reaches the flash.
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

// One piece request from the firmware that the tool must refuse without sending anything.
struct RequestCase {
  const char *name;
  sim::VerdictPieceAsk ask;
};
// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const RequestCase &c, std::ostream *out) { *out << c.name; }

// A 1 MiB image lies in FFF00000h-FFFFFFFFh.
const RequestCase kBadRequests[] = {
    {"LargerThan64KiB", {0xFFF00000, 0x10001}},
    {"BelowTheImage", {0xFFEFF000, 0x1000}},
    {"RunningPastTheImage", {0xFFFFF000, 0x1001}},
};

class BadPieceRequest : public FirmwareImageCheck, public ::testing::WithParamInterface<RequestCase> {};

// A bad ask ends the run at the first 4Dh call: no piece sent, no 15h write.
TEST_P(BadPieceRequest, RefusesTheImageWithoutSendingIt) {
  board.firmwareVerdict.asks = {GetParam().ask};
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));

  EXPECT_THAT(Console(), HasSubstr(kRefused));
  EXPECT_TRUE(live().firmwareVerdict.received.empty());
  EXPECT_EQ(CountTaken(0x4D), 1u);
  EXPECT_EQ(CountTaken(0x15), 0u);
}

// Names each instance after its case; for RunningPastTheImage, FFFFF000h plus 1001h ends one byte
// past FFFFFFFFh.
INSTANTIATE_TEST_SUITE_P(Table, BadPieceRequest, ::testing::ValuesIn(kBadRequests),
                         [](const ::testing::TestParamInfo<RequestCase> &info) { return info.param.name; });

TEST_F(FirmwareImageCheck, AFirmwareWithoutTheCheckAllowsTheImageAfterItsTries) {
  // The firmware reports it has no image check, so the tool tries again and then goes on with the
  // update.
  board.firmwareVerdict.mode = Mode::NotSupported;
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN"}));
  EXPECT_EQ(CountTaken(0x4D), 6u);  // EFh is tried again: [Others] SMIErrorRetry=5 more tries
  EXPECT_TRUE(Flash() == newImage);
}

TEST_F(FirmwareImageCheck, AnyOtherAnswerRefusesTheImage) {
  Start();
  // Status 03h is neither a verdict nor "not supported", and it still ends the run.
  handler().ScriptStatuses(0x4D, {0x03});
  EXPECT_FALSE(Run({u"BIOS.BIN"}));
  EXPECT_THAT(Console(), HasSubstr(kRefused));
  EXPECT_EQ(CountTaken(0x15), 0u);
}

}  // namespace
}  // namespace update_body_test
