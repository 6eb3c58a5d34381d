/*
 * Tests simulated PCI configuration space through the root-bridge protocol, and the I/O port bus
 * through IoRead/IoWrite. Configuration reads of an absent device return all ones, and writes are
 * stored and can be read back at another width. An access status set on the model is returned by
 * later accesses. Ports with no handler read as all ones and drop writes, and each access is
 * logged while logging is on.
 */
#include "sim_fixture.h"
#include "uefi/io.h"
#include "uefi/protocols/pci_root_bridge_io.h"

namespace {

using PciTest = SimTest;
using IoBusTest = SimTest;

TEST_F(PciTest, ConfigurationSpaceThroughTheRootBridge) {
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *pci = nullptr;
  ASSERT_EQ(bs()->LocateProtocol(&gEfiPciRootBridgeIoProtocolGuid, nullptr, reinterpret_cast<VOID **>(&pci)),
            EFI_SUCCESS);
  platform.Pci().SetSubsystemVendorId(0x1A2B);
  UINT32 value = 0;
  // Offset 0x2C holds the subsystem vendor ID in its low 16 bits.
  ASSERT_EQ(pci->Pci.Read(pci, EfiPciWidthUint32, EFI_PCI_ADDRESS(0, 0, 0, 0x2C), 1, &value), EFI_SUCCESS);
  EXPECT_EQ(value & 0xFFFF, 0x1A2Bu);
  ASSERT_EQ(pci->Pci.Read(pci, EfiPciWidthUint32, EFI_PCI_ADDRESS(0, 0, 0, 0), 1, &value), EFI_SUCCESS);
  EXPECT_EQ(value & 0xFFFF, sim::kHostBridgeVendorId);
  ASSERT_EQ(pci->Pci.Read(pci, EfiPciWidthUint32, EFI_PCI_ADDRESS(0, 3, 0, 0), 1, &value), EFI_SUCCESS);
  EXPECT_EQ(value, 0xFFFFFFFFu);  // no device there

  UINT16 word = 0xBEEF;
  ASSERT_EQ(pci->Pci.Write(pci, EfiPciWidthUint16, EFI_PCI_ADDRESS(0, 0x1F, 3, 0x40), 1, &word), EFI_SUCCESS);
  UINT8 bytes[2] = {};
  // The 16-bit write reads back as two bytes in little-endian order: 0xEF, then 0xBE.
  ASSERT_EQ(pci->Pci.Read(pci, EfiPciWidthUint8, EFI_PCI_ADDRESS(0, 0x1F, 3, 0x40), 2, bytes), EFI_SUCCESS);
  EXPECT_EQ(bytes[0], 0xEF);
  EXPECT_EQ(bytes[1], 0xBE);
  EXPECT_EQ(platform.Pci().Read16(0, 0x1F, 3, 0x40), 0xBEEF);

  platform.Pci().SetAccessStatus(EFI_DEVICE_ERROR);
  EXPECT_EQ(pci->Pci.Read(pci, EfiPciWidthUint32, EFI_PCI_ADDRESS(0, 0, 0, 0x2C), 1, &value), EFI_DEVICE_ERROR);
  // Six protocol calls reach the model: three reads, the write, the two-byte read, and the failing
  // read. The direct Read16 call is not among them.
  EXPECT_EQ(platform.Pci().Accesses(), 6u);
}

TEST_F(IoBusTest, PortsAreServedByHandlersAndLogged) {
  uint8_t latch = 0;
  // One handler covers ports 0x70 and 0x71; only 0x71 stores and returns the latch.
  platform.Io().Register(0x70, 2, {[&](uint16_t port, uint8_t) -> uint32_t { return port == 0x71 ? latch : 0; },
                                   [&](uint16_t port, uint8_t, uint32_t value) {
                                     if (port == 0x71) latch = static_cast<uint8_t>(value);
                                   }});
  IoWrite8(0x71, 0x5A);
  EXPECT_EQ(IoRead8(0x71), 0x5A);
  EXPECT_EQ(IoRead8(0x80), 0xFF);  // nobody there: all ones
  EXPECT_EQ(IoRead16(0x80), 0xFFFF);
  EXPECT_EQ(IoRead32(0xCFC), 0xFFFFFFFFu);
  IoWrite32(0x1234, 7);  // dropped

  const auto &log = platform.Io().Log();
  // Six entries, in call order: the write to 0x71, its read, the 8- and 16-bit reads of 0x80, the
  // read of 0xCFC and the write to 0x1234. Entry 3 is the 16-bit read.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_TRUE(log[0].write);
  EXPECT_EQ(log[0].port, 0x71);
  EXPECT_EQ(log[0].value, 0x5Au);
  EXPECT_FALSE(log[1].write);
  EXPECT_EQ(log[1].value, 0x5Au);
  EXPECT_EQ(log[3].width, 2);
  EXPECT_EQ(log[5].port, 0x1234);

  // With logging off, accesses still run but add no entries.
  platform.Io().SetLogging(false);
  IoRead8(0x70);
  EXPECT_EQ(platform.Io().Log().size(), 6u);
}

}  // namespace
