// Answer bytes of 10h (platform status), 11h (platform information), 1Ch
// (anti-theft), 1Eh (whole ROM map) and 83h (reserved memory), read at the
// records' offsets.
#include "firmware_fixture.h"

namespace {

// Builds the 18-byte "$VER" tool record: byte 4 is 0x04, "206" is at 6, "$ZENTI" at 9 and "213" at
// 15. Changing byte 9 makes 10h refuse the record.
Bytes ToolInformation() {
  Bytes tool(18, 0);
  SetText(tool, 0, "$VER");
  tool[4] = 0x04;
  SetText(tool, 6, "206");
  SetText(tool, 9, "$ZENTI");
  SetText(tool, 15, "213");
  return tool;
}

// A 4096-byte "$BUFFER_" record with its size 4096 at 8; a size of 4 or a changed tag is refused
// with 0x03.
Bytes PlatformInfoInput() {
  Bytes input(4096, 0);
  SetText(input, 0, "$BUFFER_");
  SetLe32(input, 8, 4096);
  return input;
}

// Reads little-endian UTF-16 units until a zero unit or maxChars, so a full field with no
// terminator yields all maxChars units.
std::u16string Utf16At(const Bytes &b, size_t at, size_t maxChars) {
  std::u16string text;
  for (size_t i = 0; i < maxChars && Le16At(b, at + 2 * i) != 0; ++i) text.push_back(Le16At(b, at + 2 * i));
  return text;
}

TEST_F(FirmwareTest, PlatformStatusAnswer) {
  // AH returns the first permission value and CX the second, while the two 32-bit values land at
  // answer offsets 3 and 7; the power values appear as 77 at byte 1 and 15 at byte 2.
  board.permission = {1, 0x1504, 0x11223344, 0x55667788};
  board.power = {true, true, 15, 77};
  board.identity.vendorId = 0x7A4E;
  board.biosCheck = {true, 13, 0};
  Start();
  // The 1024-byte answer has the vendor ID at 11, "$BIOSCHK" at 13 with its value at 21, byte 25
  // zero, then zeros to the end.
  uint32_t buffer = Buffer(ToolInformation(), 0x20000);
  sim::ZentiRegisters out = Call(0x10, 0, 0, buffer);

  EXPECT_EQ(out.al(), 0x00);
  EXPECT_EQ(out.ah(), 1);
  EXPECT_EQ(out.cx(), 0x1504);
  Bytes answer = Memory(buffer, 1024);
  EXPECT_EQ(answer[0], 1);
  EXPECT_EQ(answer[1], 77);
  EXPECT_EQ(answer[2], 15);
  EXPECT_EQ(Le32At(answer, 3), 0x11223344u);
  EXPECT_EQ(Le32At(answer, 7), 0x55667788u);
  EXPECT_EQ(Le16At(answer, 11), 0x7A4E);
  EXPECT_EQ(TextAt(answer, 13, 8), "$BIOSCHK");
  EXPECT_EQ(Le32At(answer, 21), 13u);
  EXPECT_EQ(answer[25], 0);
  EXPECT_EQ(std::count(answer.begin() + 26, answer.end(), 0), 1024 - 26);  // the rest is clear
  // The handler logged the tool record it read as the call's request.
  EXPECT_EQ(handler().LastCall()->Request(), ToolInformation());
}

TEST_F(FirmwareTest, PlatformStatusPowerAndCheckVariants) {
  board.power = {false, false, 5, 60};  // no battery: charge 0
  board.biosCheck.present = false;
  board.permission.permission = 0;
  Start();
  uint32_t buffer = Buffer(ToolInformation(), 1024);
  // With permission 0, AH returns 0 and byte 0 of the answer is 0.
  EXPECT_EQ(Call(0x10, 0, 0, buffer).ah(), 0);
  Bytes answer = Memory(buffer, 1024);
  EXPECT_EQ(answer[0], 0);
  EXPECT_EQ(answer[1], 0);
  EXPECT_EQ(answer[2], 5);
  // With no BIOS check, the eight bytes where "$BIOSCHK" would go stay zero.
  EXPECT_EQ(TextAt(answer, 13, 8), std::string(8, '\0'));
}

TEST_F(FirmwareTest, CommandFilterBlockPlacement) {
  struct Case {
    uint32_t offset;
    Bytes mask;
    std::optional<uint32_t> declared;
    uint32_t sizeField;
  } cases[] = {
      {26, {0xFF, 0x0F, 0x81}, std::nullopt, 15},
      {200, {0x03, 0x80}, std::nullopt, 14},
      {300, Bytes(20, 0xAA), std::nullopt, 32},  // more mask bytes than a driver keeps
      {400, {0x01}, 8, 8},                       // a size below the head
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.offset);
    board.commandFilter = {true, c.offset, c.mask, c.declared};
    Start();
    uint32_t buffer = Buffer(ToolInformation(), 1024);
    ASSERT_EQ(Call(0x10, 0, 0, buffer).al(), 0x00);
    Bytes answer = Memory(buffer, 1024);
    EXPECT_EQ(TextAt(answer, c.offset, 8), "$CMDFILT");
    EXPECT_EQ(Le32At(answer, c.offset + 8), c.sizeField);
    EXPECT_EQ(Bytes(answer.begin() + c.offset + 12, answer.begin() + c.offset + 12 + c.mask.size()), c.mask);
  }
}

// A block near the end is cut at the 1024-byte answer: nothing past it changes.
TEST_F(FirmwareTest, CommandFilterIsCutAtTheAnswerEnd) {
  // A block at 1020 leaves four bytes, just "$CMD"; the 0xCC bytes from 1024 must survive.
  board.commandFilter = {true, 1020, {0x11, 0x22}, std::nullopt};
  Start();
  uint32_t buffer = Buffer(ToolInformation(), 2048);
  platform.Memory().Write(buffer + 1024, Bytes(16, 0xCC));
  ASSERT_EQ(Call(0x10, 0, 0, buffer).al(), 0x00);
  Bytes answer = Memory(buffer, 1040);
  EXPECT_EQ(TextAt(answer, 1020, 4), "$CMD");
  EXPECT_EQ(Bytes(answer.begin() + 1024, answer.end()), Bytes(16, 0xCC));
}

TEST_F(FirmwareTest, PlatformStatusRefusesABadRequest) {
  Start();
  Bytes tool = ToolInformation();
  tool[9] = '~';  // a tag the tool did not finish
  uint32_t buffer = Buffer(tool, 1024);
  sim::ZentiRegisters out = Call(0x10, 0, 0, buffer);
  EXPECT_EQ(out.al(), 0x03);
  EXPECT_EQ(Memory(buffer, 18), tool);
  EXPECT_EQ(Call(0x10, 0, 0, 0xFFFFF000).al(), 0x03);  // not memory the handler may use
  // The refused call writes nothing: the handler's last call logs no writes.
  EXPECT_TRUE(handler().LastCall()->writes.empty());
}

TEST_F(FirmwareTest, PlatformInformationAnswer) {
  board.identity.modelName = u"TRV Model 15";
  board.identity.biosVersion = u"V2.31";
  board.identity.biosSwitch = 0x80;
  board.identity.extendSwitch = 1;
  Start();
  // The 320-byte answer holds the model name in 32 UTF-16 units from 0 and the BIOS version in 128
  // units from 64; the 0xEE fill shows the fields are cleared past the text.
  uint32_t info = Buffer(Bytes(320, 0xEE));
  uint32_t input = Buffer(PlatformInfoInput());
  // The input record goes in ESI and the answer buffer in EDI; AH returns biosSwitch and ECX
  // returns extendSwitch.
  sim::ZentiRegisters out = Call(0x11, 0, input, info);

  EXPECT_EQ(out.al(), 0x00);
  EXPECT_EQ(out.ah(), 0x80);
  EXPECT_EQ(out.ecx, 1u);
  Bytes answer = Memory(info, 320);
  EXPECT_EQ(Utf16At(answer, 0, 32), u"TRV Model 15");
  EXPECT_EQ(Utf16At(answer, 64, 128), u"V2.31");
  EXPECT_EQ(answer[63], 0);  // the fields are cleared beyond the text
  EXPECT_EQ(answer[319], 0);
  EXPECT_EQ(TextAt(handler().LastCall()->Request(), 0, 8), "$BUFFER_");
}

TEST_F(FirmwareTest, PlatformInformationCutsToTheFields) {
  // Forty and two hundred units are cut to 32 and 128 with no terminator, and nothing past byte
  // 320 changes.
  board.identity.modelName = std::u16string(40, u'M');
  board.identity.biosVersion = std::u16string(200, u'V');
  Start();
  uint32_t info = Buffer(Bytes(320 + 16, 0xEE));
  Call(0x11, 0, Buffer(PlatformInfoInput()), info);
  Bytes answer = Memory(info, 336);
  EXPECT_EQ(Utf16At(answer, 0, 32), std::u16string(32, u'M'));  // the whole field, unterminated
  EXPECT_EQ(Utf16At(answer, 64, 128), std::u16string(128, u'V'));
  EXPECT_EQ(Bytes(answer.begin() + 320, answer.end()), Bytes(16, 0xEE));
}

TEST_F(FirmwareTest, PlatformInformationRefusesABadInput) {
  Start();
  Bytes input = PlatformInfoInput();
  SetLe32(input, 8, 4);
  EXPECT_EQ(Call(0x11, 0, Buffer(input), Buffer({}, 320)).al(), 0x03);
  input = PlatformInfoInput();
  input[0] = '~';
  EXPECT_EQ(Call(0x11, 0, Buffer(input), Buffer({}, 320)).al(), 0x03);
}

// The eight flags as the driver decodes them from S (AH) and E (ECX).
TEST(BiosSwitches, EncodeAsTheDriverDecodes) {
  struct Case {
    sim::BiosSwitches flags;
    uint8_t s;
    uint32_t e;
  } cases[] = {
      {{}, 0x00, 0},
      {{true, true, true, true, true, true, true, false}, 0x0F, 0},
      {{false, false, false, false, false, false, false, false}, 0x70, 0},
      {{false, false, true, true, false, true, false, true}, 0x80, 1},
  };
  for (const Case &c : cases) {
    sim::Identity identity;
    identity.SetSwitches(c.flags);
    EXPECT_EQ(identity.biosSwitch, c.s);
    EXPECT_EQ(identity.extendSwitch, c.e);
  }
}

TEST_F(FirmwareTest, AntiTheftStateInCl) {
  struct Case {
    sim::AntiTheft state;
    uint8_t cl;
  } cases[] = {
      {{false, false, false, true, true}, 0x46},
      {{true, true, true, false, false}, 0x81},   // stolen
      {{true, true, false, false, false}, 0x83},  // flash not allowed
      {{true, true, false, true, true}, 0xC7},
      {{false, false, true, false, false}, 0x00},
  };
  // All cases share one started board and change only the live anti-theft state.
  Start();
  for (const Case &c : cases) {
    live().antiTheft = c.state;
    // The state comes back in CL alone; the upper 24 bits of ECX return as sent.
    sim::ZentiRegisters out = Call(0x1C, 0xABCD1200);
    EXPECT_EQ(out.al(), 0x00);
    EXPECT_EQ(out.cl(), c.cl);
    EXPECT_EQ(out.ecx & 0xFFFFFF00, 0xABCD1200u);
  }
}

TEST_F(FirmwareTest, WholeRomMapItems) {
  // Each item takes 13 bytes: the type at 0, the start at 1, the size at 5 and the fourth value at
  // 9. A 0xFF byte follows the last item, at 26 for two items, and zeros fill the rest.
  board.flash.wholeRomMap = {{0x06, 0xFF000000, 0x40000, 0x5}, {0xFE, 0xFFF00000, 0x100000, 0}};
  Start();
  uint32_t buffer = Buffer(Bytes(3328, 0xEE));
  EXPECT_EQ(Call(0x1E, 0, 0, buffer).al(), 0x00);
  Bytes answer = Memory(buffer, 3328);
  EXPECT_EQ(answer[0], 0x06);
  EXPECT_EQ(Le32At(answer, 1), 0xFF000000u);
  EXPECT_EQ(Le32At(answer, 5), 0x40000u);
  EXPECT_EQ(Le32At(answer, 9), 5u);
  EXPECT_EQ(answer[13], 0xFE);
  EXPECT_EQ(Le32At(answer, 14), 0xFFF00000u);
  EXPECT_EQ(answer[26], 0xFF);
  EXPECT_EQ(std::count(answer.begin() + 27, answer.end(), 0), 3328 - 27);
}

TEST_F(FirmwareTest, WholeRomMapFillsAtMost256Items) {
  board.flash.wholeRomMap.clear();
  // Writing 257 items would need 3341 bytes, but 3328 holds exactly 256, so the last item is
  // dropped and so is the end byte that would fall at 3328.
  for (uint32_t i = 0; i < 257; ++i) board.flash.wholeRomMap.push_back({0x0A, 0xFF000000 + i * 0x1000, 0x1000});
  Start();
  uint32_t buffer = Buffer({}, 3328 + 16);
  platform.Memory().Write(buffer + 3328, Bytes(16, 0xCC));
  Call(0x1E, 0, 0, buffer);
  Bytes answer = Memory(buffer, 3328 + 16);
  EXPECT_EQ(Le32At(answer, 255 * 13 + 1), 0xFF000000u + 255 * 0x1000);  // the last item that fits
  EXPECT_EQ(Bytes(answer.begin() + 3328, answer.end()), Bytes(16, 0xCC));  // no terminator past the room
}

TEST_F(FirmwareTest, DefaultWholeRomMapCoversTheRom) {
  Start();
  uint64_t covered = 0;
  uint64_t next = live().flash.Base();
  // The default regions must lie end to end from the flash base, each of them non-empty, adding up
  // to the flash size and ending at 4 GiB.
  for (const sim::RomRegion &region : live().flash.wholeRomMap) {
    EXPECT_EQ(region.start, next);
    EXPECT_NE(region.size, 0u);
    next += region.size;
    covered += region.size;
  }
  EXPECT_EQ(covered, live().flash.size);
  EXPECT_EQ(next, 0x100000000u);
}

TEST_F(FirmwareTest, ReservedMemoryAnswers) {
  board.reservedMemory.commandAddress = 0x00800000;
  board.reservedMemory.commandSize = 0x8000;
  board.reservedMemory.imageAddress = 0x00900000;
  board.reservedMemory.imageSize = 0x40000;
  Start();
  // Returns the command address in ECX, its size in EDX, the image address in ESI and the image
  // size in EDI.
  sim::ZentiRegisters out = Call(0x83);
  EXPECT_EQ(out.al(), 0x00);
  EXPECT_EQ(out.ecx, 0x00800000u);
  EXPECT_EQ(out.edx, 0x8000u);
  EXPECT_EQ(out.esi, 0x00900000u);
  EXPECT_EQ(out.edi, 0x40000u);

  // When the source is the ZENT table or none, 83h answers 0xEF and every register other than AL
  // comes back as it went in.
  for (auto source : {sim::ReservedMemory::Source::ZentTable, sim::ReservedMemory::Source::None}) {
    live().reservedMemory.source = source;
    sim::ZentiRegisters in = Registers(0x83);
    out = Smi(in);
    EXPECT_EQ(out.al(), 0xEF);
    in.SetAl(0xEF);
    EXPECT_EQ(out, in);
  }
}

}  // namespace
