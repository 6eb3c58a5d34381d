// EFI CPU Architecture protocol (the driver reads the timer value and period).
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID gEfiCpuArchProtocolGuid = {
    0x26BACCB1, 0x6F42, 0x11D4, {0xBC, 0xE7, 0x00, 0x80, 0xC7, 0x3C, 0x88, 0x81}};

// Declared ahead so the member function pointers can take the protocol itself as This.
struct EFI_CPU_ARCH_PROTOCOL;

// Both enums are fixed to 32 bits so their size in a call does not depend on the compiler.
enum EFI_CPU_FLUSH_TYPE : UINT32 { EfiCpuFlushTypeWriteBackInvalidate, EfiCpuFlushTypeWriteBack, EfiCpuFlushTypeInvalidate };
enum EFI_CPU_INIT_TYPE : UINT32 { EfiCpuInit };

struct EFI_CPU_ARCH_PROTOCOL {
  EFI_STATUS(EFIAPI *FlushDataCache)(EFI_CPU_ARCH_PROTOCOL *This, EFI_PHYSICAL_ADDRESS Start, UINT64 Length,
                                      EFI_CPU_FLUSH_TYPE FlushType);
  EFI_STATUS(EFIAPI *EnableInterrupt)(EFI_CPU_ARCH_PROTOCOL *This);
  EFI_STATUS(EFIAPI *DisableInterrupt)(EFI_CPU_ARCH_PROTOCOL *This);
  EFI_STATUS(EFIAPI *GetInterruptState)(EFI_CPU_ARCH_PROTOCOL *This, BOOLEAN *State);
  EFI_STATUS(EFIAPI *Init)(EFI_CPU_ARCH_PROTOCOL *This, EFI_CPU_INIT_TYPE InitType);
  // Unused members are kept as plain pointers only to hold their place. With six 8-byte pointers
  // before it, GetTimerValue lands at 48, as the assert checks.
  VOID *RegisterInterruptHandler;
  EFI_STATUS(EFIAPI *GetTimerValue)(EFI_CPU_ARCH_PROTOCOL *This, UINT32 TimerIndex, UINT64 *TimerValue,
                                     UINT64 *TimerPeriod);
  VOID *SetMemoryAttributes;
  UINT32 NumberOfTimers;
  UINT32 DmaBufferAlignment;
};
static_assert(offsetof(EFI_CPU_ARCH_PROTOCOL, GetTimerValue) == 48);
