// Status texts, the code tables, PCI and I/O-port reads.
#include "channel_fixture.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/hook_points.h"
#include "firmware/transport/io_port_read.h"
#include "firmware/transport/pci_config.h"
#include "firmware/transport/zenti_status.h"

namespace {

// A status with a text adds that text as a third line: 0x25 adds "Write BIOS failed.", while 0x30
// has none, so only the two header lines appear.
TEST_F(ChannelTest, ErrorMessageWithAndWithoutStatusText) {
  ShowZentiErrorMessage(0x15, 0x25);
  EXPECT_EQ(Console(), "\r\nError: ZENTI 15h failed.\r\nInternal Error Code 0x25.\r\nWrite BIOS failed.\r\n");
  ClearConsole();
  ShowZentiErrorMessage(0x15, 0x30);
  EXPECT_EQ(Console(), "\r\nError: ZENTI 15h failed.\r\nInternal Error Code 0x30.\r\n");
}

// The text for 0x01 names the caller signature, and the signature must match the simulator's
// default for calls to be accepted there.
TEST_F(ChannelTest, AccessProhibitedTextNamesTheCallerSignature) {
  ShowZentiErrorMessage(0x10, 0x01);
  EXPECT_TRUE(ConsoleHas("Access prohibited. (Need provide secure mechanism to work for it, EBX='TRVK')\r\n"));
  EXPECT_EQ(kZentiCallerSignature, sim::kDefaultCallerSignature);
}

// The table is walked up to the entry whose status is 0xFF. The 21 rows before it must each end in
// CR LF, and status 0x00 has no text, so the lookup returns null.
TEST(StatusTexts, EveryRowEndsInCrLfAndTheTableEndsWithFFh) {
  size_t rows = 0;
  for (; ZentiStatusText[rows].Status != 0xFF; ++rows) {
    std::u16string text(ZentiStatusText[rows].Text);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
  }
  EXPECT_EQ(rows, 21u);
  EXPECT_EQ(GetZentiStatusText(0x00), nullptr);
  EXPECT_EQ(std::u16string(GetZentiStatusText(0xEF)), u"Function not supported.\r\n");
}

// A code missing from a group, or a group missing from the table, yields an empty string rather
// than null, and a null table still returns a non-null pointer.
TEST(CodeTables, NamesAndTheEmptyTextForMissingCodes) {
  EXPECT_EQ(std::u16string(GetCodeDescription(HookPointNames, HOOK_POINT_NAME_GROUP, 0x0A)), u"After Write ROM");
  EXPECT_EQ(std::u16string(GetCodeDescription(HookPointNames, HOOK_POINT_NAME_GROUP, 0x0C)), u"");
  EXPECT_EQ(std::u16string(GetCodeDescription(FlashCompleteNames, FLASH_COMPLETE_STATUS_GROUP, 2)), u"Flash Partial");
  EXPECT_EQ(std::u16string(GetCodeDescription(FlashCompleteNames, FLASH_COMPLETE_ACTION_GROUP, 2)), u"Reboot");
  EXPECT_EQ(std::u16string(GetCodeDescription(FlashCompleteNames, 3, 0)), u"");
  EXPECT_NE(GetCodeDescription(nullptr, 1, 1), nullptr);
}

TEST_F(ChannelTest, PciReadOfTheHostBridge) {
  platform.Pci().SetSubsystemVendorId(0x7A62);
  UINT32 value = 0;
  // Bus 0, device 0, function 0, offset 0x2C: the low 16 bits hold the subsystem vendor ID set
  // above.
  ASSERT_TRUE(ReadPciValue(0, 0, 0, 0x2C, &value));
  EXPECT_EQ(value & 0xFFFF, 0x7A62u);
  // A null output pointer is refused, and so is a failed PCI access, which also logs.
  EXPECT_FALSE(ReadPciValue(0, 0, 0, 0x2C, nullptr));
  platform.Pci().SetAccessStatus(EFI_DEVICE_ERROR);
  EXPECT_FALSE(ReadPciValue(0, 0, 0, 0x2C, &value));
  EXPECT_TRUE(ConsoleHas("<=== ReadPciValue (Pci Read Error)"));
}

struct IoCase {
  const char *name;
  uint8_t width;
  bool read;
  uint32_t expected;
};

class IoRead : public ChannelTest, public ::testing::WithParamInterface<IoCase> {};

TEST_P(IoRead, ReadsThePortOnceWithTheAskedWidth) {
  const IoCase &c = GetParam();
  // The port answers each width with its own value, so the returned value shows which width the
  // read used.
  platform.Io().Register(0x80, 4, {[](uint16_t, uint8_t width) -> uint32_t {
                                     return width == 1 ? 0xA1 : width == 2 ? 0xB2B1 : 0xC4C3C2C1;
                                   },
                                   nullptr});
  platform.Io().ClearLog();
  UINT32 value = 0;
  EXPECT_EQ(ReadIoValue(0x80, c.width, &value), c.read);
  // Unsupported widths are refused before the port is touched, so the I/O log stays empty.
  ASSERT_EQ(platform.Io().Log().size(), c.read ? 1u : 0u);
  if (!c.read) {
    EXPECT_TRUE(ConsoleHas("<=== ReadIoValue (Input data size not support)"));
    return;
  }
  EXPECT_EQ(platform.Io().Log()[0].width, c.width);
  EXPECT_EQ(value, c.expected);
}

// Widths 3 and 0 are the unsupported ones.
INSTANTIATE_TEST_SUITE_P(Table, IoRead,
                         ::testing::Values(IoCase{"Byte", 1, true, 0xA1}, IoCase{"Word", 2, true, 0xB2B1},
                                           IoCase{"Dword", 4, true, 0xC4C3C2C1}, IoCase{"Three", 3, false, 0},
                                           IoCase{"Zero", 0, false, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
