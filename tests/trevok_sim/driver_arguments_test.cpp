// The lengths the driver accepts of its command line, checked by trevok-sim
// before the run: the image file name and the options joined after it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_arguments.h"

namespace {

using simtool::DriverArgumentsFault;
using testing::HasSubstr;

// Options that join to exactly `length` characters: " -n" and one filler
// option of the rest.
std::vector<std::string> OptionsOfJoinedLength(size_t length) {
  return {"BIOS.bin", "-n", "-" + std::string(length - 3 - 2, 'x')};
}

TEST(DriverArguments, TheJoinedOptionsFitIn511Characters) {
  EXPECT_EQ(DriverArgumentsFault(OptionsOfJoinedLength(511)), std::nullopt);
  EXPECT_THAT(DriverArgumentsFault(OptionsOfJoinedLength(512)).value_or(""),
              HasSubstr("the driver's command line is too long: its options join to 512 characters (each after a "
                        "blank); the driver accepts at most 511"));
  // Without an image name every argument is joined.
  EXPECT_NE(DriverArgumentsFault({"-" + std::string(511, 'x')}), std::nullopt);
  // Empty arguments and the values the driver takes before the join do not count.
  std::vector<std::string> taken = OptionsOfJoinedLength(511);
  for (const char *extra : {"", "-OemCus", "CUS0123", "/extrfd", "OUT"}) taken.push_back(extra);
  EXPECT_THAT(DriverArgumentsFault(taken).value_or(""), HasSubstr("join to 527 characters"));
}

TEST(DriverArguments, TheImageNameFitsIn127Characters) {
  EXPECT_EQ(DriverArgumentsFault({std::string(127, 'a'), "-n"}), std::nullopt);
  EXPECT_THAT(DriverArgumentsFault({std::string(100000, 'a'), "-n"}).value_or(""),
              HasSubstr("the image file name is 100000 characters long; the driver accepts at most 127"));
  // Counted as the driver counts: UTF-16 characters, not bytes.
  std::string accented;
  for (int i = 0; i < 127; ++i) accented += "\xC3\xA9";
  EXPECT_EQ(DriverArgumentsFault({accented}), std::nullopt);
  EXPECT_THAT(DriverArgumentsFault({""}).value_or(""), HasSubstr("the image file name (the driver's first argument) is empty"));
}

}  // namespace
