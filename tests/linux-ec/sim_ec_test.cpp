// The simulated EC's own rules that the program's tests lean on.
#include <gtest/gtest.h>

#include "sim_ec/ec_machine.h"

namespace {

using sim_ec::EcOp;

class SimEc : public ::testing::Test {
 protected:
  SimEc() { sim.IoPerm(0x60, 8); }
  void Command(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) sim.Outb(0x66, b);
  }
  sim_ec::EcMachine sim{2};
};

TEST_F(SimEc, FlashWritesOnlyClearBits) {
  sim_ec::EcFlash& flash = sim.ec().flash();
  flash.bytes()[10] = 0xF0;
  Command({0xDE, 0xDC, 0x02, 0x00, 0x00, 0x00, 0x00});
  for (int i = 0; i < 11; ++i) sim.Outb(0x62, 0x0F);
  EXPECT_EQ(flash.bytes()[9], 0x0F);
  EXPECT_EQ(flash.bytes()[10], 0x00);  // unerased: the write shows as a wrong byte
  Command({0x05, 0x00, 0x00, 0x00});
  EXPECT_EQ(flash.bytes()[10], 0xFF);
  EXPECT_EQ(flash.bytes()[0x400], 0xFF);
  EXPECT_EQ(sim_ec::Describe(sim.log().Only(EcOp::kWrite).at(0)), "write 0 (11 bytes)");
}

TEST_F(SimEc, FlashCommandsNeedFlashMode) {
  sim.ec().flash().bytes()[0] = 0x12;
  Command({0x05, 0x00, 0x00, 0x00});
  EXPECT_EQ(sim.ec().flash().bytes()[0], 0x12);
  EXPECT_EQ(sim.log().Count(EcOp::kIgnored), 1u);
  Command({0xDE, 0xDC});
  EXPECT_TRUE(sim.ec().in_flash_mode());
  Command({0xFE});
  EXPECT_FALSE(sim.ec().in_flash_mode());
}

// Blocks beyond the flash read FFh; a new command drops an unread answer.
TEST_F(SimEc, ReadBeyondTheFlashIsErasedAndNewCommandsDropAnswers) {
  Command({0xDE, 0xDC, 0x03, 0x05});
  EXPECT_EQ(sim.Inb(0x66) & sim_ec::kObf, sim_ec::kObf);
  EXPECT_EQ(sim.Inb(0x62), 0xFF);
  Command({0x04});
  EXPECT_EQ(sim.Inb(0x62), 0x85);
  Command({0xF9});
  EXPECT_EQ(sim.Inb(0x66) & sim_ec::kObf, 0);
}

}  // namespace
