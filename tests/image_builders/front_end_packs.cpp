/*
 * A front-end file is built by appending records after the program bytes in a fixed order: the ROM
 * pack holding the first image and two text fields, the optional $EXT_PACK list, numbered records
 * for the further images, the rotated ini record, then the resource records. Most records begin
 * with a 9-character signature. findTag returns a signature's first offset so that tests can
 * damage a record.
 */
#include "image_builders/front_end_packs.h"

#include <algorithm>
#include <cstdio>

namespace image_builders {
namespace {

// 322 = 17-byte header + 49-byte argument field + 256-byte options field, the offset at which the
// first image's data starts.
constexpr std::size_t kRomPackSize = 322;
// 17 = a 9-character signature + two u32.
constexpr std::size_t kHeaderSize = 17;  // signature, data offset, data size

void appendText(Bytes &out, std::string_view text, std::size_t field) {
  Bytes bytes(field, 0);
  // At most field - 1 characters are copied, so the last byte of the field stays NUL.
  std::copy_n(text.begin(), std::min(text.size(), field - 1), bytes.begin());
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void appendName(Bytes &out, const std::string &name) {
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
}

void appendU16(Bytes &out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A 17-byte header whose data follows its name (or the header itself).
void appendImageRecord(Bytes &out, std::string_view signature, const PackedImage *image, const Bytes &data,
                       bool withName) {
  // The data offset counts the name and its NUL: a 5-character name gives 17 + 6 = 23.
  const std::size_t nameBytes = withName ? image->name.size() + 1 : 0;
  Bytes tag = toBytes(signature);
  out.insert(out.end(), tag.begin(), tag.end());
  appendU32(out, static_cast<std::uint32_t>(kHeaderSize + nameBytes));
  appendU32(out, static_cast<std::uint32_t>(data.size()));
  if (withName) appendName(out, image->name);
  out.insert(out.end(), data.begin(), data.end());
}

}  // namespace

Bytes FrontEndPackage::build() const {
  Bytes out = program;
  if (!images.empty()) {
    const Bytes &first = images[0].data;
    Bytes tag = toBytes("$ROM_PACK");
    out.insert(out.end(), tag.begin(), tag.end());
    appendU32(out, static_cast<std::uint32_t>(kRomPackSize));
    appendU32(out, static_cast<std::uint32_t>(first.size()));
    appendText(out, defaultArguments, kDefaultArgumentsField);
    appendText(out, allowedOptions, kAllowedOptionsField);
    out.insert(out.end(), first.begin(), first.end());
    // The list appears when the flag is set or when there is more than one image, and it carries
    // the count byte and only the first image's name.
    if (extPack || images.size() > 1) {
      Bytes ext = toBytes("$EXT_PACK");
      out.insert(out.end(), ext.begin(), ext.end());
      appendU32(out, 0);
      out.push_back(static_cast<std::uint8_t>(images.size()));
      appendName(out, images[0].name);
    }
    for (std::size_t i = 1; i < images.size(); ++i) {
      char signature[10];
      // The buffer of 10 holds the 9 signature characters and a NUL; two digits cover i up to 99.
      snprintf(signature, sizeof(signature), "$ROM_P%02zu_", i);
      appendImageRecord(out, signature, &images[i], images[i].data, true);
    }
  }
  if (ini) {
    Bytes rotated = toBytes(*ini);
    // Each byte is rotated left by one bit, e.g. 81h becomes 03h.
    for (std::uint8_t &b : rotated) b = static_cast<std::uint8_t>((b << 1) | (b >> 7));
    // No image is passed and withName is false, so no name is read and the data follows the header
    // directly.
    appendImageRecord(out, "$INI_PACK", nullptr, rotated, false);
  }
  for (const PackedResource &resource : resources) {
    Bytes tag = toBytes("$EXT_RESRC");
    out.insert(out.end(), tag.begin(), tag.end());
    // A resource record has no header-size field: the signature, a u16 check code, a u32 size, a
    // 48-byte name field, then the data.
    appendU16(out, resource.checkCode);
    appendU32(out, static_cast<std::uint32_t>(resource.data.size()));
    appendText(out, resource.name, 48);
    out.insert(out.end(), resource.data.begin(), resource.data.end());
  }
  return out;
}

std::size_t findTag(const Bytes &file, std::string_view tag) {
  auto it = std::search(file.begin(), file.end(), tag.begin(), tag.end());
  // npos is returned when the tag does not occur.
  return it == file.end() ? std::string_view::npos : static_cast<std::size_t>(it - file.begin());
}

}  // namespace image_builders
