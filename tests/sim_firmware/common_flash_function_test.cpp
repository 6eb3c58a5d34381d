// 44h, the firmware's common-flash decision: the request it reads (items in
// tag order in ESI's buffer, switch words in EDI's) and the answer it writes
// over EDI's buffer.
#include "firmware_fixture.h"

namespace {

// Tag, value, FFh for each item; zero after the last.
Bytes Request(const std::vector<Bytes> &items) {
  // Tags count from 1 in item order: {{1}, {0}} gives 01 01 FFh 02 00 FFh, then zeros up to 1024
  // bytes, the zero ending the list.
  Bytes request;
  uint8_t tag = 1;
  for (const Bytes &value : items) {
    request.push_back(tag++);
    request.insert(request.end(), value.begin(), value.end());
    request.push_back(0xFF);
  }
  request.resize(1024, 0);
  return request;
}
Bytes Text(const std::string &text) { return Bytes(text.begin(), text.end()); }
// Seven items, read back as 1, 0, 0, "1.00", "1.01", "Board" and an empty text.
const std::vector<Bytes> kItems = {{1}, {0}, {0}, Text("1.00"), Text("1.01"), Text("Board"), Text("")};

TEST_F(FirmwareTest, CommonFlashRecordsTheRequestAndAnswersInBufferTwo) {
  board.commonFlash = {.permit = 0, .messageNumber = 0x0203, .action = 3};
  Start();
  const uint32_t request = Buffer(Request(kItems));
  // Each switch word ends with 0 and the list ends with FFh, giving "/A" and "B"; the answer is
  // written over this buffer.
  const uint32_t list = Buffer({'/', 'A', 0, 'B', 0, 0xFF}, 2048);
  EXPECT_EQ(Call(0x44, 0, request, list).al(), 0x00);
  ASSERT_EQ(live().commonFlash.received.size(), 1u);
  EXPECT_EQ(live().commonFlash.received[0],
            (sim::CommonFlashRequest{1, 0, 0, "1.00", "1.01", "Board", "", {"/A", "B"}}));
  const Bytes answer = Memory(list, 6);
  // The answer is permit, message number and action, each a little-endian 16-bit word.
  EXPECT_EQ(Le16At(answer, 0), 0u);
  EXPECT_EQ(Le16At(answer, 2), 0x0203u);
  EXPECT_EQ(Le16At(answer, 4), 3u);
}

TEST_F(FirmwareTest, CommonFlashRefusesAMalformedRequest) {
  std::vector<Bytes> longVersion = kItems;
  // 101 characters, one past the 100 allowed.
  longVersion[3] = Bytes(101, '1');
  Bytes outOfOrder = Request(kItems);
  outOfOrder[0] = 2;
  Bytes unended = Request(kItems);
  // All 01h, so no item ever ends with FFh.
  unended.assign(unended.size(), 0x01);
  struct Row {
    const char *what;
    Bytes request;
    Bytes list;
  };
  const Row rows[] = {
      {"a version above 100 characters", Request(longVersion), {0xFF}},
      {"tags out of order", outOfOrder, {0xFF}},
      {"an item without its FFh", unended, {0xFF}},
      {"a switch word cut by FFh", Request(kItems), {'A', 0xFF}},
      {"a switch list without FFh", Request(kItems), {'A', 0}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // Restarts each row, so a refusal can't be masked by a request recorded earlier.
    Start();
    // Each malformed request gets 11h and nothing is recorded.
    EXPECT_EQ(Call(0x44, 0, Buffer(r.request), Buffer(r.list, 2048)).al(), 0x11);
    EXPECT_TRUE(live().commonFlash.received.empty());
  }
}

}  // namespace
