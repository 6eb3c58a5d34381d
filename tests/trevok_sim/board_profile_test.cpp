// Board profiles: every kind of value the tables read, the faults a profile
// can have (each named by where it is), and the committed profiles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "board_profile.h"
#include "sim/firmware/flash_geometry.h"

namespace {

using simtool::BoardProfile;
using simtool::ParseBoardProfile;
using simtool::ProfileError;

// An empty object sets nothing, so each field read here must equal the default-constructed
// sim::Board. The SetupMode check shows the default variable store is kept when "variables" is
// absent.
TEST(BoardProfile, AnEmptyObjectIsTheDefaultBoard) {
  const BoardProfile profile = ParseBoardProfile("{}");
  const sim::Board defaults;
  EXPECT_EQ(profile.board.identity.modelName, defaults.identity.modelName);
  EXPECT_EQ(profile.board.flash.size, defaults.flash.size);
  EXPECT_EQ(profile.board.flash.wholeRomMap.size(), defaults.flash.wholeRomMap.size());
  EXPECT_TRUE(profile.board.variables.Contains(sim::kEfiGlobalVariableGuid, u"SetupMode"));
  EXPECT_EQ(profile.board.smi.callerSignature, sim::kDefaultCallerSignature);
}

TEST(BoardProfile, ReadsEveryKindOfValue) {
  // The profile mixes the spellings the reader takes: plain JSON numbers, "0x" hex strings and
  // size strings with a unit. Traced below: "8MiB" gives 0x800000, "64K" gives 0x10000, "192K"
  // gives 0x30000. The comment line inside the text shows comments are accepted.
  const BoardProfile profile = ParseBoardProfile(R"({
    // comments are allowed
    "description": "test board",
    "smi": { "commandPort": "0xB0", "commandValue": 208, "callerSignature": "ABCD" },
    "identity": { "vendorId": "0x7A3D", "modelName": "Model X", "biosVersion": "2.00",
                  "switches": { "checkModelName": true, "compareBeforeWrite": false } },
    "power": { "acPresent": false, "batteryPercent": 101 },
    "acpi": { "smiCommandField": null, "rsdtLength": 20, "otherTables": ["SSDT"] },
    "commandFilter": { "present": true, "mask": [1, "0xFF"] },
    "flash": { "size": "8MiB",
               "wholeRomMap": [ { "type": "0x0A", "start": "0xFF800000", "size": "64K" } ],
               "blockGroups": [ { "blockSize": "0x10000", "count": 128 } ],
               "part": { "sizeIndex": 255 } },
    "reservedMemory": { "source": "ZENT", "commandSize": "192K" },
    "hookPoints": { "results": { "0x03": 7 } }
  })");
  const sim::Board &b = profile.board;
  EXPECT_EQ(profile.description, "test board");
  EXPECT_EQ(b.smi.commandPort, 0xB0);
  // Decimal 208 is 0xD0: a plain number and a hex string reach the same field alike.
  EXPECT_EQ(b.smi.commandValue, 0xD0);
  // The four-letter text is taken character by character, in order, as the caller signature.
  EXPECT_EQ(b.smi.callerSignature, sim::CallerSignature('A', 'B', 'C', 'D'));
  EXPECT_EQ(b.identity.vendorId, 0x7A3D);
  EXPECT_EQ(b.identity.modelName, u"Model X");
  EXPECT_EQ(b.identity.biosSwitch, 0x41);  // check model name, compare-before-write off
  EXPECT_FALSE(b.power.acPresent);
  // 101 passes, since only the byte range 0 to 255 is checked, not a percentage; 256 is refused in
  // the table below.
  EXPECT_EQ(b.power.batteryPercent, 101);
  EXPECT_TRUE(b.power.batteryPresent);  // not given: default
  // A JSON null is read as "no value" for an optional field.
  EXPECT_FALSE(b.acpi.smiCommandField.has_value());
  EXPECT_EQ(b.acpi.rsdtLength, 20u);
  EXPECT_EQ(b.acpi.otherTables, std::vector<std::string>{"SSDT"});
  // Each element of a list is read on its own, so numbers and hex strings may be mixed in one
  // list.
  EXPECT_EQ(b.commandFilter.mask, (std::vector<uint8_t>{1, 0xFF}));
  EXPECT_EQ(b.flash.size, 0x800000u);
  ASSERT_EQ(b.flash.wholeRomMap.size(), 1u);  // given: kept as it stands
  EXPECT_EQ(b.flash.wholeRomMap[0].type, 0x0A);
  EXPECT_EQ(b.flash.wholeRomMap[0].start, 0xFF800000u);
  EXPECT_EQ(b.flash.wholeRomMap[0].size, 0x10000u);
  // A region that leaves out "attributes" gets 0.
  EXPECT_EQ(b.flash.wholeRomMap[0].attributes, 0u);
  EXPECT_EQ(b.flash.blockGroups, (std::vector<sim::FlashBlockGroup>{{0x10000, 128}}));
  // 255 is the top of the byte range, and it is accepted.
  EXPECT_EQ(b.flash.part.sizeIndex, 255);
  EXPECT_EQ(b.reservedMemory.source, sim::ReservedMemory::Source::ZentTable);
  EXPECT_EQ(b.reservedMemory.commandSize, 0x30000u);
  // JSON keys are always text, so the key "0x03" is parsed as the number 3. A key that is no
  // number is refused (BadMapKey).
  EXPECT_EQ(b.hookPoints.results, (std::map<uint32_t, uint32_t>{{3, 7}}));
}

TEST(BoardProfile, ANewFlashSizeWithoutAMapGetsTheDefaultLayoutOfThatSize) {
  // Only the size is given, so the whole ROM map is rebuilt for 0x2000000 bytes rather than kept
  // from the default size. The loop checks that each region starts at or above Base() and that the
  // regions' sizes add up to exactly 32 MiB.
  const sim::Board board = ParseBoardProfile(R"({"flash": {"size": "32MiB"}})").board;
  EXPECT_EQ(board.flash.wholeRomMap.size(), sim::DefaultWholeRomMap(0x2000000).size());
  uint64_t covered = 0;
  for (const sim::RomRegion &region : board.flash.wholeRomMap) {
    EXPECT_GE(region.start, board.flash.Base());
    covered += region.size;
  }
  EXPECT_EQ(covered, 0x2000000u);
}

TEST(BoardProfile, FlashContentsFaultsAndCost) {
  // The process id in the name keeps apart the test processes that ctest may run at once. The
  // second argument of ParseBoardProfile is the folder against which "rom.bin" is resolved.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("profile-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "rom.bin", std::ios::binary) << "ABC";
  const sim::Board board = ParseBoardProfile(R"({"flash": {
      "size": "1MiB", "contents": "rom.bin",
      "faults": { "lockedMe": [ { "range": { "start": "0xFFF00000", "size": "64K" }, "unlocksOnRetry": true } ],
                  "declinedWrites": [ { "start": "0xFFF10000", "size": 4096 } ],
                  "lostWrites": [ { "range": { "start": "0xFFF20000", "size": 4096 }, "count": 2 } ],
                  "writeStatuses": { "0xFFF30000": [5, 0] } },
      "cost": { "perSmiNs": 1, "perEraseBlockNs": "0x10" } },
    "imageCheck": { "piecesWanted": 3, "verdict": "0x2B" }, "factoryCopy": { "typeRecognised": false }})",
                                             dir)
                               .board;
  // The folder is removed before any check, so the ASSERT_EQ below cannot return early and leave
  // it behind.
  std::filesystem::remove_all(dir);
  EXPECT_EQ(board.flash.contents, (std::vector<uint8_t>{'A', 'B', 'C'}));
  ASSERT_EQ(board.flash.faults.lockedMe.size(), 1u);
  EXPECT_EQ(board.flash.faults.lockedMe[0].range.size, 0x10000u);
  EXPECT_TRUE(board.flash.faults.lockedMe[0].unlocksOnRetry);
  EXPECT_EQ(board.flash.faults.declinedWrites.at(0).start, 0xFFF10000u);
  EXPECT_EQ(board.flash.faults.lostWrites.at(0).count, 2u);
  // The hex key becomes the address, and the statuses keep the order they were listed in.
  EXPECT_EQ(board.flash.faults.writeStatuses.at(0xFFF30000), (std::deque<uint8_t>{5, 0}));
  EXPECT_EQ(board.flash.cost.perSmiNs, 1u);
  EXPECT_EQ(board.flash.cost.perEraseBlockNs, 16u);
  // A cost field that is not given keeps FlashCostModel's default, so cost fields are filled one
  // by one, not replaced as a whole.
  EXPECT_EQ(board.flash.cost.perByteReadNs, sim::FlashCostModel{}.perByteReadNs);
  EXPECT_EQ(board.imageCheck.piecesWanted, 3u);
  EXPECT_EQ(board.imageCheck.verdict, 0x2B);
  EXPECT_FALSE(board.factoryCopy.typeRecognised);
}

TEST(BoardProfile, FirmwareVerdict) {
  const sim::Board board = ParseBoardProfile(R"({"firmwareVerdict": {"mode": "verdict",
      "asks": [ { "address": "0xFFFF0000", "size": "64K" } ], "verdictBits": 1}})")
                               .board;
  // The mode text "verdict" maps to the enum value Mode::Verdict.
  EXPECT_EQ(board.firmwareVerdict.mode, sim::FirmwareVerdict::Mode::Verdict);
  ASSERT_EQ(board.firmwareVerdict.asks.size(), 1u);
  EXPECT_EQ(board.firmwareVerdict.asks[0].address, 0xFFFF0000u);
  EXPECT_EQ(board.firmwareVerdict.asks[0].size, 0x10000u);
  EXPECT_EQ(board.firmwareVerdict.verdictBits, 1u);
}

TEST(BoardProfile, ParameterWordsAnswer) {
  const sim::Board board = ParseBoardProfile(R"({"parameterWords": {"answer": ["ACK", ""]}})").board;
  // The empty string stays as an entry of its own; it is not dropped.
  EXPECT_EQ(board.parameterWords.answer, (std::vector<std::string>{"ACK", ""}));
  EXPECT_FALSE(sim::Board{}.parameterWords.answer.has_value()) << "by default the list is left as it came";
}

TEST(BoardProfile, VariablesReplaceTheStore) {
  const sim::Board board = ParseBoardProfile(R"({"variables": [
      { "name": "Lang", "text": "eng" },
      { "guid": "382AF2BB-FFFF-ABCD-AAEE-CCE099338877", "name": "FlashCommand", "bytes": [0, 1, 2] } ]})")
                               .board;
  // A given list replaces the whole store, so the default SetupMode is gone.
  EXPECT_FALSE(board.variables.Contains(sim::kEfiGlobalVariableGuid, u"SetupMode"));
  // A variable without "guid" is filed under the EFI global variable GUID. Its "text" becomes
  // exactly its three bytes, with no terminator added.
  const std::vector<uint8_t> *lang = board.variables.Find(sim::kEfiGlobalVariableGuid, u"Lang");
  ASSERT_NE(lang, nullptr);
  EXPECT_EQ(*lang, (std::vector<uint8_t>{'e', 'n', 'g'}));
  // The GUID text is split 8-4-4-4-12. The first three groups are numbers, and the last two give
  // the eight bytes in the order written: AA EE, then CC E0 99 33 88 77.
  const EFI_GUID vendor = {0x382AF2BB, 0xFFFF, 0xABCD, {0xAA, 0xEE, 0xCC, 0xE0, 0x99, 0x33, 0x88, 0x77}};
  const std::vector<uint8_t> *command = board.variables.Find(vendor, u"FlashCommand");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(*command, (std::vector<uint8_t>{0, 1, 2}));
}

// The name is used as the test's name and by PrintTo. The message need only appear somewhere in
// what().
struct BadProfile {
  const char *name;
  const char *text;
  const char *message;  // what() holds it
};

// Without this, GoogleTest would print the struct as raw bytes in failure messages.
void PrintTo(const BadProfile &profile, std::ostream *out) { *out << profile.name; }

class BadProfiles : public testing::TestWithParam<BadProfile> {};

// The case fails if parsing returns. An exception of any other type escapes the catch and also
// fails the case.
TEST_P(BadProfiles, AreRefusedWithWhereAndWhy) {
  try {
    ParseBoardProfile(GetParam().text);
    FAIL() << "accepted";
  } catch (const ProfileError &error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  }
}

// Faults are located by a dotted path, with [index] for list elements. JSON syntax errors instead
// give "profile:" with a line and a column. The name generator uses BadProfile::name, so each name
// must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Table, BadProfiles,
    testing::Values(
        BadProfile{"NotJson", "{ power: }", "profile: not valid JSON at line 1, column 3: syntax error"},
        BadProfile{"NotJsonOnALaterLine", "{\n  \"power\": {\n    \"acPresent\": tru\n  }\n}",
                   "profile: not valid JSON at line 3, column 21: syntax error while parsing value - invalid literal"},
        BadProfile{"UnclosedObject", "{\"power\": {}\n", "profile: not valid JSON at line 2, column 1:"},
        BadProfile{"DuplicateKey", R"({"power": {}, "power": {"acPresent": false}})",
                   "power: the key is given twice in one object"},
        BadProfile{"DuplicateNestedKey", R"({"flash": {"wholeRomMap": [{"size": 1}, {"size": 1, "size": 2}]}})",
                   "flash.wholeRomMap[1].size: the key is given twice in one object"},
        BadProfile{"NotAnObject", "[1]", "profile: expected an object"},
        BadProfile{"UnknownTopKey", R"({"powr": {}})", "powr: unknown key (known here: description, smi"},
        BadProfile{"UnknownNestedKey", R"({"flash": {"wholeRomMap": [{"sise": 1}]}})",
                   "flash.wholeRomMap[0].sise: unknown key (known here: type, start, size, attributes)"},
        BadProfile{"WrongType", R"({"power": {"acPresent": 1}})", "power.acPresent: expected true or false"},
        BadProfile{"ByteOutOfRange", R"({"power": {"batteryPercent": 256}})",
                   "power.batteryPercent: expected a number from 0 to 255"},
        BadProfile{"Negative", R"({"pci": {"subsystemVendorId": -1}})", "pci.subsystemVendorId: expected a number"},
        BadProfile{"Fraction", R"({"flash": {"size": 1.5}})", "flash.size: expected a number"},
        BadProfile{"SizeTooLarge", R"({"flash": {"size": "4GiB"}})", "flash.size: expected a number from 0 to 4294967295"},
        BadProfile{"FlashOf1GiB", R"({"flash": {"size": "1GiB"}})",
                   "flash.size: 1073741824 bytes (1024 MiB) is outside what the simulated board supports "
                   "(128 KiB to 128 MiB)"},
        BadProfile{"FlashBelow128KiB", R"({"flash": {"size": "64K"}})", "flash.size: 65536 bytes (64 KiB) is outside"},
        BadProfile{"FlashNotWholeBlocks", R"({"flash": {"size": 16777472}})",
                   "flash.size: 16777472 bytes is not a whole number of 4096 bytes (4 KiB) blocks"},
        BadProfile{"BlockGroupsShortOfTheSize", R"({"flash": {"size": "1MiB", "blockGroups": [{"blockSize": "64K", "count": 15}]}})",
                   "flash.blockGroups: the blocks cover 983040 bytes (960 KiB), flash.size is 1048576 bytes (1 MiB)"},
        BadProfile{"BlockSizeNotInUnits", R"({"flash": {"size": "1MiB", "blockGroups": [{"blockSize": 100, "count": 1}]}})",
                   "flash.blockGroups[0].blockSize: 100 bytes is not a multiple of 256"},
        BadProfile{"NotHex", R"({"identity": {"vendorId": "0xZZ"}})", "identity.vendorId: expected a number"},
        BadProfile{"TextForList", R"({"acpi": {"otherTables": "SSDT"}})", "acpi.otherTables: expected a list"},
        BadProfile{"UnknownEnum", R"({"reservedMemory": {"source": "bios"}})",
                   "reservedMemory.source: expected one of 83h, ZENT, none"},
        BadProfile{"BadMapKey", R"({"hookPoints": {"results": {"three": 1}}})", "hookPoints.results.three: expected"},
        BadProfile{"ContentsMissing", R"({"flash": {"contents": "no-such.bin"}})",
                   "flash.contents: no-such.bin: cannot be read (No such file or directory)"},
        BadProfile{"ContentsEmptyName", R"({"flash": {"contents": ""}})", "flash.contents: empty file name"},
        BadProfile{"ContentsDirectory", R"({"flash": {"contents": "/"}})", "flash.contents: /: is a directory, not a file"},
        // The test program itself: far more than 128 KiB.
        BadProfile{"ContentsTooLarge", R"({"flash": {"size": "128K", "contents": "/proc/self/exe"}})",
                   "flash.contents: the file is larger than flash.size"},
        BadProfile{"StateIsNotConfiguration", R"({"flash": {"counters": {}}})", "flash.counters: unknown key"},
        BadProfile{"ReceivedWordsAreState", R"({"parameterWords": {"received": []}})",
                   "parameterWords.received: unknown key"},
        BadProfile{"BadGuid", R"({"variables": [{"guid": "382AF2BB", "name": "X"}]})",
                   "variable GUID \"382AF2BB\" is not 8-4-4-4-12 hex digits"}),
    [](const testing::TestParamInfo<BadProfile> &info) { return std::string(info.param.name); });

TEST(BoardProfile, TheCommittedProfilesLoad) {
  size_t loaded = 0;
  // TREVOK_SIM_BOARDS is a folder path supplied by the build, and only ".json" files in it count.
  for (const auto &entry : std::filesystem::directory_iterator(TREVOK_SIM_BOARDS)) {
    if (entry.path().extension() != ".json") continue;
    // SCOPED_TRACE puts the file's path on any failure in this iteration.
    SCOPED_TRACE(entry.path().string());
    EXPECT_NO_THROW(simtool::LoadBoardProfile(entry.path()));
    ++loaded;
  }
  // Without this check, an empty or wrongly named folder would let the test pass having loaded
  // nothing.
  EXPECT_GE(loaded, 1u);
}

TEST(BoardProfile, TheDefaultProfileIsTheDefaultBoard) {
  // default.json must reproduce the built-in defaults for each field compared below.
  const sim::Board board = simtool::LoadBoardProfile(std::filesystem::path(TREVOK_SIM_BOARDS) / "default.json").board;
  const sim::Board defaults;
  EXPECT_EQ(board.identity.modelName, defaults.identity.modelName);
  EXPECT_EQ(board.identity.biosVersion, defaults.identity.biosVersion);
  EXPECT_EQ(board.identity.vendorId, defaults.identity.vendorId);
  EXPECT_EQ(board.flash.size, defaults.flash.size);
  EXPECT_EQ(board.power.batteryPercent, defaults.power.batteryPercent);
}

TEST(BoardProfile, AMissingFileIsAProfileError) {
  // An unreadable file must surface as ProfileError too, the type that callers catch.
  EXPECT_THROW(simtool::LoadBoardProfile("/nonexistent/board.json"), ProfileError);
}

// A fault in a profile file names the file, then where in it.
TEST(BoardProfile, AFaultInAFileNamesTheFileAndTheLine) {
  // This is the same folder name as the contents test; the two run one after the other in a
  // process, and each removes it.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("profile-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "board.json") << "{\n  \"power\": {}\n  \"flash\": {}\n}\n";
  try {
    simtool::LoadBoardProfile(dir / "board.json");
    // ADD_FAILURE does not return, unlike FAIL, so the remove_all below still runs.
    ADD_FAILURE() << "accepted";
  } catch (const ProfileError &error) {
    // A fault from a file is the path, ": ", then the same text ParseBoardProfile gives for the
    // content.
    EXPECT_THAT(error.what(), testing::StartsWith((dir / "board.json").string() +
                                                  ": profile: not valid JSON at line 3, column 9: syntax error"));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
