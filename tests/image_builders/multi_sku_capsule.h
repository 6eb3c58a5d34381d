// Multi-SKU capsules: "$MULTISC", a reserved u32, the image count, one
// {offset from the header, size} entry per image, then the images.
//
//   MultiSkuCapsuleBuilder sku;
//   sku.image(romImageForModel("TRV-14", "1.02")).image(romImageForModel("TRV-15", "1.02"));
//   Bytes file = sku.build();
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "image_builders/bytes.h"

namespace image_builders {

inline constexpr std::string_view kMultiSkuTag = "$MULTISC";
inline constexpr std::size_t kMultiSkuHeaderSize = 16;
inline constexpr std::size_t kMultiSkuEntrySize = 8;

class MultiSkuCapsuleBuilder {
 public:
  // Bytes ahead of the header (the header is found anywhere).
  MultiSkuCapsuleBuilder &leadingBytes(std::size_t count, std::uint8_t fill = 0);
  MultiSkuCapsuleBuilder &image(Bytes image);
  // Fields written as given instead of the real ones (broken capsules).
  MultiSkuCapsuleBuilder &countField(std::uint32_t count);
  MultiSkuCapsuleBuilder &entryField(std::size_t index, std::uint32_t offset, std::uint32_t size);

  Bytes build() const;
  std::size_t headerOffset() const { return leading_; }
  // Where the n-th image lies in the file.
  std::size_t imageOffset(std::size_t index) const;

 private:
  std::vector<std::size_t> imageOffsetsFromHeader() const;

  std::size_t leading_ = 0;
  std::uint8_t leadingFill_ = 0;
  std::vector<Bytes> images_;
  std::optional<std::uint32_t> count_;
  struct EntryOverride {
    std::size_t index;
    std::uint32_t offset;
    std::uint32_t size;
  };
  std::vector<EntryOverride> overrides_;
};

}  // namespace image_builders
