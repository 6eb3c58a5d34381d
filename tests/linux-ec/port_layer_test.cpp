// The port layer: bounded status polls, the ACPI EC space and its RAM
// mailbox, the identity queries and the port pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "dravin64/context.h"
#include "dravin64/ec_port.h"
#include "sim_machine.h"

namespace {

using dravin64::Context;
using sim_ec::EcOp;

class PortLayer : public ::testing::Test {
 protected:
  PortLayer() {
    machine.RequestPorts(0x60, 8);
    dravin64::SetIO_Port(ctx, 1);
    sim.log().Clear();
  }

  // Status reads that `action` makes.
  uint64_t PollsOf(const std::function<void()>& action) {
    const uint64_t before = sim.ec().status_reads();
    action();
    return sim.ec().status_reads() - before;
  }

  std::string Shown() { return out.Take(); }

  sim_ec::EcMachine sim{4};
  ec_test::SimMachine machine{sim};
  ec_test::CapturedStream out;
  Context ctx{machine, out.file(), stderr};
};

TEST_F(PortLayer, SetIoPortSelectsThePairByNumber) {
  struct Case {
    uint8_t number, data, cmd;
  };
  const Case cases[] = {{0, 0x60, 0x64}, {1, 0x62, 0x66}, {2, 0x68, 0x6C},
                        {3, 0x6A, 0x6E}, {4, 0x62, 0x66}, {255, 0x62, 0x66}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.number});
    dravin64::SetIO_Port(ctx, c.number);
    EXPECT_EQ(ctx.gParameter.data_port, c.data);
    EXPECT_EQ(ctx.gParameter.cmd_port, c.cmd);
    EXPECT_EQ(ctx.gParameter.port_select, c.number);
  }
}

// A stuck IBF: each sender gives up after more than 100000 polls have seen it
// and writes its byte all the same.
TEST_F(PortLayer, StuckIbfGivesUpAfterTheLimitAndWritesAnyway) {
  struct Case {
    const char* name;
    std::function<bool(Context&)> send;  // the sender's answer (true where it has none)
    bool answer_when_stuck;
    EcOp decoded_as;
  };
  const Case cases[] = {
      {"sendcmd62_66", [](Context& c) { dravin64::sendcmd62_66(c, 0x92); return true; }, true,
       EcOp::kProjectName},
      {"senddata62_66", [](Context& c) { dravin64::senddata62_66(c, 0x5A); return true; }, true,
       EcOp::kStrayData},
      {"putcmdAssign", [](Context& c) { return dravin64::putcmdAssign(c, 0x93); }, false, EcOp::kVersion},
      {"putdataAssign", [](Context& c) { return dravin64::putdataAssign(c, 0x5A); }, true, EcOp::kStrayData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.ec().StickIbf(true);
    sim.log().Clear();
    bool answer = !c.answer_when_stuck;
    EXPECT_EQ(PollsOf([&] { answer = c.send(ctx); }), dravin64::kPollLimit + 1);
    EXPECT_EQ(answer, c.answer_when_stuck);
    ASSERT_EQ(sim.log().events().size(), 1u);  // the byte was written all the same
    EXPECT_EQ(sim.log().events()[0].op, c.decoded_as);

    sim.ec().StickIbf(false);
    EXPECT_EQ(PollsOf([&] { answer = c.send(ctx); }), 1u);
    EXPECT_TRUE(answer);
  }
}

TEST_F(PortLayer, MissingObfGivesUpAfterTheLimitAndReadsAnyway) {
  sim.ec().SetEcSpace(0x10, 0x01);
  sim.ec().HideObf(true);
  uint8_t value = 0;
  EXPECT_EQ(PollsOf([&] { value = dravin64::GetECSpace(ctx, 0x10); }), 2 + dravin64::kPollLimit);
  EXPECT_EQ(value, 0x01);  // the EC had answered; only the status bit was missing

  dravin64::putcmdAssign(ctx, 0x93);
  bool seen = true;
  EXPECT_EQ(PollsOf([&] { seen = dravin64::getbyteAssign(ctx, &value); }), dravin64::kPollLimit);
  EXPECT_FALSE(seen);
  EXPECT_EQ(value, '3');

  sim.ec().HideObf(false);
  EXPECT_TRUE(dravin64::getbyteAssign(ctx, &value));
  EXPECT_EQ(value, '.');
}

// An EC that needs a few polls per byte: the waits see IBF, then go on.
TEST_F(PortLayer, RamMailboxReadsThroughTheEcSpace) {
  sim.ec().SetBusyPolls(3);
  sim.ec().SetRam(0x2002, 0x4A);
  EXPECT_EQ(dravin64::GetRamData(ctx, 0x2002), 0x4A);

  std::vector<std::string> seen;
  for (const sim_ec::EcEvent& e : sim.log().events()) seen.push_back(sim_ec::Describe(e));
  EXPECT_EQ(seen, (std::vector<std::string>{"ec-write F9h=20h", "ec-write FAh=02h", "ec-write FBh=00h",
                                            "ec-write F8h=B1h", "ram-read 2002h=4Ah", "ec-read F9h=4Ah"}));
}

TEST_F(PortLayer, IdentityTextsAreCutAtDollarOrSixteenBytes) {
  struct Case {
    std::string answer;  // what the EC sends for 92h
    std::string buffer;  // the 17 bytes the reader leaves, NUL included
    std::string shown;
  };
  const Case cases[] = {
      {"PRJ-K52$", std::string("PRJ-K52$\0", 9), "M/B  EC Project: PRJ-K52\n"},
      {"ABCDEFGHIJKLMNOP", std::string("ABCDEFGHIJKLMNOP\0", 17), "M/B  EC Project: ABCDEFGHIJKLMNOP\n"},
      {"ABCDEFGHIJKLMNOPQRST$", std::string("ABCDEFGHIJKLMNOP\0", 17), "M/B  EC Project: ABCDEFGHIJKLMNOP\n"},
      {"$", std::string("$\0", 2), "M/B  EC Project: \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    sim.ec().SetProjectName(c.answer);
    ec_test::CapturedStream shown;
    ctx.out = shown.file();
    dravin64::IdentityText buffer;
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    dravin64::ShowMBProjectName(ctx, buffer);
    EXPECT_EQ(std::string(buffer, c.buffer.size()), c.buffer);
    EXPECT_EQ(shown.Take(), c.shown);
  }
}

TEST_F(PortLayer, VersionIsShownAfterOne) {
  sim.ec().SetVersion("3.05$");
  dravin64::IdentityText buffer{};
  dravin64::ShowMBVersion(ctx, buffer);
  EXPECT_STREQ(buffer, "3.05$");
  EXPECT_EQ(Shown(), "M/B  EC Version: 1.3.05\n");
}

// A byte left in the data port is read and dropped before the query, so the
// answer starts at its first byte; with nothing waiting that read times out.
TEST_F(PortLayer, StaleByteIsDroppedBeforeTheQuery) {
  sim.ec().SetEcSpace(0x10, 0x41);
  dravin64::sendcmd62_66(ctx, 0x80);
  dravin64::senddata62_66(ctx, 0x10);  // answer left unread
  dravin64::IdentityText buffer{};
  EXPECT_LT(PollsOf([&] { dravin64::ShowMBProjectName(ctx, buffer); }), 100u);
  EXPECT_STREQ(buffer, "PRJ-K52$");
  EXPECT_GE(PollsOf([&] { dravin64::ShowMBVersion(ctx, buffer); }), dravin64::kPollLimit);
  EXPECT_STREQ(buffer, "3.05$");
}

// An EC that no longer answers: its ports float to FFh, so the query shows
// sixteen FFh characters (and the command write waits out its limit once).
TEST_F(PortLayer, SilentEcShowsSixteenFloatingBytes) {
  sim.ec().StopAnswering();
  dravin64::IdentityText buffer{};
  dravin64::ShowMBProjectName(ctx, buffer);
  EXPECT_EQ(std::string(buffer), std::string(16, '\xFF'));
  EXPECT_EQ(Shown(), "M/B  EC Project: " + std::string(16, '\xFF') + "\n");
  ASSERT_EQ(sim.log().Count(EcOp::kLostWrite), 1u);
  EXPECT_EQ(sim.log().events()[0].b, 0x92u);
}

// A status that always reads "full" must not keep the drain going forever.
TEST_F(PortLayer, DrainStopsOnAFloatingBus) {
  sim.ec().StopAnswering();
  const uint64_t before = sim.port_reads();
  dravin64::DiscardPendingBytes(ctx);
  EXPECT_EQ(sim.port_reads() - before, 2u * 0x10000);  // status and data, one block's worth
}

using PortPermissionDeathTest = PortLayer;

TEST_F(PortPermissionDeathTest, PortWithoutPermissionEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(machine.In(0x6E), "inb of port 06Eh without ioperm permission");
  EXPECT_DEATH(machine.Out(0x68, 0), "outb of port 068h without ioperm permission");
  machine.RequestPorts(0x6E, 1);
  EXPECT_EQ(machine.In(0x6E), 0xFF);  // permitted, nothing there
}

}  // namespace
