// EFI PCI Root Bridge I/O protocol (only configuration-space access is used).
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID gEfiPciRootBridgeIoProtocolGuid = {
    0x2F707EBB, 0x4A1A, 0x11D4, {0x9A, 0x38, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};

// The widths are 1, 2, 4 and 8 bytes, in this order.
enum EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH : UINT32 {
  EfiPciWidthUint8,
  EfiPciWidthUint16,
  EfiPciWidthUint32,
  EfiPciWidthUint64,
};

struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL;

// One type serves both Read and Write: Count items of the given width, starting at Address, from
// or into Buffer.
typedef EFI_STATUS(EFIAPI *EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_IO_MEM)(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This,
                                                                    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                                                                    UINT64 Address, UINTN Count, VOID *Buffer);

struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS {
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_IO_MEM Read;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_IO_MEM Write;
};

// Only Pci is called. The other pointers hold places so the offsets match: three 8-byte members
// (24 bytes) plus Mem and Io at 16 bytes each put Pci at 56.
struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL {
  EFI_HANDLE ParentHandle;
  VOID *PollMem;
  VOID *PollIo;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS Mem;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS Io;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS Pci;
  VOID *CopyMem;
  VOID *Map;
  VOID *Unmap;
  VOID *AllocateBuffer;
  VOID *FreeBuffer;
  VOID *Flush;
  VOID *GetAttributes;
  VOID *SetAttributes;
  VOID *Configuration;
  UINT32 SegmentNumber;
};
static_assert(offsetof(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL, Pci) == 56);

// Configuration address of the Pci.Read/Write members.
#define EFI_PCI_ADDRESS(bus, dev, func, reg) \
  (((UINT64)(bus) << 24) | ((UINT64)(dev) << 16) | ((UINT64)(func) << 8) | (UINT64)(reg))
