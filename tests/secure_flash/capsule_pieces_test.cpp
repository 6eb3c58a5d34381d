// The piece table of a hand-over and the 48h call's own limits, on the
// firmware channel alone.
#include <gmock/gmock.h>

#include "firmware/update/capsule_block_table.h"
#include "firmware/update/secure_capsule_transfer.h"
#include "firmware/update/secure_flash.h"
#include "firmware_channel/channel_fixture.h"

namespace {

struct SplitRow {
  uint32_t size;
  std::vector<uint64_t> pieces;
};

// The table is reused across rows. Pieces are 80000h bytes with the remainder last, so 80001h
// gives 80000h and 1. Each address is the base plus i times 80000h, and the entry past the last
// piece has size 0.
TEST(CapsulePieces, AreHalfMegabytesWithTheRemainderLast) {
  const SplitRow rows[] = {
      {0, {}},
      {1, {1}},
      {0x80000, {0x80000}},
      {0x80001, {0x80000, 1}},
      {0x100000, {0x80000, 0x80000}},
  };
  CapsuleBlockTable table;
  for (const SplitRow &row : rows) {
    SCOPED_TRACE(row.size);
    ASSERT_TRUE(SplitCapsuleIntoPieces(&table, 0x1000000, row.size));
    std::vector<uint64_t> sizes;
    for (uint32_t i = 0; i < table.BlockCount; ++i) {
      sizes.push_back(table.Pieces[i].Size);
      EXPECT_EQ(table.Pieces[i].Address, 0x1000000u + i * 0x80000u);
    }
    EXPECT_EQ(sizes, row.pieces);
    EXPECT_EQ(table.Pieces[table.BlockCount].Size, 0u) << "the rest of the table stays zero";
  }
}

// 512 pieces of 80000h bytes make 10000000h bytes. One byte more would need a 513th piece, so the
// split is refused and BlockCount is reset to 0. With base 0 the addresses are offsets into the
// capsule.
TEST(CapsulePieces, FiveHundredTwelveAtMost) {
  CapsuleBlockTable table;
  ASSERT_TRUE(SplitCapsuleIntoPieces(&table, 0, 512 * 0x80000));
  EXPECT_EQ(table.BlockCount, 512u);
  EXPECT_EQ(table.Pieces[511].Address, 511u * 0x80000u) << "offsets without a data pointer";
  EXPECT_FALSE(SplitCapsuleIntoPieces(&table, 0, 512 * 0x80000 + 1));
  EXPECT_EQ(table.BlockCount, 0u);
}

class SecureCapsuleCall : public ChannelTest {};

TEST_F(SecureCapsuleCall, ACapsuleBeyondTheTableIsRefusedBeforeAnySmi) {
  board.secureFlash.supported = true;
  Open();
  const size_t before = handler().Calls().size();
  // Never read: the size alone refuses it.
  const SecureCapsuleRequest request = {512 * 0x80000 + 1, 0, 0x1000000};
  SecureCapsuleAnswer answer = {};
  EXPECT_FALSE(Zenti_48h(&request, &answer));
  // An unchanged call count shows the refusal came before any SMI.
  EXPECT_EQ(handler().Calls().size(), before);
}

TEST_F(SecureCapsuleCall, NullRecordsAreRefused) {
  Open();
  SecureCapsuleAnswer answer = {};
  // The data address is 0, so the chunked call has no capsule bytes to send. None of these calls
  // reaches ZENTI 48h.
  const SecureCapsuleRequest request = {0x1000, 0, 0};
  EXPECT_FALSE(Zenti_48h(nullptr, &answer));
  EXPECT_FALSE(Zenti_48hMulti(&request, nullptr));
  EXPECT_FALSE(Zenti_48hMulti(&request, &answer)) << "a chunked call needs the capsule's bytes";
  EXPECT_EQ(handler().CountCalls(0x48), 0u);
}

TEST_F(SecureCapsuleCall, AChunkedCallStopsAtTheRefusedChunkAndRestoresTheBuffers) {
  board.secureFlash.supported = true;
  Open();
  uint32_t size1 = 0, size2 = 0;
  GetSmiBufferSizes(&size1, &size2, nullptr);
  std::vector<uint8_t> capsule(0x80000, 0x5C);
  // The first 48h call is answered 00h and the second 12h. The call stops after the second, the
  // answer carries 12h, and the buffer sizes return to what they were before the call.
  handler().ScriptStatuses(0x48, {0x00, 0x12});
  const SecureCapsuleRequest request = {static_cast<UINT32>(capsule.size()), 0,
                                        reinterpret_cast<uintptr_t>(capsule.data())};
  SecureCapsuleAnswer answer = {};
  EXPECT_FALSE(Zenti_48hMulti(&request, &answer));
  EXPECT_EQ(answer.Status, 0x12);
  EXPECT_EQ(handler().CountCalls(0x48), 2u);
  // capsuleRoom starts at 1, so reading 0 shows that GetSmiBufferSizes wrote it.
  uint32_t after1 = 0, after2 = 0, capsuleRoom = 1;
  GetSmiBufferSizes(&after1, &after2, &capsuleRoom);
  EXPECT_EQ(after1, size1);
  EXPECT_EQ(after2, size2);
  EXPECT_EQ(capsuleRoom, 0u);
  EXPECT_TRUE(ConsoleHas("ZENTI 48h failed. (0x12)"));
}

}  // namespace
