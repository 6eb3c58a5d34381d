// Shell runs in package mode: the image, settings and options the front-end
// file carries, and what a package refuses.
#include <gmock/gmock.h>

#include "package_fixture.h"

namespace package_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(PackageRun, AFrontEndWithoutPacksIsAPlainRun) {
  WriteFrontEnd(FrontEndPackage{});
  WriteImage("BIOS.BIN", newImage);
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN"}));
  EXPECT_TRUE(Flash() == newImage);
}

TEST_F(PackageRun, TheRomPackImageIsFlashedWithoutAnImageName) {
  WriteFrontEnd(FrontEndPackage{.images = {{"MAIN.BIN", newImage}}});
  Start();
  EXPECT_TRUE(Run());
  EXPECT_TRUE(Flash() == newImage);
}

TEST_F(PackageRun, TheIniPackGivesTheSettingsAndTheDefaultArgumentsAreAdded) {
  // The INI pack asks for a shutdown; the package's own option for a reboot
  // is the one the run takes, as an option overrides the setting.
  WriteFile("platform.ini", "[FlashComplete]\nAction=0\n");  // not read in package mode
  WriteFrontEnd(FrontEndPackage{.images = {{"MAIN.BIN", newImage}},
                                .defaultArguments = "-r",
                                .allowedOptions = "-dbg",
                                .ini = "[FlashComplete]\nAction=1\n"});
  Start();
  EXPECT_TRUE(Run({u"-dbg"}));
  EXPECT_TRUE(Flash() == newImage);
  ASSERT_EQ(live().completions.size(), 1u);
  EXPECT_EQ(live().completions[0].action, 2) << "the default argument -r";
  EXPECT_THAT(Log(), HasSubstr("signature #INI_PACK found."));
  EXPECT_THAT(Log(), HasSubstr("signature #ROM_PACK found."));
}

TEST_F(PackageRun, TheIniPackAloneSetsTheSettingsOfAPlainRun) {
  WriteFrontEnd(FrontEndPackage{.ini = "[FlashComplete]\nAction=2\n"});
  WriteImage("BIOS.BIN", newImage);
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN"}));
  ASSERT_EQ(live().completions.size(), 1u);
  EXPECT_EQ(live().completions[0].action, 2);
}

// The allowed options " -bios -me -all " against each argument's name.
struct FilterCase {
  const char *name;
  std::vector<std::u16string> arguments;
  bool passes;
  const char *refused;  // the name shown when refused
};
void PrintTo(const FilterCase &c, std::ostream *out) { *out << c.name; }

const FilterCase kFilterCases[] = {
    {"AnyCaseAndEitherPrefix", {u"-BIOS", u"/me", u"/all"}, true, ""},
    {"APrefixOfAnAllowedOptionIsNoOption", {u"-b"}, false, "-b"},
    {"AValueIsCutOff", {u"-bios", u"-pwd:secret"}, false, "-pwd"},
    {"APasswordIsNeverShown", {u"-pwd:ab=cd"}, false, "-pwd"},
};

class PackageFilter : public PackageRun, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(PackageFilter, PassesOnlyTheAllowedOptions) {
  const FilterCase &c = GetParam();
  WriteFrontEnd(FrontEndPackage{.images = {{"MAIN.BIN", newImage}}, .allowedOptions = "-bios /ME -all"});
  Start();
  Run(c.arguments);
  const std::string refusal = std::string("Error command: ") + c.refused + " (Not supports on current package)";
  if (c.passes) {
    EXPECT_THAT(Console(), Not(HasSubstr("Not supports on current package")));
  } else {
    EXPECT_THAT(Console(), HasSubstr(refusal));
    EXPECT_TRUE(Flash() == oldFlash);
  }
  EXPECT_THAT(Console(), Not(HasSubstr("secret")));
  EXPECT_THAT(Console(), Not(HasSubstr("ab=cd")));
}

INSTANTIATE_TEST_SUITE_P(Options, PackageFilter, ::testing::ValuesIn(kFilterCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PackageRun, APackageWithoutAllowedOptionsTakesNone) {
  WriteFrontEnd(FrontEndPackage{.images = {{"MAIN.BIN", newImage}}});
  Start();
  EXPECT_FALSE(Run({u"-all"}));
  EXPECT_THAT(Console(), HasSubstr("Error command: -all (Not supports on current package)"));
  EXPECT_TRUE(Flash() == oldFlash);
}

// Records that lie, or names that are no plain file names: nothing is read
// past the file and nothing is flashed from them.
TEST_F(PackageRun, ARomPackWhoseImageRunsPastTheFileFlashesNothing) {
  Bytes file = FrontEndPackage{.images = {{"MAIN.BIN", newImage}}, .extPack = false}.build();
  const size_t at = image_builders::findTag(file, "$ROM_PACK");
  image_builders::putU32(file, at + 13, static_cast<uint32_t>(newImage.size() + 1));
  WriteFrontEnd(file);
  Start();
  EXPECT_FALSE(Run());
  EXPECT_TRUE(Flash() == oldFlash);
}

TEST_F(PackageRun, ATruncatedRomPackHeaderIsNoPackage) {
  Bytes file = FrontEndPackage{.images = {{"MAIN.BIN", newImage}}}.build();
  file.resize(image_builders::findTag(file, "$ROM_PACK") + 100);
  WriteFrontEnd(file);
  WriteImage("BIOS.BIN", newImage);
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN"}));  // a plain run
  EXPECT_TRUE(Flash() == newImage);
}

}  // namespace
}  // namespace package_test
