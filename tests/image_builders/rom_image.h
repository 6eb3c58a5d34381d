// BIOS images with their version data: the BVDT table ("$BVDT": build date
// and time, version, model name), the model and version lists ("$PRODEX",
// "$VEREX"), the release date ("$RDATE") and the region map ("$ZENTI").
//
//   Bytes rom = RomImageBuilder(0x100000)
//                   .bvdt({.buildDate = Date{2023, 5, 19}, .version = "1.02", .modelName = "TRV-14"})
//                   .modelList({"TRV-14", "TRV-15"})
//                   .regionMap({{0xFE, 0xFFF00000, 0x10000, 0}})
//                   .build();
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image_builders/bytes.h"

namespace image_builders {

inline constexpr std::string_view kBvdtTag = "$BVDT";
inline constexpr std::string_view kModelListTag = "$PRODEX";
inline constexpr std::string_view kVersionListTag = "$VEREX";
inline constexpr std::string_view kReleaseDateTag = "$RDATE";
inline constexpr std::string_view kRegionMapTag = "$ZENTI";

inline constexpr std::size_t kBvdtTableSize = 64;
inline constexpr std::size_t kBvdtVersionField = 24;
inline constexpr std::size_t kBvdtModelNameField = 25;
inline constexpr std::size_t kRegionItemSize = 10;
inline constexpr std::uint8_t kRegionMapEnd = 0xFF;

struct Date {
  int year;  // 2000..2099
  int month;
  int day;
};
struct Time {
  int hour;
  int minute;
  int second;
};

// The parts of a BVDT table; a part left empty has no '$' mark (and zeros).
struct BvdtFields {
  std::optional<Date> buildDate;
  std::optional<Time> buildTime;
  std::optional<std::string> version;    // at most 24 bytes, zero-padded
  std::optional<std::string> modelName;  // at most 25 bytes, zero-padded
};

// One entry of the image's region map.
struct RegionItem {
  std::uint8_t type;  // RomRegionType; FEh private region
  std::uint32_t start;
  std::uint32_t size;
  std::uint8_t action = 0;
};

std::uint8_t toBcd(int value);  // 0..99

// The 64-byte table, "$BVDT" first. Too long a text throws.
Bytes encodeBvdtTable(const BvdtFields &fields);
// The tag, the items joined by ',' and (unless left off) a NUL.
Bytes encodeTaggedList(std::string_view tag, const std::vector<std::string> &items, bool terminated = true);
// "$RDATE" and three BCD bytes.
Bytes encodeReleaseDate(const Date &date);
// "$ZENTI", 10 bytes per entry and (unless left off) the FFh end.
Bytes encodeRegionMap(const std::vector<RegionItem> &items, bool endMarker = true);

// A ROM image of a fixed size (filled with FFh) holding the parts given. A
// part goes at the offset given, or else after the previous part (16-byte
// aligned, the first at 100h). Size 0: the image ends right after its last
// part, so the last part lies at the very end of the buffer. A part that does
// not fit a fixed size throws.
class RomImageBuilder {
 public:
  explicit RomImageBuilder(std::size_t size = 0x10000, std::uint8_t fill = 0xFF);

  RomImageBuilder &bvdt(const BvdtFields &fields, std::optional<std::size_t> at = {});
  RomImageBuilder &modelList(const std::vector<std::string> &models, std::optional<std::size_t> at = {});
  RomImageBuilder &versionList(const std::vector<std::string> &versions, std::optional<std::size_t> at = {});
  RomImageBuilder &releaseDate(const Date &date, std::optional<std::size_t> at = {});
  RomImageBuilder &regionMap(const std::vector<RegionItem> &items, bool endMarker = true,
                             std::optional<std::size_t> at = {});
  // Any bytes (another tag, a cut-off table).
  RomImageBuilder &raw(Bytes bytes, std::optional<std::size_t> at = {});

  Bytes build() const;
  // Where the n-th part added lies.
  std::size_t offsetOfPart(std::size_t index) const { return parts_.at(index).at; }

 private:
  struct Part {
    std::size_t at;
    Bytes bytes;
  };
  RomImageBuilder &add(Bytes bytes, std::optional<std::size_t> at);

  std::size_t size_;
  std::uint8_t fill_;
  std::size_t next_ = 0x100;
  std::vector<Part> parts_;
};

// A 64 KiB image with a full BVDT for this model and version (build
// 2023-05-19 12:34:56) and nothing else.
Bytes romImageForModel(const std::string &model, const std::string &version);

// An image (size 0: as small as its parts) with every table after its BVDT,
// each right behind the one before: the model and version lists, the release
// date and a region map of two entries.
Bytes romImageWithEveryTable(const std::string &model, std::size_t size = 0);

}  // namespace image_builders
