/*
 * Reads one 32-bit PCI configuration value. It builds the root-bridge address from bus, device,
 * function and register, locates a PCI Root Bridge I/O protocol instance and reads through it. A
 * NULL output, a missing protocol or a read error fails it.
 */
#include "firmware/transport/pci_config.h"

#include "base/log.h"
#include "uefi/globals.h"
#include "uefi/protocols/pci_root_bridge_io.h"

BOOLEAN ReadPciValue(UINT8 Bus, UINT8 Device, UINT8 Function, UINT8 Register, UINT32 *Value) {
  TraceEnter("ReadPciValue");
  if (Value == NULL) {
    TraceExit("ReadPciValue", u"Buffer for output is NULL");
    return FALSE;
  }
  const UINT64 Address = EFI_PCI_ADDRESS(Bus, Device, Function, Register);
  LogMessage(LogLevelDetail, u" Bus(0x%02X) Device(0x%02X) Function(0x%02X) Offset(0x%02X)\r\n", Bus, Device,
             Function, Register);
  LogMessage(LogLevelDetail, u" Address = 0x%X\r\n", static_cast<UINT32>(Address));
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *RootBridge = NULL;
  // The read goes through whichever instance LocateProtocol hands back; a NULL instance despite
  // success counts as not found.
  if (EFI_ERROR(gBS->LocateProtocol(&gEfiPciRootBridgeIoProtocolGuid, NULL, reinterpret_cast<VOID **>(&RootBridge))) ||
      RootBridge == NULL) {
    TraceExit("ReadPciValue", u"Locate RootBridgeIoProtocol Error");
    return FALSE;
  }
  // Width Uint32 with a count of 1 reads exactly four bytes into *Value.
  if (EFI_ERROR(RootBridge->Pci.Read(RootBridge, EfiPciWidthUint32, Address, 1, Value))) {
    TraceExit("ReadPciValue", u"Pci Read Error");
    return FALSE;
  }
  TraceExit("ReadPciValue");
  return TRUE;
}
