// The six 32-bit registers of one soft SMI, as the register-level routine
// hands them over: EAX, EBX, ECX, EDX, ESI, EDI at offsets 0, 4, ... 20.
#pragma once

#include <cstdint>

namespace sim {

struct ZentiRegisters {
  uint32_t eax = 0;
  uint32_t ebx = 0;
  uint32_t ecx = 0;
  uint32_t edx = 0;
  uint32_t esi = 0;
  uint32_t edi = 0;

  uint8_t al() const { return static_cast<uint8_t>(eax); }
  uint8_t ah() const { return static_cast<uint8_t>(eax >> 8); }
  uint8_t cl() const { return static_cast<uint8_t>(ecx); }
  uint8_t ch() const { return static_cast<uint8_t>(ecx >> 8); }
  uint16_t cx() const { return static_cast<uint16_t>(ecx); }
  uint16_t dx() const { return static_cast<uint16_t>(edx); }

  void SetAl(uint8_t v) { eax = (eax & ~0xFFu) | v; }
  void SetAh(uint8_t v) { eax = (eax & ~0xFF00u) | (uint32_t{v} << 8); }
  void SetCl(uint8_t v) { ecx = (ecx & ~0xFFu) | v; }
  void SetCx(uint16_t v) { ecx = (ecx & ~0xFFFFu) | v; }

  bool operator==(const ZentiRegisters &) const = default;
};
static_assert(sizeof(ZentiRegisters) == 24);

// The caller signature as the firmware compares it: four ASCII characters,
// the first in the low byte (BL).
constexpr uint32_t CallerSignature(char a, char b, char c, char d) {
  return uint32_t{static_cast<uint8_t>(a)} | uint32_t{static_cast<uint8_t>(b)} << 8 |
         uint32_t{static_cast<uint8_t>(c)} << 16 | uint32_t{static_cast<uint8_t>(d)} << 24;
}
inline constexpr uint32_t kDefaultCallerSignature = CallerSignature('T', 'R', 'V', 'K');

}  // namespace sim
