/*
 * Encodes the version tables of a BIOS image as byte strings and places them in a buffer of fill
 * bytes. Each encode function turns plain fields into one table. RomImageBuilder::add records each
 * encoded part with its offset, which is either the one given or a running cursor. build() writes
 * every part over the fill in the order added, so where parts overlap the later one wins. The
 * cursor starts at 100h and, after each part, moves to the next 16-byte boundary past it, even
 * when that part was placed at an explicit offset.
 */
#include "image_builders/rom_image.h"

#include <stdexcept>

namespace image_builders {

namespace {

// Offsets inside the 64-byte table, each the '$' mark one byte before its data: the date's three
// BCD bytes are at 6..8, the time's at 10..12, the version text at 14..37 (24 bytes) and the model
// name at 39..63 (25 bytes), which ends exactly at kBvdtTableSize.
constexpr std::size_t kDateMarkAt = 5;
constexpr std::size_t kTimeMarkAt = 9;
constexpr std::size_t kVersionMarkAt = 13;
constexpr std::size_t kModelMarkAt = 38;

// The text is copied without a terminator, so the rest of the field keeps the table's zeros. A
// text of exactly field bytes fills the field and leaves no NUL in it. A longer text throws before
// anything is written.
void putText(Bytes &out, std::size_t at, const std::string &text, std::size_t field) {
  if (text.size() > field) throw std::invalid_argument("BVDT text \"" + text + "\" is longer than its field");
  putBytes(out, at, toBytes(text));
}

void putBcd3(Bytes &out, std::size_t at, int a, int b, int c) {
  // The array is built before anything is written, so a value outside 0..99 throws with the buffer
  // untouched.
  const std::uint8_t bcd[3] = {toBcd(a), toBcd(b), toBcd(c)};
  putBytes(out, at, bcd);
}

}  // namespace

// Tens go in the high nibble and units in the low nibble, e.g. 56 becomes 0x56.
std::uint8_t toBcd(int value) {
  if (value < 0 || value > 99) throw std::invalid_argument("BCD value out of range");
  return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

Bytes encodeBvdtTable(const BvdtFields &fields) {
  // The table starts as all zeros, so an absent field leaves both its mark byte and its data at
  // zero.
  Bytes out(kBvdtTableSize, 0);
  putBytes(out, 0, toBytes(kBvdtTag));
  if (fields.buildDate) {
    out[kDateMarkAt] = '$';
    // The year is stored as two digits from 2000, e.g. 2023 becomes 0x23. A year outside
    // 2000..2099 throws in toBcd.
    putBcd3(out, kDateMarkAt + 1, fields.buildDate->year - 2000, fields.buildDate->month, fields.buildDate->day);
  }
  if (fields.buildTime) {
    out[kTimeMarkAt] = '$';
    putBcd3(out, kTimeMarkAt + 1, fields.buildTime->hour, fields.buildTime->minute, fields.buildTime->second);
  }
  if (fields.version) {
    out[kVersionMarkAt] = '$';
    putText(out, kVersionMarkAt + 1, *fields.version, kBvdtVersionField);
  }
  if (fields.modelName) {
    out[kModelMarkAt] = '$';
    putText(out, kModelMarkAt + 1, *fields.modelName, kBvdtModelNameField);
  }
  return out;
}

// Items are joined with no escaping, so an empty item still adds its comma, e.g. {"", "A"} gives
// the tag then ",A". With no items the result is the tag alone, plus the NUL if terminated.
Bytes encodeTaggedList(std::string_view tag, const std::vector<std::string> &items, bool terminated) {
  Bytes out = toBytes(tag);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out.push_back(',');
    out.insert(out.end(), items[i].begin(), items[i].end());
  }
  if (terminated) out.push_back(0);
  return out;
}

Bytes encodeReleaseDate(const Date &date) {
  Bytes out = toBytes(kReleaseDateTag);
  // The date is written right after the tag as year, month and day in BCD, e.g. {2023, 6, 30}
  // gives the tag followed by 23h 06h 30h.
  putBcd3(out, out.size(), date.year - 2000, date.month, date.day);
  return out;
}

Bytes encodeRegionMap(const std::vector<RegionItem> &items, bool endMarker) {
  Bytes out = toBytes(kRegionMapTag);
  for (const RegionItem &item : items) {
    // Each entry is a type byte, start and size through appendU32, and an action byte: 1 + 4 + 4 +
    // 1 = 10 bytes, matching kRegionItemSize.
    out.push_back(item.type);
    appendU32(out, item.start);
    appendU32(out, item.size);
    out.push_back(item.action);
  }
  if (endMarker) out.push_back(kRegionMapEnd);
  return out;
}

RomImageBuilder::RomImageBuilder(std::size_t size, std::uint8_t fill) : size_(size), fill_(fill) {}

RomImageBuilder &RomImageBuilder::add(Bytes bytes, std::optional<std::size_t> at) {
  const std::size_t where = at.value_or(next_);
  // A size of 0 skips the fit check, and build() then grows the image to hold every part.
  if (size_ != 0 && where + bytes.size() > size_) throw std::invalid_argument("image part does not fit the image");
  // Example: a 7-byte part at 100h moves the cursor to 107h, rounded up to 110h. Because an
  // explicitly placed part also moves the cursor, the next unplaced part follows the part added
  // last, not the part that lies highest.
  next_ = alignUp(where + bytes.size(), 16);
  parts_.push_back({where, std::move(bytes)});
  return *this;
}

RomImageBuilder &RomImageBuilder::bvdt(const BvdtFields &fields, std::optional<std::size_t> at) {
  return add(encodeBvdtTable(fields), at);
}
RomImageBuilder &RomImageBuilder::modelList(const std::vector<std::string> &models, std::optional<std::size_t> at) {
  return add(encodeTaggedList(kModelListTag, models), at);
}
RomImageBuilder &RomImageBuilder::versionList(const std::vector<std::string> &versions, std::optional<std::size_t> at) {
  return add(encodeTaggedList(kVersionListTag, versions), at);
}
RomImageBuilder &RomImageBuilder::releaseDate(const Date &date, std::optional<std::size_t> at) {
  return add(encodeReleaseDate(date), at);
}
RomImageBuilder &RomImageBuilder::regionMap(const std::vector<RegionItem> &items, bool endMarker,
                                            std::optional<std::size_t> at) {
  return add(encodeRegionMap(items, endMarker), at);
}
RomImageBuilder &RomImageBuilder::raw(Bytes bytes, std::optional<std::size_t> at) { return add(std::move(bytes), at); }

Bytes RomImageBuilder::build() const {
  // With size 0 the length is the furthest part end, so an image with no parts comes out empty.
  std::size_t end = size_;
  if (end == 0)
    for (const Part &part : parts_) end = std::max(end, part.at + part.bytes.size());
  Bytes out(end, fill_);
  // Parts are written in the order they were added, so a later overlapping part overwrites an
  // earlier one.
  for (const Part &part : parts_) putBytes(out, part.at, part.bytes);
  return out;
}

Bytes romImageForModel(const std::string &model, const std::string &version) {
  return RomImageBuilder()
      .bvdt({.buildDate = Date{2023, 5, 19}, .buildTime = Time{12, 34, 56}, .version = version, .modelName = model})
      .build();
}

Bytes romImageWithEveryTable(const std::string &model, std::size_t size) {
  // The BVDT goes at offset 0, and the cursor then places each following table at the next 16-byte
  // boundary after the one before.
  return RomImageBuilder(size)
      .bvdt({.buildDate = Date{2023, 5, 19}, .buildTime = Time{1, 2, 3}, .version = "1.02", .modelName = model}, 0)
      .modelList({model, "TRV-99"})
      .versionList({"1.02", "9.99"})
      .releaseDate({2023, 6, 30})
      .regionMap({{0xFE, 0xFFF00000, 0x1000, 1}, {0x06, 0xFFE00000, 0x2000, 0}})
      .build();
}

}  // namespace image_builders
