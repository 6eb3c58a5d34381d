// 4Dh: the firmware's verdict on an image, as the firmware side serves it.
#include "firmware_fixture.h"

namespace {

using Mode = sim::FirmwareVerdict::Mode;

constexpr uint8_t kSendPiece = 0x28;
constexpr uint8_t kVerdict = 0x20;

TEST_F(FirmwareTest, VerdictAsksForEachPieceThenAnswersItsBits) {
  board.firmwareVerdict.mode = Mode::Verdict;
  board.firmwareVerdict.asks = {{0xFFFF0000, 0x10}, {0xFFF00000, 0x8}};
  board.firmwareVerdict.verdictBits = 0x5;
  Start();
  sim::ZentiRegisters out = Call(0x4D);
  EXPECT_EQ(out.al(), kSendPiece);
  EXPECT_EQ(out.ecx, 0x10u);
  EXPECT_EQ(out.edi, 0xFFFF0000u);
  // A piece of another size than asked for is refused and asks nothing.
  EXPECT_EQ(Call(0x4D, 0x8, 0, Buffer(Bytes(8, 0xAA))).al(), 0x03);
  out = Call(0x4D, 0x10, 0, Buffer(Bytes(0x10, 0x11)));
  EXPECT_EQ(out.al(), kSendPiece);
  EXPECT_EQ(out.edi, 0xFFF00000u);
  out = Call(0x4D, 0x8, 0, Buffer(Bytes(8, 0x22)));
  EXPECT_EQ(out.al(), kVerdict);
  EXPECT_EQ(out.esi, 0x5u);
  EXPECT_EQ(live().firmwareVerdict.received,
            (std::vector<sim::VerdictPiece>{{0xFFFF0000, Bytes(0x10, 0x11)}, {0xFFF00000, Bytes(8, 0x22)}}));
  // A new check starts over.
  EXPECT_EQ(Call(0x4D).edi, 0xFFFF0000u);
  EXPECT_EQ(live().firmwareVerdict.checks, 2u);
}

TEST_F(FirmwareTest, VerdictModesWithoutADialogue) {
  Start();
  EXPECT_EQ(Call(0x4D).al(), 0x00);  // the default board allows at once
  live().firmwareVerdict.mode = Mode::NotSupported;
  EXPECT_EQ(Call(0x4D).al(), 0xEF);
  live().firmwareVerdict.mode = Mode::Verdict;
  const sim::ZentiRegisters out = Call(0x4D);
  EXPECT_EQ(out.al(), kVerdict);
  EXPECT_EQ(out.esi, 0u);
}

}  // namespace
