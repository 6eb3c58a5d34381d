// Configuration loading of a shell run in normal mode: platform.ini of the
// current directory, the image file and the INI slot of a secure capsule,
// [MULTI_FD], and the one conflicting pair of settings.
#include "control/command_line/argument_parser.h"
#include "control/command_line/command_table.h"
#include "control/config/settings_walker.h"
#include "control/config/platform_ini.h"
#include "control/run/run_configuration.h"
#include "image_builders/secure_capsule.h"
#include "shell_run_fixture.h"

namespace shell_run_test {
namespace {

using image_builders::Bytes;
using image_builders::SecureCapsuleBuilder;

// Picks what ImageBytes writes as IMAGE.BIN; with None no file is written at all, so the name
// given on the command line cannot be opened.
enum class Image { None, Plain, CapsuleWithIni, CapsuleWithoutIni, CapsuleIniCutOff };

// One row of the table: result is what FuncChk_configure answers, iniSource what GetIniSource
// reports afterwards (0 when no INI was taken), and console a piece of text that must appear in
// the console.
struct ConfigCase {
  const char *name;
  const char *platformIni;  // nullptr: no file
  Image image;              // written as IMAGE.BIN
  const char16_t *fileName; // the name given on the command line ("" for none)
  bool result;
  uint8_t iniSource;
  uint32_t flashCompleteAction;  // the setting afterwards (default 2)
  const char *console;           // "" when nothing is printed
};
// Lets gtest show a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const ConfigCase &c, std::ostream *out) { *out << c.name; }

// The banner that must open the console whenever the image or [MULTI_FD] step refuses the run.
constexpr const char *kConfigBanner = "\r\n\r\n                Pelmor KESTRO Flash Utility Version 2.06\r\n";

// Every capsule variant starts from one builder with a driver and a 0x1000-byte BIOS slot.
// CapsuleIniCutOff keeps the 25-byte INI text but writes 0x1000 into the slot's data-size field,
// so the slot claims more bytes than the file holds. Plain is 0x2000 bytes of FFh with no capsule
// layout.
Bytes ImageBytes(Image image) {
  SecureCapsuleBuilder capsule;
  capsule.withDriver().bios(Bytes(0x1000, 0x5A));
  switch (image) {
    case Image::Plain:
      return Bytes(0x2000, 0xFF);
    case Image::CapsuleWithIni:
      return capsule.ini("[FlashComplete]\nAction=3\n").build();
    case Image::CapsuleWithoutIni:
      return capsule.build();
    case Image::CapsuleIniCutOff:
      return capsule.ini("[FlashComplete]\nAction=3\n").dataSizeField(image_builders::SlotId::Ini, 0x1000).build();
    case Image::None:
      break;
  }
  // None leaves the switch and yields no bytes; the test never writes a file for it.
  return {};
}

// A platform.ini in the current directory is taken before the capsule's INI slot
// (PlatformIniBeforeTheCapsule ends with the external source and Action 1). A capsule with no INI
// slot, or one running past the end, fails. Action stays at its default 2 whenever no INI was
// read.
const ConfigCase kConfigCases[] = {
    {"NothingToRead", nullptr, Image::None, u"", true, 0, 2, ""},
    {"PlatformIniOnlyImageNotOpened", "[FlashComplete]\nAction=1\n", Image::None, u"MISSING.BIN", true,
     INI_SOURCE_EXTERNAL, 1, ""},
    {"PlainImageWithoutPlatformIni", nullptr, Image::Plain, u"IMAGE.BIN", true, 0, 2, ""},
    {"MissingImageWithoutPlatformIni", nullptr, Image::None, u"MISSING.BIN", false, 0, 2,
     "\r\n    Error:\r\n    the FD file not found. (MISSING.BIN)\r\n\r\n"},
    {"SecureCapsuleCarriesTheSettings", nullptr, Image::CapsuleWithIni, u"IMAGE.BIN", true, INI_SOURCE_CAPSULE, 3,
     ""},
    {"SecureCapsuleWithoutIniSlot", nullptr, Image::CapsuleWithoutIni, u"IMAGE.BIN", false, 0, 2, ""},
    {"SecureCapsuleIniSlotPastTheEnd", nullptr, Image::CapsuleIniCutOff, u"IMAGE.BIN", false, 0, 2, ""},
    {"PlatformIniBeforeTheCapsule", "[FlashComplete]\nAction=1\n", Image::CapsuleWithIni, u"IMAGE.BIN", true,
     INI_SOURCE_EXTERNAL, 1, ""},
    {"MultiFdWithoutMatch", "[MULTI_FD]\nFlag=1\n", Image::Plain, u"IMAGE.BIN", false, INI_SOURCE_EXTERNAL, 2,
     "No match file in Multi-FD.\r\n"},
    {"ForceAllWithRegionMovement", "[ForceFlash]\nALL=1\n[Others]\nEnableProtectionRegionMovement=1\n", Image::None,
     u"IMAGE.BIN", false, INI_SOURCE_EXTERNAL, 2,
     "Platform.ini can't set [ForceFlash] ALL=1 and [Others] EnableProtectionRegionMovement=1 at the same time\r\n"},
};

class Configuration : public ShellRunTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(Configuration, LoadsInNormalMode) {
  const ConfigCase &c = GetParam();
  if (c.platformIni != nullptr) WriteFile("platform.ini", c.platformIni);
  if (c.image != Image::None) {
    Bytes bytes = ImageBytes(c.image);
    WriteFile("IMAGE.BIN", std::string(bytes.begin(), bytes.end()));
  }
  Start();
  fe.PrepareShellRun(RunSetup({}));
  InitialIniConfig();
  // The buffer starts zeroed, so the copied name stays terminated and an empty name leaves it all
  // zeros; each name must be shorter than IMAGE_FILE_NAME_CHARS.
  CHAR16 fileName[IMAGE_FILE_NAME_CHARS] = {};
  std::u16string given = c.fileName;
  std::copy(given.begin(), given.end(), fileName);

  EXPECT_EQ(FuncChk_configure(fileName) != FALSE, c.result);
  EXPECT_EQ(GetIniSource(), c.iniSource);
  EXPECT_EQ(IniSettings.FlashComplete.Action, c.flashCompleteAction);
  const std::string console = Console();
  // An empty expected text means the console must stay entirely empty, not merely lack a line.
  if (c.console[0] == 0) {
    EXPECT_EQ(console, "");
  } else {
    EXPECT_NE(console.find(c.console), std::string::npos) << console;
    // The image and [MULTI_FD] refusals come after the banner, the conflict
    // stands alone.
    const bool conflict = std::string(c.console).starts_with("Platform.ini can't");
    // The banner must sit at offset 0 for the refusals, while the conflict row expects no banner
    // anywhere (npos).
    EXPECT_EQ(console.find(kConfigBanner), conflict ? std::string::npos : 0u) << console;
  }
}

// Test names come from the rows, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Table, Configuration, ::testing::ValuesIn(kConfigCases),
                         [](const ::testing::TestParamInfo<ConfigCase> &info) { return info.param.name; });

// Only the two settings conflict: the "-all" option does not take part.
TEST_F(ShellRunTest, ForceAllOptionDoesNotConflictWithRegionMovement) {
  WriteFile("platform.ini", "[Others]\nEnableProtectionRegionMovement=1\n");
  Start();
  fe.PrepareShellRun(RunSetup({}));
  InitialIniConfig();
  // The flag is set after InitialIniConfig; only [ForceFlash] ALL=1 in platform.ini makes the pair
  // refused, as the ForceAllWithRegionMovement row shows.
  SetCommandFlag(CMD_FORCE_ALL, 1);
  CHAR16 fileName[IMAGE_FILE_NAME_CHARS] = {};
  // An empty file name still lets configuration succeed, as in the NothingToRead row.
  EXPECT_TRUE(FuncChk_configure(fileName));
}

}  // namespace
}  // namespace shell_run_test
