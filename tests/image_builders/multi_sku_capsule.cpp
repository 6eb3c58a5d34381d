/*
 * Builds multi-SKU capsules from settings recorded by chained setters. build places the header
 * after any leading bytes, writes one entry per image, then copies each image to a 16-byte-aligned
 * offset measured from the header. Overrides are written over the real entries afterwards, so
 * broken fields replace correct ones. imageOffset uses the same layout computation, so tests find
 * images where build put them; entryField needs its image added first.
 */
#include "image_builders/multi_sku_capsule.h"

#include <stdexcept>

namespace image_builders {

MultiSkuCapsuleBuilder &MultiSkuCapsuleBuilder::leadingBytes(std::size_t count, std::uint8_t fill) {
  leading_ = count;
  leadingFill_ = fill;
  return *this;
}

MultiSkuCapsuleBuilder &MultiSkuCapsuleBuilder::image(Bytes image) {
  images_.push_back(std::move(image));
  return *this;
}

MultiSkuCapsuleBuilder &MultiSkuCapsuleBuilder::countField(std::uint32_t count) {
  count_ = count;
  return *this;
}

MultiSkuCapsuleBuilder &MultiSkuCapsuleBuilder::entryField(std::size_t index, std::uint32_t offset,
                                                           std::uint32_t size) {
  // Only images already added can be overridden.
  if (index >= images_.size()) throw std::invalid_argument("entryField: no such image");
  overrides_.push_back({index, offset, size});
  return *this;
}

std::vector<std::size_t> MultiSkuCapsuleBuilder::imageOffsetsFromHeader() const {
  std::vector<std::size_t> offsets;
  // The first image follows the header and entries, aligned: two images give 16 + 16 = 32, three
  // give 16 + 24 = 40, rounded to 48.
  std::size_t at = alignUp(kMultiSkuHeaderSize + images_.size() * kMultiSkuEntrySize, 16);
  for (const Bytes &image : images_) {
    offsets.push_back(at);
    // Each further image starts at the next 16-byte boundary after the end of the one before it.
    at = alignUp(at + image.size(), 16);
  }
  return offsets;
}

std::size_t MultiSkuCapsuleBuilder::imageOffset(std::size_t index) const {
  return leading_ + imageOffsetsFromHeader().at(index);
}

Bytes MultiSkuCapsuleBuilder::build() const {
  Bytes out(leading_, leadingFill_);
  const std::size_t header = out.size();
  putBytes(out, header, toBytes(kMultiSkuTag));
  putU32(out, header + 8, 0);
  // A countField value replaces the real image count in the header only; the entries and images
  // are still written for every image.
  putU32(out, header + 12, count_.value_or(static_cast<std::uint32_t>(images_.size())));
  const std::vector<std::size_t> offsets = imageOffsetsFromHeader();
  for (std::size_t i = 0; i < images_.size(); ++i) {
    const std::size_t entry = header + kMultiSkuHeaderSize + i * kMultiSkuEntrySize;
    putU32(out, entry, static_cast<std::uint32_t>(offsets[i]));
    putU32(out, entry + 4, static_cast<std::uint32_t>(images_[i].size()));
  }
  // Overrides are written after the real entries, so they win, and for a repeated index the last
  // one given wins.
  for (const EntryOverride &o : overrides_) {
    const std::size_t entry = header + kMultiSkuHeaderSize + o.index * kMultiSkuEntrySize;
    putU32(out, entry, o.offset);
    putU32(out, entry + 4, o.size);
  }
  // putBytes grows the file and zero-fills the alignment gaps; the file ends at the last image's
  // end, which is not padded.
  for (std::size_t i = 0; i < images_.size(); ++i) putBytes(out, header + offsets[i], images_[i]);
  return out;
}

}  // namespace image_builders
