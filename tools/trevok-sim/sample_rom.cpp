/*
 * Builds the sample images trevok-sim gives a simulated board. BuildSampleRom starts from an
 * all-FFh buffer of the ROM's size and fills part of each region that is not storage with
 * pseudo-random code bytes. It then places the BVDT table from BuildBvdt at the offset
 * SampleBvdtOffset picks. BvdtTextProblem checks each text before PutText writes it, so a bad
 * version or model stops the build with std::invalid_argument carrying that message.
 * BuildSampleCapsule wraps a finished BIOS image and an INI text into a capsule of 16-byte-aligned
 * slots.
 */
#include "sample_rom.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "image_slots/slot_table.h"
#include "sim/uefi/utf.h"

namespace simtool {

namespace {

// Region type whose first occurrence in the whole ROM map receives the BVDT table.
constexpr uint8_t kOemData = 0x0A;
// Regions that hold data the firmware keeps (NV storage, its fault-tolerant
// write areas): erased in the sample.
constexpr uint8_t kStorageTypes[] = {0x06, 0x07, 0x08};
// Code fills this share of its region; the rest is free space.
constexpr uint32_t kCodePercent = 60;

// Packs a decimal value of 0 to 99 into BCD, e.g. 24 becomes 0x24 (2 << 4 | 4).
uint8_t Bcd(uint8_t value) { return static_cast<uint8_t>((value / 10) << 4 | (value % 10)); }

bool IsPrintableAscii(char c) { return c >= 0x20 && c <= 0x7E; }

// The text quoted for a message: bytes that are not printable as \xNN; past
// the field's width, cut with "..." after the quote, so that what is quoted is
// what fits.
std::string Shown(const std::string &text, size_t width) {
  // Example: text "ab\x01cd" with width 3 gives "ab\x01"... because only the first three bytes are
  // quoted and the text runs past the width.
  std::string shown = "\"";
  for (size_t i = 0; i < text.size() && i < width; ++i) {
    if (IsPrintableAscii(text[i])) {
      shown += text[i];
    } else {
      // Four characters for \xNN plus the terminating NUL.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i]));
      shown += escaped;
    }
  }
  return shown + (text.size() > width ? "\"..." : "\"");
}

void PutText(std::vector<uint8_t> &out, const std::string &text, const BvdtField &field) {
  // The check runs first, so field.width - text.size() below cannot wrap around.
  if (const std::optional<std::string> problem = BvdtTextProblem(field, text)) throw std::invalid_argument(*problem);
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), field.width - text.size(), 0);
}

// Code-like bytes that differ from block to block (xorshift).
void FillCode(std::vector<uint8_t> &rom, uint32_t offset, uint32_t length, uint32_t seed) {
  // Setting bit 0 keeps the state nonzero, since xorshift started at zero stays at zero.
  uint32_t state = seed | 1;
  for (uint32_t i = 0; i < length; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Only the low byte of each step is stored.
    rom[offset + i] = static_cast<uint8_t>(state);
  }
}

}  // namespace

std::optional<std::string> BvdtTextProblem(const BvdtField &field, const std::string &text) {
  const std::string theField = "the image's " + std::string(field.name) + " field";
  // Printability is checked before length, so a text that is both too long and not printable
  // reports only its first bad byte, with that byte's 1-based position.
  const auto odd = std::find_if(text.begin(), text.end(), [](char c) { return !IsPrintableAscii(c); });
  if (odd != text.end()) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "%02Xh", static_cast<unsigned char>(*odd));
    return Shown(text, field.width) + " is not printable ASCII (byte " + std::to_string(odd - text.begin() + 1) +
           " is " + byte + "); " + theField + " holds printable ASCII only";
  }
  if (text.size() > field.width)
    return Shown(text, field.width) + " is " + std::to_string(text.size()) + " characters; " + theField +
           " holds at most " + std::to_string(field.width) + " characters";
  return std::nullopt;
}

std::vector<uint8_t> BuildBvdt(const std::string &version, const std::string &model, const SampleRomOptions &date) {
  // Layout: 5 signature bytes, then '$' with 3 BCD date bytes, '$' with 3 BCD time bytes, '$' with
  // 24 version bytes, and '$' with 25 model bytes, 64 bytes in all.
  std::vector<uint8_t> table = {'$', 'B', 'V', 'D', 'T'};
  table.insert(table.end(), {'$', Bcd(date.year), Bcd(date.month), Bcd(date.day)});
  table.insert(table.end(), {'$', Bcd(date.hour), Bcd(date.minute), Bcd(date.second)});
  table.push_back('$');
  PutText(table, version, kBvdtVersion);
  table.push_back('$');
  PutText(table, model, kBvdtModel);
  return table;
}

uint32_t SampleBvdtOffset(const sim::Board &board) {
  const uint32_t base = board.flash.Base();
  const std::vector<sim::RomRegion> &map = board.flash.wholeRomMap;
  auto oem = std::find_if(map.begin(), map.end(), [](const sim::RomRegion &r) { return r.type == kOemData; });
  if (oem != map.end()) return oem->start - base;
  // Without an OEM region, top becomes the highest offset of any region at or above base. With
  // regions at base and base+1000h, the table goes at 1100h.
  uint32_t top = 0;
  for (const sim::RomRegion &region : map)
    if (region.start >= base && region.start - base >= top) top = region.start - base;
  return top + 0x100;
}

std::vector<uint8_t> BuildSampleRom(const sim::Board &board, const SampleRomOptions &options) {
  const uint32_t size = board.flash.size;
  const uint32_t base = board.flash.Base();
  std::vector<uint8_t> rom(size, 0xFF);
  for (const sim::RomRegion &region : board.flash.wholeRomMap) {
    // Regions below the ROM's base or past its end are skipped, and the rest are clipped to the
    // ROM.
    if (region.start < base) continue;
    const uint64_t offset = region.start - base;
    if (offset >= size) continue;
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(region.size, size - offset));
    if (std::find(std::begin(kStorageTypes), std::end(kStorageTypes), region.type) != std::end(kStorageTypes))
      continue;
    // Only 60% of each region gets code, e.g. a 10000h-byte region gets 9999h bytes. The seed
    // start ^ type makes each region's bytes differ.
    FillCode(rom, static_cast<uint32_t>(offset), static_cast<uint32_t>(uint64_t{length} * kCodePercent / 100),
             region.start ^ region.type);
  }
  const std::string model = options.model.empty() ? sim::Utf8(board.identity.modelName) : options.model;
  // The board's own name is checked here so its error carries this prefix, before BuildBvdt checks
  // it again.
  if (options.model.empty())  // its own message: the user gave no text
    if (const std::optional<std::string> problem = BvdtTextProblem(kBvdtModel, model))
      throw std::invalid_argument("the board's model name: " + *problem);
  const std::vector<uint8_t> bvdt = BuildBvdt(options.version, model, options);
  const uint32_t at = SampleBvdtOffset(board);
  // The sum is taken in 64 bits so a large offset cannot wrap past the size check.
  if (uint64_t{at} + bvdt.size() > size) throw std::invalid_argument("the ROM has no room for the BVDT table");
  std::copy(bvdt.begin(), bvdt.end(), rom.begin() + at);
  return rom;
}

std::vector<uint8_t> BuildSampleCapsule(const std::vector<uint8_t> &bios, const std::string &ini) {
  // "$QTW" and the capsule GUID DDA13833-C342-4EAE-B5C9-C2D7D613DBB8 in its byte order.
  std::vector<uint8_t> capsule = {'$',  'Q',  'T',  'W',  0x33, 0x38, 0xA1, 0xDD, 0x42, 0xC3,
                                  0xAE, 0x4E, 0xB5, 0xC9, 0xC2, 0xD7, 0xD6, 0x13, 0xDB, 0xB8};
  const std::string_view marker = "K#EFI#DRV_1.2d";
  capsule.insert(capsule.end(), marker.begin(), marker.end());
  auto slot = [&capsule](image_slots::SlotId id, const uint8_t *data, size_t size) {
    // Pads with zeros to the next 16-byte boundary, e.g. the 34-byte header and marker grow to 48.
    capsule.resize((capsule.size() + 15) / 16 * 16, 0);
    const std::string_view signature = image_slots::slotInfo(id).signature;
    capsule.insert(capsule.end(), signature.begin(), signature.end());
    // Both values are little-endian, and the first is 8 more than the data size. A 100h-byte INI
    // gives 08 01 00 00 then 00 01 00 00.
    for (const uint32_t value : {static_cast<uint32_t>(8 + size), static_cast<uint32_t>(size)})  // length, data size
      for (int i = 0; i < 4; ++i) capsule.push_back(static_cast<uint8_t>(value >> (8 * i)));
    capsule.insert(capsule.end(), data, data + size);
  };
  // The INI slot is written before the BIOS slot.
  slot(image_slots::SlotId::Ini, reinterpret_cast<const uint8_t *>(ini.data()), ini.size());
  slot(image_slots::SlotId::Bios, bios.data(), bios.size());
  return capsule;
}

}  // namespace simtool
