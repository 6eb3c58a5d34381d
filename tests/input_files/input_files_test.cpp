// The host tools' file reader: a file is read whole in one pass when its
// stated size is within the limit, a file that states less than it holds
// (as /proc files state 0) is still read whole and still held to the limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "input_files/input_files.h"
#include "support/host_files.h"

namespace {

using input_files::InputFileError;
using input_files::ReadInputFile;
using testing::HasSubstr;

TEST(InputFiles, ReadsWholeFilesWithinTheLimit) {
  const trevok_test::TempDirectory dir("input-files");
  const std::string text(200000, 'x');  // more than one read's chunk
  trevok_test::WriteHostFile(dir.Path() / "file.bin", text);
  trevok_test::WriteHostFile(dir.Path() / "empty.bin", "");
  EXPECT_EQ(ReadInputFile(dir.Path() / "file.bin", text.size()), std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_TRUE(ReadInputFile(dir.Path() / "empty.bin", 0).empty());
  try {
    ReadInputFile(dir.Path() / "file.bin", text.size() - 1);
    ADD_FAILURE() << "one byte past the limit";
  } catch (const InputFileError &error) {
    EXPECT_THAT(error.what(), HasSubstr("file.bin: too large (200000 bytes; this use takes at most 199999)"));
  }
}

TEST(InputFiles, ReadsAFileThatStatesLessThanItHolds) {
  ASSERT_EQ(std::filesystem::file_size("/proc/self/status"), 0u);
  const std::vector<uint8_t> status = ReadInputFile("/proc/self/status", 1 << 20);
  EXPECT_THAT(std::string(status.begin(), status.end()), HasSubstr("Name:"));
  try {
    ReadInputFile("/proc/self/status", 16);
    ADD_FAILURE() << "held to the limit";
  } catch (const InputFileError &error) {
    EXPECT_THAT(error.what(), HasSubstr("/proc/self/status: too large (over 16 bytes; this use takes at most 16)"));
  }
}

}  // namespace
