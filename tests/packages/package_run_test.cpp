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

// A package of several images: [MULTI_FD] of its INI pack picks the one the
// laptop's condition names; without a match nothing is flashed.
struct MultiFdCase {
  const char *name;
  const char *entries;  // the [MULTI_FD] keys
  int flashed;          // the image index flashed; -1 none
};
void PrintTo(const MultiFdCase &c, std::ostream *out) { *out << c.name; }

const MultiFdCase kMultiFdCases[] = {
    {"TheModelPicksTheSecond", "FD#01=ID,TRV Simulated 14,SECOND.BIN\n", 1},
    {"FirstMatchWins", "FD#01=ID,Another Model,FIRST.BIN\nFD#02=ID,TRV Simulated 14,FIRST.BIN\n"
                       "FD#03=ID,TRV Simulated 14,SECOND.BIN\n", 0},
    {"NoEntryHolds", "FD#01=ID,Another Model,SECOND.BIN\n", -1},
    {"TheNamedImageIsNotPacked", "FD#01=ID,TRV Simulated 14,THIRD.BIN\n", -1},
};

class PackageMultiFd : public PackageRun, public ::testing::WithParamInterface<MultiFdCase> {};

TEST_P(PackageMultiFd, FlashesTheImageTheConditionNames) {
  const MultiFdCase &c = GetParam();
  const Bytes first = update_body_test::WithBvdt(update_body_test::Pattern(newImage.size(), 0x55));
  WriteFrontEnd(FrontEndPackage{.images = {{"FIRST.BIN", first}, {"SECOND.BIN", newImage}},
                                .ini = std::string("[MULTI_FD]\nFlag=1\n") + c.entries});
  Start();
  EXPECT_EQ(Run(), c.flashed >= 0);
  const Bytes *expected = c.flashed == 0 ? &first : c.flashed == 1 ? &newImage : &oldFlash;
  EXPECT_TRUE(Flash() == *expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PackageMultiFd, ::testing::ValuesIn(kMultiFdCases),
                         [](const ::testing::TestParamInfo<MultiFdCase> &info) { return info.param.name; });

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
