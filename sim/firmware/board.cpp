/*
 * Sets a board's default state and encodes its parts. This covers the whole-ROM region map, the
 * flash descriptor layout, the BIOS switch byte, the anti-theft CL byte and a text dump of
 * settings tables.
 */
#include "sim/firmware/board.h"

#include <algorithm>
#include <ostream>

namespace sim {

Board::Board() {
  flash.wholeRomMap = DefaultWholeRomMap(flash.size);
  // SetupMode starts as the single byte 0.
  variables.Set(kEfiGlobalVariableGuid, u"SetupMode", {0});
}

void Identity::SetSwitches(const BiosSwitches &s) {
  // Three options are inverted, with a set bit meaning off: with model-name check, file checksum,
  // both displays and compare-before-write on and everything else off, the byte is 09h.
  uint8_t value = 0;
  if (s.checkModelName) value |= 0x01;
  if (s.checkModelVersion) value |= 0x02;
  if (s.allowSameVersionUpdate) value |= 0x04;
  if (s.verifyFileChecksum) value |= 0x08;
  if (!s.displayModelName) value |= 0x10;
  if (!s.displayModelVersion) value |= 0x20;
  if (!s.compareBeforeWrite) value |= 0x40;
  if (s.allowAlpCommand) value |= 0x80;
  biosSwitch = value;
  // Bit 0 of extendSwitch mirrors allowAlpCommand; its other bits are kept.
  extendSwitch = s.allowAlpCommand ? (extendSwitch | 1u) : (extendSwitch & ~1u);
}

uint8_t AntiTheft::EncodeCl() const {
  uint8_t cl = 0;
  if (present) cl |= 0x80;
  if (enrolled) cl |= 0x01;
  // Inverted: 02h is set when not stolen, so present, enrolled and not stolen give 83h.
  if (!stolen) cl |= 0x02;
  if (timerEnough) cl |= 0x04;
  if (flashAllowed) cl |= 0x40;
  return cl;
}

std::vector<RomRegion> DefaultWholeRomMap(uint32_t romSize) {
  // The ROM ends at the 4 GB line: 8 MB gives base FF800000h.
  const uint32_t base = static_cast<uint32_t>(0x100000000ull - romSize);
  if (romSize <= 0x200000) return {{0x03, base, romSize}};
  // NV storage and its fault-tolerant-write areas at the bottom, boot code at the top.
  const uint32_t dxeSize = romSize - 0x80000 - 0x80000 - 0x100000;
  return {
      {0x06, base, 0x40000},                       // NV Storage
      {0x07, base + 0x40000, 0x20000},             // FTW Backup
      {0x08, base + 0x60000, 0x20000},             // FTW State
      {0x03, base + 0x80000, dxeSize},             // DXE
      {0x01, base + 0x80000 + dxeSize, 0x80000},   // CPU Microcode
      {0x00, base + romSize - 0x100000, 0x100000}, // PEI
  };
}

std::vector<DescriptorRegion> DescriptorLayout(uint32_t romSize) {
  constexpr uint32_t kDescriptorSize = 0x1000;
  // Exactly 2 MB already takes the full layout, unlike DefaultWholeRomMap, whose single-region
  // case includes 2 MB.
  if (romSize < 0x200000) return {{0x00, 0, kDescriptorSize}, {0x01, kDescriptorSize, romSize - kDescriptorSize}};
  // An 8 MB ROM puts a 4 MB BIOS at 400000h and ME at 10000h with size 3F0000h.
  const uint32_t biosSize = romSize / 2;
  return {
      {0x00, 0, kDescriptorSize},                          // Descriptor
      {0x03, 0x1000, 0x2000},                              // GbE
      {0x04, 0x3000, 0xD000},                              // Platform Data
      {0x02, 0x10000, romSize - biosSize - 0x10000},       // ME
      {0x01, romSize - biosSize, biosSize},                // BIOS
  };
}

void PrintTo(const SettingsTables &tables, std::ostream *out) {
  // Rows run to the longest table, and missing cells print "-".
  const size_t rows = std::max({tables.sections.size(), tables.keys.size(), tables.values.size()});
  auto at = [](const std::vector<std::string> &table, size_t i) { return i < table.size() ? table[i] : "-"; };
  *out << "{";
  for (size_t i = 0; i < rows; ++i)
    *out << " [" << at(tables.sections, i) << "] " << at(tables.keys, i) << "=" << at(tables.values, i) << ";";
  *out << (tables.closed ? " closed }" : " not closed }");
}

}  // namespace sim
