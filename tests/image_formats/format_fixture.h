// A loaded driver on a fresh simulated platform, for the image readers, and
// small helpers to hand images to them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "image_builders/bytes.h"
#include "support/front_end.h"

namespace image_formats_test {

using image_builders::Bytes;

class LoadedDriver : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fe.LoadDriver(slots).status, EFI_SUCCESS); }

  image_slots::SlotArea slots;  // set before SetUp to load other slots
  trevok_test::FrontEnd fe;
};

inline UINT32 SizeOf(const Bytes &bytes) { return static_cast<UINT32>(bytes.size()); }

// A copy in a heap block of exactly Length bytes, so that AddressSanitizer
// reports any read past the input's end.
inline std::unique_ptr<std::uint8_t[]> ExactCopy(const Bytes &bytes, std::size_t length) {
  auto copy = std::make_unique<std::uint8_t[]>(length);
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length), copy.get());
  return copy;
}

}  // namespace image_formats_test
