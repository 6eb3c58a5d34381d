// The simulated firmware's PFAT blocks (41h 58h, 42h, 41h 5Ah) and OEM
// secure flash (4Ch), built with plain byte code.
#include "firmware_fixture.h"

namespace {

// Tests build $EDI records and PFAT blocks whose certificate they compute themselves, then check
// what the board writes and which return code each block earns. An $EDI record is 14 bytes, with a
// type at 8 and a 32-bit value at 10. SendBlock runs a three-call sequence: a 41h 58h query sized
// to the block, the 42h block itself, then a 41h 5Ah query whose answer carries the result. The
// 4Ch test steps through the probe and the flash passes, changing live() options between them.
Bytes SignedUpdateEdi(uint8_t type, uint32_t value) {
  Bytes record(14, 0);
  SetText(record, 0, "$EDI");
  SetLe32(record, 4, 14);
  record[8] = type;
  record[9] = 0xFF;
  SetLe32(record, 10, value);
  return record;
}

// A block in the firmware's format: header {16, address, 8, 4}, 8 data
// bytes, the certificate (byte sum of header and data plus the key).
Bytes PfatBlock(uint32_t address, uint32_t key) {
  Bytes block(28, 0);
  SetLe32(block, 0, 16);
  SetLe32(block, 4, address);
  SetLe32(block, 8, 8);
  SetLe32(block, 12, 4);
  for (int i = 0; i < 8; ++i) block[16 + i] = static_cast<uint8_t>(0x30 + i);
  uint32_t sum = key;
  // With key 0 and address 0 the certificate is 16 + 8 + 4 + 412 (the sum of 0x30 through 0x37) =
  // 440. A different key shifts the sum.
  for (int i = 0; i < 24; ++i) sum += block[i];
  SetLe32(block, 24, sum);
  return block;
}

class SignedUpdateFunctions : public FirmwareTest {
 protected:
  // Status query, block, result query; the return code of the result.
  uint64_t SendBlock(const Bytes &block) {
    const uint32_t status = Buffer(SignedUpdateEdi(0x58, static_cast<uint32_t>(block.size())));
    EXPECT_EQ(Call(0x41, status).al(), 0x00);
    EXPECT_EQ(Le32At(Memory(status, 52), 10), 0x40000u) << "the physical size";
    EXPECT_EQ(Call(0x42, 0x0000, Buffer(block), static_cast<uint32_t>(block.size())).al(), 0x00);
    const uint32_t result = Buffer(SignedUpdateEdi(0x5A, 0));
    EXPECT_EQ(Call(0x41, result).al(), 0x00);
    const Bytes answer = Memory(result, 52);
    EXPECT_EQ(Le16At(answer, 14), 0x2000) << "the return code is valid";
    // The return code is 64 bits, with the low half at 16 and the high half at 20.
    return uint64_t{Le32At(answer, 16)} | uint64_t{Le32At(answer, 20)} << 32;
  }
};

TEST_F(SignedUpdateFunctions, APfatBlockWithItsCertificateIsWritten) {
  board.extraData.pfatSupported = true;
  Start();
  const uint32_t address = live().flash.Base() + 0x100;
  EXPECT_EQ(SendBlock(PfatBlock(address, live().pfat.signingKey)), 0u);
  EXPECT_EQ(sim::ReadFlash(live().flash, address, 8), (Bytes{0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37}));
  EXPECT_EQ(SendBlock(PfatBlock(address, 0)), live().pfat.certificateRefusedCode);
  live().pfat.refuseBlock = 2;
  EXPECT_EQ(SendBlock(PfatBlock(address, live().pfat.signingKey)), live().pfat.refuseCode);
  EXPECT_EQ(SendBlock(PfatBlock(0x1000, live().pfat.signingKey)), live().pfat.badBlockCode) << "outside the flash";
  // Refused blocks are recorded too, so all four blocks appear.
  ASSERT_EQ(live().pfat.blocks.size(), 4u);
  EXPECT_EQ(live().pfat.blocks[0].address, address);
}

TEST_F(SignedUpdateFunctions, OemSecureFlashAnswersEachPass) {
  Start();
  const uint32_t probeTable = Buffer(Bytes(8 + 512 * 16, 0));
  EXPECT_EQ(Call(0x4C, 0, probeTable, 1).al(), 0xEF) << "not supported by default";
  live().oemSecureFlash.supported = true;
  EXPECT_EQ(Call(0x4C, 0, probeTable, 1).al(), 0x00);

  const Bytes file = {'$', 'N', 'R', 'X', 9, 1, 2, 3, 4};
  Bytes table(8 + 512 * 16, 0);
  SetLe32(table, 0, 1);
  // Count goes at 0, the size at 8 and the address at 16, each written as a 32-bit value.
  SetLe32(table, 8, static_cast<uint32_t>(file.size()));
  SetLe32(table, 16, Buffer(file));
  const uint32_t at = Buffer(table);
  sim::ZentiRegisters out = Call(0x4C, static_cast<uint32_t>(file.size()), at, 1);
  // AL stays 00h in every pass and AH carries the result. It is 01h, then 05h, then 02h once the
  // signature fails but allowFdRoute is set.
  EXPECT_EQ(out.eax & 0xFFFF, 0x0100u) << "signature valid";
  out = Call(0x4C, static_cast<uint32_t>(file.size()), at, 0);
  EXPECT_EQ(out.eax & 0xFFFF, 0x0500u) << "valid and done";
  EXPECT_EQ(out.cl(), 1);
  live().oemSecureFlash.signatureValid = false;
  live().oemSecureFlash.allowFdRoute = true;
  EXPECT_EQ(Call(0x4C, static_cast<uint32_t>(file.size()), at, 1).eax & 0xFFFF, 0x0200u);
  ASSERT_EQ(live().oemSecureFlash.calls.size(), 4u);
  EXPECT_EQ(live().oemSecureFlash.calls[1].file, file);
}

}  // namespace
