// Resource files of a package: the first record of the name with the right
// check code is written into the current directory, never over a user's file.
#include <gmock/gmock.h>

#include "firmware/images/packages.h"
#include "package_fixture.h"

namespace package_test {
namespace {

class ResourceFile : public PackageRun {
 protected:
  // A run leaves the front end's name and the current directory set.
  void RunPackage(std::vector<image_builders::PackedResource> resources) {
    WriteFrontEnd(FrontEndPackage{.images = {{"MAIN.BIN", newImage}}, .allowedOptions = "-pw",
                                  .resources = std::move(resources)});
    Start();
    Run({u"-pw"});
  }
};

TEST_F(ResourceFile, AWrongCheckCodeIsSkippedAndALaterRecordOfTheNameUsed) {
  RunPackage({{"tool.efi", image_builders::toBytes("bad"), 0x1234},
              {"other.bin", image_builders::toBytes("other")},
              {"TOOL.EFI", image_builders::toBytes("good")}});
  EXPECT_TRUE(GetResourceFile("tool.efi"));
  EXPECT_EQ(ReadFile("tool.efi"), "good");
  EXPECT_FALSE(GetResourceFile("missing.bin"));
}

TEST_F(ResourceFile, AFileTheUserHasIsLeftAlone) {
  WriteFile("tool.efi", "mine");
  RunPackage({{"tool.efi", image_builders::toBytes("packed")}});
  EXPECT_FALSE(GetResourceFile("tool.efi"));
  EXPECT_EQ(ReadFile("tool.efi"), "mine");
}

TEST_F(ResourceFile, NamesThatAreNoPlainFileNamesAreNeitherSoughtNorWritten) {
  RunPackage({{"..\\up.bin", image_builders::toBytes("x")}});
  EXPECT_FALSE(GetResourceFile("..\\up.bin"));
  EXPECT_FALSE(GetResourceFile("a/b"));
}

TEST_F(ResourceFile, ARecordWhoseDataRunsPastTheFileIsNotWritten) {
  WriteFrontEnd(FrontEndPackage{});
  Bytes file = FrontEndPackage{.images = {{"MAIN.BIN", newImage}}, .allowedOptions = "-pw",
                               .resources = {{"tool.efi", image_builders::toBytes("data")}}}
                   .build();
  image_builders::putU32(file, image_builders::findTag(file, "$EXT_RESRC") + 12, 0x1000);
  WriteFrontEnd(file);
  Start();
  Run({u"-pw"});
  EXPECT_FALSE(GetResourceFile("tool.efi"));
  EXPECT_FALSE(ReadFile("tool.efi").has_value());
}

}  // namespace
}  // namespace package_test
