// 48h secure capsule flash: the probe, a capsule in one call or in chunks,
// the signature check and the after-flash action, and a capsule taken from
// the EFI system partition.
#include "firmware_fixture.h"
#include "support/host_files.h"

namespace {

// Tests call 48h through Flash, which puts a flag block and a piece table in memory and passes the
// capsule size along with both addresses. PieceTable says where the capsule bytes lie, and Capsule
// makes their contents. Each test then reads live().secureFlash to see what was assembled, whether
// it was accepted and what each call carried. The table holds an 8-byte header and 512 entries of
// 16 bytes: 8 + 512 * 16 = 8200.
constexpr uint32_t kCapsuleTableSize = 8200;

// Entry i holds a 64-bit little-endian size at 8 + 16i and an address at 16 + 16i. Passing count
// lets a table claim more pieces than it lists, as the 513-piece refusal does.
Bytes PieceTable(const std::vector<std::pair<uint64_t, uint64_t>> &pieces, uint32_t count = UINT32_MAX) {
  Bytes table(kCapsuleTableSize, 0);
  SetLe32(table, 0, count == UINT32_MAX ? static_cast<uint32_t>(pieces.size()) : count);
  for (size_t i = 0; i < pieces.size(); ++i) {
    for (int b = 0; b < 8; ++b) {
      table[8 + i * 16 + b] = static_cast<uint8_t>(pieces[i].first >> (8 * b));
      table[16 + i * 16 + b] = static_cast<uint8_t>(pieces[i].second >> (8 * b));
    }
  }
  return table;
}

Bytes FlagBlock(uint8_t flags) {
  Bytes block(9, 0);
  SetText(block, 0, "$EXT");
  SetLe32(block, 4, 9);
  block[8] = flags;
  return block;
}

Bytes Capsule(size_t size) {
  Bytes capsule(size);
  // The i >> 9 term makes each 512-byte block differ. i * 31 alone repeats every 256 bytes, so
  // bytes 4 and 516 would both be 124; here byte 516 is 125, and a misplaced piece fails the
  // comparison.
  for (size_t i = 0; i < size; ++i) capsule[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
  SetText(capsule, 0, "$QTW");
  return capsule;
}

class SecureCapsuleFunction : public FirmwareTest {
 protected:
  SecureCapsuleFunction() { board.secureFlash.supported = true; }
  // One 48h call; the flag block's buffer address goes to *flagsAt.
  sim::ZentiRegisters Flash(const Bytes &table, uint32_t capsuleSize, uint8_t flags = 0, uint32_t *flagsAt = nullptr) {
    const uint32_t block = Buffer(FlagBlock(flags));
    if (flagsAt != nullptr) *flagsAt = block;
    return Call(0x48, capsuleSize, Buffer(table), block);
  }
};

TEST_F(SecureCapsuleFunction, TheProbeTellsSecureLegacyAndTheEspMethod) {
  board.secureFlash.espMethod = true;
  Start();
  uint32_t flagsAt = 0;
  // Size 0 with an empty table is the probe: nothing is recorded, and the block comes back tagged
  // $EXO with byte 8 set.
  EXPECT_EQ(Flash(PieceTable({}), 0, 1, &flagsAt).al(), 0x00);
  const Bytes answer = Memory(flagsAt, 9);
  EXPECT_EQ(TextAt(answer, 0, 4), "$EXO");
  EXPECT_EQ(answer[8], 1);
  EXPECT_TRUE(live().secureFlash.capsules.empty());

  live().secureFlash.supported = false;
  EXPECT_EQ(Flash(PieceTable({}), 0).al(), 0xEF);
}

TEST_F(SecureCapsuleFunction, ACapsuleInPiecesIsCheckedWholeAndAnswersItsAction) {
  board.secureFlash.afterFlashAction = 2;
  Start();
  const Bytes capsule = Capsule(0x1800);
  const uint32_t at = Buffer(capsule);
  const sim::ZentiRegisters out = Flash(PieceTable({{0x1000, at}, {0x800, at + 0x1000}}), 0x1800);
  EXPECT_EQ(out.al(), 0x00);
  EXPECT_EQ(out.cl(), 2);
  ASSERT_EQ(live().secureFlash.capsules.size(), 1u);
  EXPECT_TRUE(live().secureFlash.capsules[0].bytes == capsule);
  EXPECT_TRUE(live().secureFlash.capsules[0].accepted);
  EXPECT_EQ(live().secureFlash.calls.at(0).pieces,
            (std::vector<sim::CapsulePieceRecord>{{0x1000, at}, {0x800, at + 0x1000}}));
}

TEST_F(SecureCapsuleFunction, ChunksAddUpToTheCapsuleInOrder) {
  Start();
  const Bytes capsule = Capsule(0x2800);
  const uint32_t chunk = Buffer(Bytes(0x1000));
  // One 0x1000 buffer is rewritten before each call, so each chunk must be copied when it is
  // called. With chunks of 0x1000, 0x1000 and 0x800, a capsule exists only after the third call
  // reaches 0x2800.
  for (uint32_t offset = 0; offset < capsule.size(); offset += 0x1000) {
    const size_t size = std::min<size_t>(0x1000, capsule.size() - offset);
    platform.Memory().Write(chunk, Bytes(capsule.begin() + offset, capsule.begin() + offset + size));
    EXPECT_EQ(Flash(PieceTable({{size, chunk}}), 0x2800).al(), 0x00);
    EXPECT_EQ(live().secureFlash.capsules.size(), offset + size < capsule.size() ? 0u : 1u);
  }
  EXPECT_TRUE(live().secureFlash.capsules.at(0).bytes == capsule);
}

TEST_F(SecureCapsuleFunction, RefusesWhatDoesNotCheckOrDoesNotFit) {
  board.secureFlash.signedCapsule = Capsule(0x1000);
  Start();
  Bytes other = Capsule(0x1000);
  // One flipped bit is enough to fail the match with the board's signed capsule. The refused
  // capsule is still recorded, with accepted false.
  other[0x800] ^= 1;
  const sim::ZentiRegisters refused = Flash(PieceTable({{0x1000, Buffer(other)}}), 0x1000);
  EXPECT_EQ(refused.al(), 0x12);
  EXPECT_FALSE(live().secureFlash.capsules.at(0).accepted);

  const uint32_t at = Buffer(Capsule(0x1000));
  // Each of the next three calls breaks one rule of the table and answers 03h.
  EXPECT_EQ(Flash(PieceTable({{0x1000, at}}), 0x800).al(), 0x03) << "more than the capsule's size";
  EXPECT_EQ(Flash(PieceTable({{0x1000, at}}, 513), 0x1000).al(), 0x03) << "more than 512 pieces";
  EXPECT_EQ(Flash(PieceTable({{0x1000, 0xFFFFF000}}), 0x1000).al(), 0x03) << "not memory";
  Bytes badTag = FlagBlock(0);
  badTag[3] = 'X';
  // Only the flag block's tag is wrong here, and that answers 11h rather than the 03h of a bad
  // table.
  EXPECT_EQ(Call(0x48, 0, Buffer(PieceTable({}), kCapsuleTableSize), Buffer(badTag)).al(), 0x11);
  EXPECT_EQ(Flash(PieceTable({{0x1000, at}}), 0x1000).al(), 0x00) << "the signed capsule itself";
}

TEST_F(SecureCapsuleFunction, WithTheEspMethodTheCapsuleComesFromTheFile) {
  board.secureFlash.espMethod = true;
  Start();
  trevok_test::TempDirectory esp("esp");
  const Bytes capsule = Capsule(0x1800);
  // With the ESP method the capsule is read from this file on an added NVMe volume. The table's
  // address fields are just 0 and 0x1000.
  trevok_test::WriteHostFile(esp.Path() / "EFI" / "Pelmor" / "torvane.bin", std::string(capsule.begin(), capsule.end()));
  platform.AddVolume(esp.Path(), sim::DeviceKind::Nvme);
  EXPECT_EQ(Flash(PieceTable({{0x1000, 0}, {0x800, 0x1000}}), 0x1800, 1).al(), 0x00);
  ASSERT_EQ(live().secureFlash.capsules.size(), 1u);
  EXPECT_TRUE(live().secureFlash.capsules[0].fromEsp);
  EXPECT_TRUE(live().secureFlash.capsules[0].bytes == capsule);
  EXPECT_EQ(Flash(PieceTable({{0x1000, 0}}), 0x1000, 1).al(), 0x03) << "the file is not of that size";
}

}  // namespace
