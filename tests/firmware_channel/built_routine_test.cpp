// The shipped trevok.efi (built by the uefi preset first) holds the
// register-level soft-SMI routine: the port write followed by the countdown
// from 100000h in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(BuiltDriver, LinksTheSoftSmiRoutine) {
  const std::string path = std::string(TREVOK_SOURCE_DIR) + "/build/uefi/driver/trevok.efi";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path << " is missing: build the uefi preset first (scripts/build)";
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // out dx, al; mov dword [rip + disp32], 100000h
  size_t found = 0;
  for (size_t i = 0; i + 11 <= file.size(); ++i) {
    if (file[i] == 0xEE && file[i + 1] == 0xC7 && file[i + 2] == 0x05 && file[i + 7] == 0x00 && file[i + 8] == 0x00 &&
        file[i + 9] == 0x10 && file[i + 10] == 0x00)
      ++found;
  }
  EXPECT_EQ(found, 1u);
}

}  // namespace
