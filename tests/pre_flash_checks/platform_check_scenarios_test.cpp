// The model-name and BIOS-version check as a user meets it in a shell run:
// the image's model and version (its BVDT) against the board's, by the
// settings, the options and the firmware's switches, the firmware's veto
// through 45h, the anti-theft marker, the firmware's check of the image when
// the model check is off, and the Quor box and prompts.
#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "update_body/update_fixture.h"

namespace update_body_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr uint16_t kDefault = 0x7A84, kQuor = 0x7A3D;
constexpr const char *kBoardModel = "TRV Simulated 14";  // the board runs BIOS 1.00.00
constexpr const char *kNotNewer = "The version of ROM file is not newer than current BIOS.\r\n";

struct PlatformScenario {
  const char *name;
  std::string model;    // of the image's BVDT
  std::string version;  // likewise
  sim::BiosSwitches switches = {};
  std::string ini = "";
  std::vector<std::u16string> options = {};
  bool flashed = false;
  std::string shown = "";     // on the console
  std::string notShown = "";  // nowhere on it
  uint16_t vendor = kDefault;
  std::u16string keys = u"";
  std::string lowestVersion = "";  // below it the firmware refuses a version (45h)
  bool versionCallFails = false;   // 45h answers 03h
  bool antiTheft = false;          // the board has Intel Anti-Theft (1Ch)
  bool marker = false;             // the image carries the anti-theft marker
  uint8_t imageVerdict = 0x00;     // the firmware's check of the image (1Bh)
};
void PrintTo(const PlatformScenario &c, std::ostream *out) { *out << c.name; }

constexpr sim::BiosSwitches kModelCheck = {.checkModelName = true};
constexpr sim::BiosSwitches kVersionCheck = {.checkModelVersion = true};
constexpr sim::BiosSwitches kBothChecks = {.checkModelName = true, .checkModelVersion = true};

// The Quor mismatch box: seven rows of 80 columns.
std::string QuorMismatchBox(const std::string &imageModel, const std::string &boardModel) {
  auto nameRow = [](const std::string &text) { return "# " + (text + std::string(76, ' ')).substr(0, 76) + " #"; };
  return "#===================================== ERROR ==================================#" +
         nameRow("Cannot use a \"" + imageModel + "\" BIOS") + nameRow("In a \"" + boardModel + "\" ") + "#" +
         std::string(78, ' ') + "#" + ("# ROM update not performed." + std::string(52, ' ') + "#") +
         ("# press any key to exit." + std::string(55, ' ') + "#") +
         "#==============================================================================#";
}

const PlatformScenario kScenarios[] = {
    // The model name.
    {.name = "ModelMismatch", .model = "TRV Simulated 15", .version = "1.01.00", .switches = kModelCheck,
     .shown = "                           New     BIOS Version: 1.01.00\r\n\r\n"
              "Error:\r\n    Model name not match.\r\n"},
    {.name = "ModelMismatchWithItsOwnText", .model = "TRV Simulated 15", .version = "1.01.00",
     .ini = "[Platform_Check]\nFlag=1\nNotTargetPlatformErrorMessage=\"Not for this laptop.\\r\\nAsk your dealer.\"\n",
     .shown = "Not for this laptop.\r\nAsk your dealer.\r\n", .notShown = "Model name not match"},
    {.name = "ModelDiffersInCase", .model = "TRV SIMULATED 14", .version = "1.01.00", .switches = kModelCheck,
     .shown = "Model name not match."},
    {.name = "ModelMismatchPassedByMc", .model = "TRV Simulated 15", .version = "1.01.00", .switches = kModelCheck,
     .options = {u"-mc"}, .flashed = true, .shown = "New     BIOS Model Name: N/A\r\n"},
    {.name = "ModelMismatchWithoutTheSwitch", .model = "TRV Simulated 15", .version = "1.01.00", .flashed = true},
    {.name = "ListHoldsTheBoardsModel", .model = "TRV Simulated 99", .version = "1.01.00",
     .ini = "[Platform_Check]\nFlag=2\nPlatformName1=TRV Simulated 12\nPlatformName3=TRV Simulated 14\n",
     .flashed = true, .shown = "New     BIOS Model Name: TRV Simulated 14\r\n"},
    {.name = "ListWithoutTheBoardsModel", .model = kBoardModel, .version = "1.01.00",
     .ini = "[Platform_Check]\nFlag=2\nPlatformName1=TRV Simulated 12\nPlatformName2=trv simulated 14\n",
     .shown = "Error:\r\n    No matched ID in [Platform_Check].\r\n"},
    {.name = "ListGivesTheVersionOfItsEntry", .model = kBoardModel, .version = "1.01.00",
     .ini = "[Platform_Check]\nFlag=2\nPlatformName1=TRV Simulated 12\nPlatformName2=TRV Simulated 14\n"
            "[PlatformVersion]\nFlag=1\nVersion1=9.00.00\nVersion2=0.90.00\n[Bios_Version_Check]\nFlag=1\n",
     .shown = std::string("New     BIOS Version: 0.90.00\r\n\r\n") + kNotNewer},
    // The version by the driver's rules.
    {.name = "OlderVersion", .model = kBoardModel, .version = "0.90.00", .switches = kVersionCheck,
     .shown = kNotNewer},
    {.name = "OlderVersionPassedByMc", .model = kBoardModel, .version = "0.90.00", .switches = kBothChecks,
     .options = {u"-mc"}, .flashed = true},
    {.name = "OlderVersionWithItsOwnText", .model = kBoardModel, .version = "0.90.00",
     .ini = "[Bios_Version_Check]\nFlag=1\nOlderVersionErrorMessage=No downgrade.\n", .shown = "No downgrade.\r\n",
     .notShown = kNotNewer},
    {.name = "NewerVersion", .model = kBoardModel, .version = "1.10.00", .switches = kBothChecks, .flashed = true},
    {.name = "SameVersion", .model = kBoardModel, .version = "1.00.00", .switches = kVersionCheck,
     .shown = "The version of ROM file is the same as current BIOS.\r\n"},
    {.name = "SameVersionAllowedBySwitch", .model = kBoardModel, .version = "1.00.00",
     .switches = {.checkModelVersion = true, .allowSameVersionUpdate = true}, .flashed = true},
    {.name = "FormatOfAnotherLength", .model = kBoardModel, .version = "1.01.00",
     .ini = "[Bios_Version_Check]\nFlag=1\n[BIOSVersionFormat]\nBIOSVFEnable=1\nVersionFormat=NN.NN\n",
     .shown = "The version format in [BIOSVersionFormat] invalid.\r\n"},
    {.name = "FormatComparesOnlyItsPositions", .model = kBoardModel, .version = "2.00.00",
     .ini = "[Bios_Version_Check]\nFlag=1\n[BIOSVersionFormat]\nBIOSVFEnable=1\nVersionFormat=XXNN.NN\n",
     .shown = "The version of ROM file is the same as current BIOS.\r\n"},
    // The firmware's veto (45h).
    {.name = "FirmwareRefusesTheVersion", .model = kBoardModel, .version = "1.01.00",
     .ini = "[Bios_Version_Check]\nFlag=3\nCheckByBiosErrorMessage=\"Refused by the firmware.\"\n",
     .shown = "Refused by the firmware.\r\n", .lowestVersion = "1.02.00"},
    {.name = "FirmwareAloneLetsAnOlderPass", .model = kBoardModel, .version = "0.90.00",
     .ini = "[Bios_Version_Check]\nFlag=3\n", .flashed = true},
    {.name = "FirmwareCallFails", .model = kBoardModel, .version = "1.01.00", .ini = "[Bios_Version_Check]\nFlag=4\n",
     .shown = "ZENTI 45h fail.\r\n", .versionCallFails = true},
    // Anti-theft: the image must carry the marker, no text says why.
    {.name = "AntiTheftWithoutMarker", .model = kBoardModel, .version = "1.01.00", .antiTheft = true},
    {.name = "AntiTheftWithMarker", .model = kBoardModel, .version = "1.01.00", .flashed = true, .antiTheft = true,
     .marker = true},
    // Model check off: the firmware checks the image before the writes.
    {.name = "FirmwareRefusesTheImage", .model = kBoardModel, .version = "1.01.00", .imageVerdict = 0x2B},
    {.name = "FirmwareNotAskedWhenTheModelIsChecked", .model = kBoardModel, .version = "1.01.00",
     .switches = kModelCheck, .flashed = true, .imageVerdict = 0x2B},
    // Quor: the box, the firmware's veto and the prompt.
    {.name = "QuorModelMismatch", .model = "TRV Simulated 15", .version = "1.01.00", .switches = kModelCheck,
     .shown = QuorMismatchBox("TRV Simulated 15", kBoardModel), .notShown = "Model name not match", .vendor = kQuor,
     .keys = u" "},
    {.name = "QuorNewerConfirmed", .model = kBoardModel, .version = "1.01.00", .flashed = true,
     .shown = "Confirm - Replace \"1.00.00\" BIOS with \"1.01.00\" BIOS?\r\n\r\n"
              "Press 'Y' key to continue the flash process.\r\n\r\n",
     .vendor = kQuor, .keys = u"y"},
    {.name = "QuorOlderCancelled", .model = kBoardModel, .version = "0.90.00",
     .shown = "Quor does not recommend flashing your BIOS to an older version.\r\nPress 'Y' key to continue the flash "
              "process.\r\n\r\nERROR: BIOS update cancelled by user\r\nPress any key to exit\r\n\r\n"
              "ROM update not performed\r\n\r\n",
     .vendor = kQuor, .keys = u"n "},
    {.name = "QuorOlderConfirmed", .model = kBoardModel, .version = "0.90.00", .flashed = true,
     .shown = "older BIOS version", .vendor = kQuor, .keys = u"Y"},
    {.name = "QuorFirmwareVeto", .model = kBoardModel, .version = "1.01.00",
     .shown = "You are about to flash your BIOS to an older version, which is not allowed.\r\n"
              "Press any key to stop the flash process.\r\nROM update not performed\r\n\r\n",
     .notShown = "Confirm", .vendor = kQuor, .keys = u" ", .lowestVersion = "1.02.00"},
    {.name = "QuorMcStillChecksTheVersion", .model = "TRV Simulated 15", .version = "1.00.00",
     .switches = kModelCheck, .options = {u"-mc"}, .flashed = true, .shown = "Confirm - Replace",
     .vendor = kQuor, .keys = u"y"},
};

class PlatformCheckRun : public UpdateBodyTest, public ::testing::WithParamInterface<PlatformScenario> {};

TEST_P(PlatformCheckRun, FlashesOrRefusesBeforeAnyWrite) {
  const PlatformScenario &c = GetParam();
  board.identity.vendorId = c.vendor;
  board.identity.SetSwitches(c.switches);
  board.conditionalData.lowestBiosVersion = c.lowestVersion;
  board.antiTheft.present = c.antiTheft;
  board.imageCheck.verdict = c.imageVerdict;
  Bytes image = WithBvdt(Pattern(kRomSize, 0x77), c.model, c.version);
  if (c.marker) std::copy_n("pTA$", 4, image.begin() + 0x4000);
  WriteImage("BIOS.BIN", image);
  WriteFile("platform.ini", c.ini);
  Start();
  if (c.versionCallFails) handler().SetStanding(0x45, sim::ScriptStep{sim::ScriptStep::Kind::Status, 0x03});
  fe.Keys().PushText(c.keys);
  std::vector<std::u16string> arguments = {u"BIOS.BIN"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());

  EXPECT_EQ(Run(arguments), c.flashed);
  if (!c.shown.empty()) EXPECT_THAT(Console(), HasSubstr(c.shown));
  if (!c.notShown.empty()) EXPECT_THAT(Console(), Not(HasSubstr(c.notShown)));
  EXPECT_EQ(fe.Keys().KeysPending(), 0u);
  ASSERT_EQ(live().completions.size(), 1u);
  if (c.flashed) {
    EXPECT_TRUE(Flash() == image);
    EXPECT_EQ(live().completions[0].status, 1);  // Flash Entire
  } else {
    // Refused before the firmware heard of an update, or (1Bh) before the
    // first write; the run returns to the OS.
    EXPECT_EQ(CountTaken(0x15), 0u);
    EXPECT_TRUE(Flash() == oldFlash);
    EXPECT_EQ(live().completions[0], (sim::CompletionRequest{0, 0, 0}));
    if (c.imageVerdict == 0) EXPECT_EQ(CountTaken(0x1A), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PlatformCheckRun, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<PlatformScenario> &info) { return info.param.name; });

// The mismatch box in white on red, then white on black, after the banner.
TEST_F(UpdateBodyTest, QuorMismatchBoxIsRedAndWaitsForAKey) {
  board.identity.vendorId = kQuor;
  board.identity.SetSwitches(kModelCheck);
  // The model list of the image holds a name longer than the BVDT's field.
  Bytes image = WithBvdt(Pattern(kRomSize, 0x77), kBoardModel, "1.01.00");
  const Bytes list = image_builders::encodeTaggedList(image_builders::kModelListTag, {std::string(100, 'Q')});
  std::copy(list.begin(), list.end(), image.begin() + 0x900);
  WriteImage("BIOS.BIN", image);
  Start();
  fe.Keys().PushText(u" ");
  EXPECT_FALSE(Run({u"BIOS.BIN"}));
  const std::string events = fe.Platform().Console().EventTranscript();
  // A long name is cut so the rows stay 80 columns.
  const std::string box = QuorMismatchBox(std::string(100, 'Q'), kBoardModel);
  ASSERT_EQ(box.size(), 7u * 80);
  EXPECT_THAT(events, HasSubstr("{attr 4F}" + box + "{attr 0F}\r\n"));
  EXPECT_LT(events.find("Flash Utility Version"), events.find("{attr 4F}#="));
  EXPECT_EQ(CountTaken(0x45), 0u);  // the Quor veto is not asked after a model mismatch
}

// The first run of a driver life: the trace names each step's reason.
TEST_F(UpdateBodyTest, PlatformCheckTracesWhyItEnded) {
  board.identity.SetSwitches(kBothChecks);
  WriteImage("BIOS.BIN", WithBvdt(Pattern(kRomSize, 0x77), kBoardModel, "0.90.00"));
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN", u"-dbg"}));
  const std::optional<std::string> log = ReadFile("KESTRO-Secure.Log");
  ASSERT_TRUE(log.has_value());
  for (const char *line : {" Check Model Name: 1\r\n Check BIOS Version: 1\r\n", "<=== CompareModelName (Model name match.)",
                           " Check with default rule. (2)[Older version]\r\n", "<=== Func_PlatformCheck (Version older)"})
    EXPECT_THAT(*log, HasSubstr(line));
}

}  // namespace
}  // namespace update_body_test
