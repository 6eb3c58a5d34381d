// The notes of a run whose driver returned FALSE, from a built record: the
// cause the tool knows comes first, then the trace's reasons or how to get
// them in the settings the run already has.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure_note.h"
#include "run_summary.h"

namespace {

using simtool::DriverAfterRun;
using simtool::DriverProgress;
using simtool::ReservedBuffers;

// 16u << 20 is 16777216, the "16777216 bytes, 16 MiB" the size notes quote; a BIOS image of
// exactly this size gets no size note, as the "the flash's size" case shows.
constexpr uint64_t kFlashBytes = 16u << 20;
// As boards/ec.json: 192 KiB reserved, the driver's buffers 128 + 64 KiB.
const DriverAfterRun kReserved{ReservedBuffers{0x30000, 0x20000, 0x10000}};
// The driver took the images in hand: the tool's causes are the run's.
const DriverProgress kTookImages{.judgedBiosImage = true, .tookEcImage = true, .passedSetup = true};

// One scenario. The fields are filled by position (name, arguments, imageBytes, notes, driver,
// iniSlot, iniOverride, secureBoard, log, progress), so a case that needs a later field must spell
// out every field before it. The defaults let most cases stop after notes.
struct NoteCase {
  const char *name;
  std::vector<std::string> arguments;  // empty: a capsule run
  // std::nullopt means the run had no image at all; a capsule with no BIOS gets its own note.
  std::optional<uint64_t> imageBytes;
  std::vector<std::string> notes;      // how each note starts, in order
  // The default has no reserved buffers, so there is no one-call limit for -ec; the "page buffers
  // grow" case relies on this.
  DriverAfterRun driver = {};
  bool iniSlot = false;                // a capsule's settings
  bool iniOverride = false;            // FlashINISettings before the run
  bool secureBoard = false;
  std::string log = {};
  // The refused-argument cases replace this with a progress that sets only refusedArgument, which
  // leaves the image flags false.
  DriverProgress progress = kTookImages;
};

std::vector<std::string> NotesOf(const NoteCase &c) {
  sim::Board board;
  // Two EC parts of 0x20000 make 0x40000 = 262144 bytes, the "this board's EC flash (262144 bytes,
  // 256 KiB)" in the EC notes.
  board.ec.parts = {0x20000, 0x20000};
  board.secureFlash.supported = c.secureBoard;
  simtool::RunRecord record;
  record.board = &board;
  // No arguments means the run was a capsule's.
  record.capsule = c.arguments.empty();
  if (record.capsule) {
    // In capsule notes this name takes the place of ShellFlashMain.
    record.runFunction = "UefrUzuviMain";
    // A FlashINISettings override with neither value set. iniOverride gives it a one-byte before
    // value, so the variable existed before the run, and that leads to the "settings a shell run
    // left" note.
    record.overrides.push_back({"FlashINISettings", std::nullopt, std::nullopt});
    if (c.iniOverride) record.overrides.back().before = std::vector<uint8_t>{'x'};
  }
  // The log path given here is the one the trace notes quote.
  const simtool::FailedRun run{record, c.arguments,         c.imageBytes, c.iniSlot, c.driver,
                               c.log,  "D/KESTRO-Secure.Log", c.progress};
  return simtool::FailureNotes(run);
}

void ExpectNotes(const NoteCase &c) {
  SCOPED_TRACE(c.name);
  const std::vector<std::string> notes = NotesOf(c);
  // The count is checked first and as an ASSERT, so the loop never indexes past either vector.
  // Each expected note need only be a prefix of the real note.
  ASSERT_EQ(notes.size(), c.notes.size()) << testing::PrintToString(notes);
  for (size_t i = 0; i < notes.size(); ++i) EXPECT_THAT(notes[i], testing::StartsWith(c.notes[i]));
}

// The fallback on a shell run when the tool knows no cause.
const std::string kShellHowTo = "ShellFlashMain returned FALSE; for the driver's reasons, run again with -dbg";

TEST(FailureNote, AToolOptionAmongTheDriverArgumentsComesFirst) {
  const NoteCase cases[] = {
      {"after the image",
       {"BIOS.bin", "--board", "b.json"},
       kFlashBytes,
       {"--board, an option of trevok-sim, went to the driver, which refuses it as an invalid command: trevok-sim's "
        "options come before the driver's arguments, which began at BIOS.bin",
        "the driver's trace in D/KESTRO-Secure.Log gives, innermost first: \"Invalid command\" (ProcessArgument)"},
       {},
       false,
       false,
       false,
       "===> ShellFlashMain\r\n<=== ProcessArgument (Invalid command)\r\n<=== ShellFlashMain\r\n",
       {.refusedArgument = "--board"}},
      {"with its value joined, after \"--\"", {"--keys=y", "-n"}, std::nullopt,
       {"--keys=y, an option of trevok-sim, went to the driver, which refuses it as an invalid command: trevok-sim's "
        "options come before the driver's arguments, which began after \"--\""},
       {}, false, false, false, "", {.refusedArgument = "--keys=y"}},
      {"a driver option of two dashes that is not the tool's", {"BIOS.bin", "--bored"}, kFlashBytes, {kShellHowTo}},
  };
  // Every case runs under its own SCOPED_TRACE name, so a failure says which case broke.
  for (const NoteCase &c : cases) ExpectNotes(c);
}

TEST(FailureNote, ACapsuleWithoutSettingsSaysSoAndNeverAdvisesSettingsItLacks) {
  const std::string noSettings = "the capsule holds no settings (its INI slot is empty), and the driver updates a "
                                 "BIOS only with them: hence \"Load ini config failed!\"; --ini FILE gives the "
                                 "capsule a platform.ini";
  // The 1000-byte case shows that a missing INI wins over a wrong BIOS size: only one note comes
  // out.
  const NoteCase cases[] = {
      {"a BIOS and nothing else", {}, kFlashBytes, {noSettings}},
      {"a BIOS of another size too: the settings fail first", {}, 1000, {noSettings}},
      {"no BIOS (the update goes on without settings)", {}, std::nullopt,
       {"UefrUzuviMain returned FALSE; the capsule holds no settings (its INI slot is empty), so the driver kept no "
        "log"}},
      {"settings in the INI slot: the log goes on there", {}, kFlashBytes,
       {"UefrUzuviMain returned FALSE; for the driver's reasons, switch its log on in the capsule's settings "
        "(\"[Log_file]\" with \"Flag=1\" and \"Level=2\" in the --ini file): its trace then goes to "
        "D/KESTRO-Secure.Log"},
       {}, true},
      {"settings a shell run left", {}, kFlashBytes,
       {"UefrUzuviMain returned FALSE; the driver's settings were the FlashINISettings variable a shell run left: "
        "for its reasons, switch its log on there"},
       {}, false, true},
  };
  for (const NoteCase &c : cases) ExpectNotes(c);
}

// The most -ec sends in one call is what the driver's buffer 1 holds in the
// reserved memory, as the driver says after the run.
TEST(FailureNote, AnEcImageLargerThanTheOneCallOrTheEcSaysWhichLimit) {
  // The limit is the reserved total less the second buffer: 0x30000 − 0x10000 = 0x20000 = 131072.
  // KiB is shown only for whole KiB, so 131073 has none.
  const std::string oneCall128 = "is larger than what -ec's one call takes here (131072 bytes, 128 KiB): the memory "
                                 "the firmware reserves for the tool's buffers (196608 bytes, 192 KiB), which does "
                                 "not grow, less the driver's second buffer (65536 bytes, 64 KiB); -ecp writes the "
                                 "image block by block";
  // The limit is inclusive: 0x20000 gives kShellHowTo, and 0x20001 gives the note. "/EC" counts as
  // -ec. With 300000 bytes, -ec names both limits in one note, while -ecp names only the EC flash.
  const NoteCase cases[] = {
      {"256 KiB", {"EC.bin", "-ec"}, 0x40000, {"the EC image EC.bin (262144 bytes, 256 KiB) " + oneCall128}, kReserved},
      {"one byte past", {"EC.bin", "-ec"}, 0x20001, {"the EC image EC.bin (131073 bytes) " + oneCall128}, kReserved},
      {"another reserved area", {"EC.bin", "/EC"}, 0x10001,
       {"the EC image EC.bin (65537 bytes) is larger than what -ec's one call takes here (65536 bytes, 64 KiB): the "
        "memory the firmware reserves for the tool's buffers (98304 bytes, 96 KiB), which does not grow, less the "
        "driver's second buffer (32768 bytes, 32 KiB)"},
       DriverAfterRun{ReservedBuffers{0x18000, 0x10000, 0x8000}}},
      {"larger than the EC too", {"EC.bin", "-ec"}, 300000,
       {"the EC image EC.bin (300000 bytes) is larger than this board's EC flash (262144 bytes, 256 KiB), and than "
        "what -ec's one call takes here (131072 bytes, 128 KiB)"},
       kReserved},
      {"larger than the EC, block by block", {"EC.bin", "-ecp"}, 300000,
       {"the EC image EC.bin (300000 bytes) is larger than this board's EC flash (262144 bytes, 256 KiB)"}, kReserved},
      {"what one call takes", {"EC.bin", "-ec"}, 0x20000, {kShellHowTo}, kReserved},
      {"page buffers grow", {"EC.bin", "-ec"}, 0x40000, {kShellHowTo}},
      {"block by block within the EC", {"EC.bin", "-ecp"}, 0x40000, {kShellHowTo}, kReserved},
  };
  // Cases run in order; each builds its own board in NotesOf.
  for (const NoteCase &c : cases) ExpectNotes(c);
}

TEST(FailureNote, AnImageNotOfTheFlashSizeSaysWhatTheDriverTakes) {
  // Shared by the plain smaller case and the one with a trace, where the trace note follows it.
  const std::string smaller = "BIOS.bin (100 bytes) is smaller than this board's flash (16777216 bytes, 16 MiB): "
                              "with no region selected, the driver takes a BIOS image of the whole ROM";
  // Selecting a region (DriverAfterRun{{}, true}), passing -ecb, or a secure board each suppress
  // the size note. A capsule's BIOS slot is named "the BIOS slot's image". 20u << 20 is 20971520.
  const NoteCase cases[] = {
      {"empty", {"BIOS.bin"}, 0,
       {"BIOS.bin (0 bytes) is empty: the driver takes a BIOS image of the whole ROM, the size of this board's flash "
        "(16777216 bytes, 16 MiB)"}},
      {"smaller (and within the EC's size)", {"BIOS.bin"}, 100, {smaller}},
      {"smaller, with the trace", {"BIOS.bin"}, 100,
       {smaller, "the driver's trace in D/KESTRO-Secure.Log gives, innermost first: \"BVDT not found\" (GetBvdt)"},
       {}, false, false, false, "===> ShellFlashMain\r\n<=== GetBvdt (BVDT not found)\r\n<=== ShellFlashMain\r\n"},
      {"smaller, a region selected", {"BIOS.bin"}, 100, {kShellHowTo}, DriverAfterRun{{}, true}},
      {"larger", {"BIOS.bin"}, 20u << 20,
       {"BIOS.bin (20971520 bytes, 20 MiB) is larger than this board's flash (16777216 bytes, 16 MiB): the driver "
        "takes a BIOS image of the whole ROM, with an EC image in front of it only under -ecb, -ecbp or -eob"}},
      {"larger, with -ecb", {"BIOS.bin", "-ecb"}, 20u << 20, {kShellHowTo}},
      {"larger, on a secure board (a capsule)", {"CAP.bin"}, kFlashBytes + 136, {kShellHowTo}, {}, false, false, true},
      {"a capsule's BIOS slot", {}, 1000000,
       {"the BIOS slot's image (1000000 bytes) is smaller than this board's flash"}, {}, true},
      {"the flash's size", {"BIOS.bin"}, kFlashBytes, {kShellHowTo}},
  };
  // Cases run in order, each under its own trace name.
  for (const NoteCase &c : cases) ExpectNotes(c);
}

// The summary breaks a long note at blanks within 80 columns.
TEST(FailureNote, ALongNoteWrapsWithinTheSummarysColumns) {
  // A 256 KiB image under -ec with kReserved gives the long two-limit note from the EC test.
  const NoteCase ec{"", {"EC.bin", "-ec"}, 0x40000, {}, kReserved};
  sim::Board board;
  simtool::RunRecord record;
  record.board = &board;
  record.notes = NotesOf(ec);
  // The note must be long enough that wrapping it is certain.
  ASSERT_GT(record.notes.front().size(), 200u);
  const std::string summary = simtool::FormatSummary(record);
  size_t noteLines = 0;
  // Each pass takes the text up to the next '\n'. The loop ends only when the summary ends in a
  // newline: the last find then returns size − 1, and start reaches size.
  for (size_t start = 0, end; start < summary.size(); start = end + 1) {
    end = summary.find('\n', start);
    const std::string line = summary.substr(start, end - start);
    EXPECT_LE(line.size(), 80u) << line;
    // A note's first line starts with "note ". Its continuation lines are indented to column 12,
    // where the summary's values start (as in "flash       3 block reads"). These are counted only
    // after a note line has been seen.
    noteLines += line.starts_with("note ") || (noteLines != 0 && line.starts_with("            "));
  }
  // A note of over 200 characters, wrapped into the value column, must span at least four lines.
  EXPECT_GE(noteLines, 4u) << summary;
}

}  // namespace
