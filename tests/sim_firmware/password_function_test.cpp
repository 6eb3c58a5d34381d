// 43h of the simulated firmware: the status query and the check answer in
// place, one byte each, and the password given is kept nowhere.
#include <algorithm>

#include "firmware_fixture.h"

namespace {

// Builds the 269-byte "$PASSWDI" record: the size 269 is at 8, the request byte at 12 (0 for the
// status query and 1 for a check in these tests), and the password text starts at 13.
Bytes PasswordRecord(uint8_t request, const std::string &password = "") {
  Bytes record(269, 0);
  SetText(record, 0, "$PASSWDI");
  SetLe32(record, 8, 269);
  record[12] = request;
  SetText(record, 13, password);
  return record;
}

TEST_F(FirmwareTest, PasswordFunctionAnswersInPlace) {
  struct Row {
    const char *what;
    sim::SystemPassword firmware;
    Bytes record;
    uint8_t status;
    size_t answerAt;  // 0: nothing answered
    uint8_t answer;
  };
  // The set board answers status 2 and holds "Right1"; undefined differs only in checkAnswer;
  // absent is not supported.
  sim::SystemPassword set;
  set.statusAnswer = 2;
  set.password = "Right1";
  sim::SystemPassword undefined = set;
  undefined.checkAnswer = 0x44;
  sim::SystemPassword absent;
  absent.supported = false;
  Bytes badTag = PasswordRecord(0);
  badTag[1] = 'X';
  // An exact match answers 0 and any mismatch, whether in case or in an extra character, answers
  // 1. With checkAnswer set, the right password gets 0x44 instead. An unsupported board gives
  // 0xEF, a bad tag 0x11 and request 2 gives 0x03.
  const Row rows[] = {
      {"status", set, PasswordRecord(0), 0x00, 12, 2},
      {"right", set, PasswordRecord(1, "Right1"), 0x00, 13, 0},
      {"wrong", set, PasswordRecord(1, "right1"), 0x00, 13, 1},
      {"longer", set, PasswordRecord(1, "Right12"), 0x00, 13, 1},
      {"undefined answer", undefined, PasswordRecord(1, "Right1"), 0x00, 13, 0x44},
      {"not supported", absent, PasswordRecord(0), 0xEF, 0, 0},
      {"wrong tag", set, badTag, 0x11, 0, 0},
      {"unknown request", set, PasswordRecord(2), 0x03, 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    board.systemPassword = r.firmware;
    Start();
    const uint32_t buffer = Buffer(r.record);
    EXPECT_EQ(Call(0x43, buffer).al(), r.status);
    Bytes expected = r.record;
    // Only the one answered byte may differ; the rest of the record, password included, comes back
    // unchanged.
    if (r.answerAt != 0) expected[r.answerAt] = r.answer;
    EXPECT_EQ(Memory(buffer, 269), expected);
    // In the handler's log of the call, every read is zeros and every write is a single byte.
    const sim::ZentiCall &call = *handler().LastCall();
    for (const sim::BufferAccess &read : call.reads)
      EXPECT_TRUE(std::all_of(read.bytes.begin(), read.bytes.end(), [](uint8_t b) { return b == 0; }))
          << "the request is recorded without its bytes";
    for (const sim::BufferAccess &write : call.writes) EXPECT_EQ(write.bytes.size(), 1u);
  }
}

// Status queries are counted, and each check logs only whether it matched: the 255-character match
// logs true and the empty password logs false.
TEST_F(FirmwareTest, PasswordFunctionRecordsOnlyTheVerdicts) {
  board.systemPassword.statusAnswer = 1;
  board.systemPassword.password = std::string(255, 'p');
  Start();
  EXPECT_EQ(Call(0x43, Buffer(PasswordRecord(0))).al(), 0x00);
  EXPECT_EQ(Call(0x43, Buffer(PasswordRecord(1, std::string(255, 'p')))).al(), 0x00);
  EXPECT_EQ(Call(0x43, Buffer(PasswordRecord(1, ""))).al(), 0x00);
  EXPECT_EQ(live().systemPassword.statusQueries, 1u);
  EXPECT_EQ(live().systemPassword.checks, (std::vector<bool>{true, false}));
}

}  // namespace
