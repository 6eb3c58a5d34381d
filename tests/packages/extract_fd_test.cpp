// "-extrfd": the packed BIOS images written out under their pack names, and
// the refusals that write nothing or leave the user's files alone.
#include <gmock/gmock.h>

#include <filesystem>

#include "package_fixture.h"

namespace package_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ExtractFd : public PackageRun {
 protected:
  const Bytes second = update_body_test::Pattern(0x3000, 0x22);
  const Bytes third = update_body_test::Pattern(0x2000, 0x33);
  FrontEndPackage ThreeImages() const {
    return FrontEndPackage{.images = {{"MAIN.BIN", newImage}, {"SKU2.BIN", second}, {"SKU3.BIN", third}},
                           .allowedOptions = "-extrfd"};
  }
  Bytes Read(const std::string &path) {
    std::optional<std::string> text = ReadFile(path);
    return text ? Bytes(text->begin(), text->end()) : Bytes();
  }
};

TEST_F(ExtractFd, WritesEveryImageIntoTheDefaultDirectory) {
  WriteFrontEnd(ThreeImages());
  Start();
  EXPECT_TRUE(Run({u"-extrfd"}));
  EXPECT_TRUE(Read("TrevokFlash_FD/MAIN.BIN") == newImage);
  EXPECT_TRUE(Read("TrevokFlash_FD/SKU2.BIN") == second);
  EXPECT_TRUE(Read("TrevokFlash_FD/SKU3.BIN") == third);
  EXPECT_THAT(Console(), HasSubstr("       Extracts to TrevokFlash_FD\\SKU3.BIN\r\n"));
  EXPECT_TRUE(Flash() == oldFlash);
}

TEST_F(ExtractFd, WritesIntoAGivenDirectoryAndLeavesAnExistingFileAlone) {
  // The package filter looks at every argument as an option (all but its
  // first character): the directory passes only where the list holds it so.
  FrontEndPackage package = ThreeImages();
  package.allowedOptions = "-extrfd -UT";
  WriteFrontEnd(package);
  std::filesystem::create_directory(dir.Path() / "OUT");
  WriteFile("OUT/SKU2.BIN", "mine");
  Start();
  Run({u"-extrfd", u"OUT"});
  EXPECT_TRUE(Read("OUT/MAIN.BIN") == newImage);
  EXPECT_EQ(ReadFile("OUT/SKU2.BIN"), "mine");
  EXPECT_THAT(Console(), HasSubstr("Extract FD failed. (OUT\\SKU2.BIN)"));
}

TEST_F(ExtractFd, APackageWithoutTheImageListIsInvalid) {
  WriteFrontEnd(FrontEndPackage{.images = {{"MAIN.BIN", newImage}}, .extPack = false, .allowedOptions = "-extrfd"});
  Start();
  Run({u"-extrfd"});
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "TrevokFlash_FD"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "TrevokFlash_FD"));
  EXPECT_THAT(Console(), HasSubstr("Package invalid. specific version of Folvarin is required"));
}

TEST_F(ExtractFd, OutsidePackageModeNothingIsWritten) {
  WriteFrontEnd(FrontEndPackage{});
  Start();
  Run({u"-extrfd"});
  EXPECT_THAT(Console(), HasSubstr("command -extrFD supports in package mode ONLY."));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "TrevokFlash_FD"));
}

// Names a pack gives that are no plain file names are refused before any write.
class UnsafeName : public ExtractFd, public ::testing::WithParamInterface<const char *> {};

TEST_P(UnsafeName, IsRefusedAsAnInvalidPackage) {
  FrontEndPackage package = ThreeImages();
  package.images[1].name = GetParam();
  WriteFrontEnd(package);
  Start();
  Run({u"-extrfd"});
  EXPECT_THAT(Console(), HasSubstr("Package invalid."));
  EXPECT_TRUE(Read("TrevokFlash_FD/MAIN.BIN") == newImage);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "SKU2.BIN"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "TrevokFlash_FD/SKU3.BIN"));
}

INSTANTIATE_TEST_SUITE_P(Names, UnsafeName,
                         ::testing::Values("..\\SKU2.BIN", "../SKU2.BIN", "fs0:SKU2.BIN", "SKU\x01.BIN", ".."));

TEST_F(ExtractFd, ANameWithoutTerminatorInTheFileIsRefused) {
  Bytes file = FrontEndPackage{.images = {{"MAIN.BIN", newImage}}, .allowedOptions = "-extrfd"}.build();
  file.pop_back();  // the NUL after the image list's last name
  WriteFrontEnd(file);
  Start();
  Run({u"-extrfd"});
  EXPECT_THAT(Console(), HasSubstr("Package invalid."));
}

}  // namespace
}  // namespace package_test
