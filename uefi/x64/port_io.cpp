// I/O port access with the in and out instructions (UEFI build only; the host
// build links the simulated I/O bus).
#include "uefi/io.h"

UINT8 IoRead8(UINTN Port) {
  UINT8 value;
  __asm__ __volatile__("inb %w1, %b0" : "=a"(value) : "Nd"(static_cast<UINT16>(Port)));
  return value;
}

UINT16 IoRead16(UINTN Port) {
  UINT16 value;
  __asm__ __volatile__("inw %w1, %w0" : "=a"(value) : "Nd"(static_cast<UINT16>(Port)));
  return value;
}

UINT32 IoRead32(UINTN Port) {
  UINT32 value;
  __asm__ __volatile__("inl %w1, %k0" : "=a"(value) : "Nd"(static_cast<UINT16>(Port)));
  return value;
}

UINT8 IoWrite8(UINTN Port, UINT8 Value) {
  __asm__ __volatile__("outb %b0, %w1" : : "a"(Value), "Nd"(static_cast<UINT16>(Port)));
  return Value;
}

UINT16 IoWrite16(UINTN Port, UINT16 Value) {
  __asm__ __volatile__("outw %w0, %w1" : : "a"(Value), "Nd"(static_cast<UINT16>(Port)));
  return Value;
}

UINT32 IoWrite32(UINTN Port, UINT32 Value) {
  __asm__ __volatile__("outl %k0, %w1" : : "a"(Value), "Nd"(static_cast<UINT16>(Port)));
  return Value;
}
