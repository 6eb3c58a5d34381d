// The failure notes of whole runs: what the run reached, read from its calls
// and its console, decides which cause comes first, and no advice names an
// option the run cannot take. Each run has a process of its own (the driver
// is loaded once per process), forked: no built tool is needed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "firmware/images/pack_records.h"
#include "driver_trace.h"
#include "sample_rom.h"
#include "sim_run.h"
#include "support/host_files.h"
#include "tool_options.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Directory of board description files, given by the build as TREVOK_SIM_BOARDS and joined with a
// file name after --board.
const std::string kBoards = TREVOK_SIM_BOARDS;

// A front end's file holding a package whose filter allows no option.
std::string PackageWithoutAllowedOptions(const std::vector<uint8_t> &image) {
  // Every field not set below stays zero. The image is appended right after the header, so it
  // begins `sizeof pack` bytes past the header's start.
  RomPackInfo pack = {};
  std::memcpy(pack.Signature, "$ROM_PACK", sizeof pack.Signature);
  pack.DataOffset = sizeof pack;
  pack.DataSize = static_cast<UINT32>(image.size());
  // 512 filler bytes come before the header, so the package is not at the file's start.
  std::string file(512, '\xCC');
  file.append(reinterpret_cast<const char *>(&pack), sizeof pack);
  file.append(image.begin(), image.end());
  return file;
}

// The child's writes moved the file offset it shares with the parent through fork, so the file is
// rewound before it is read from the start.
std::string ReadAll(std::FILE *file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  // Reads in 4096-byte chunks until fread returns 0, at end of file or on error.
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) != 0;) text.append(buffer, got);
  return text;
}

// The summary's notes, each as one line again.
std::vector<std::string> Notes(const std::string &summary) {
  // A line beginning "note" padded to 12 columns starts a note, with its text taken from column
  // 12. Following lines indented by 12 spaces continue it, joined with one blank. Any other line
  // ends the note, so a later indented line is not added to it.
  std::vector<std::string> notes;
  bool inNote = false;
  for (size_t start = 0; start < summary.size();) {
    const size_t end = summary.find('\n', start);
    const std::string line = summary.substr(start, end - start);
    if (line.starts_with("note        ")) {
      notes.push_back(line.substr(12));
      inNote = true;
    } else if (inNote && line.starts_with("            ")) {
      notes.back() += " " + line.substr(12);
    } else {
      inNote = false;
    }
    start = end + 1;
  }
  return notes;
}

class FailureNoteRun : public testing::Test {
 protected:
  void SetUp() override {
    // Every file below is cut from or sized against this one sample ROM, built for a default
    // board.
    const std::vector<uint8_t> rom = simtool::BuildSampleRom(sim::Board{}, {.version = "1.01.00"});
    trevok_test::WriteHostFile(Path("BIOS.bin"), std::string(rom.begin(), rom.end()));
    // The ROM plus 4096 bytes: the notes expect 16781312 bytes, 4096 more than the 16777216-byte
    // flash.
    trevok_test::WriteHostFile(Path("BIG.bin"), std::string(rom.begin(), rom.end()) + std::string(4096, 'B'));
    // The ROM's last MiB, with its platform info (BVDT).
    trevok_test::WriteHostFile(Path("TAIL.bin"), std::string(rom.end() - (1 << 20), rom.end()));
    trevok_test::WriteHostFile(Path("SMALL.bin"), std::string(100, 'S'));
    trevok_test::WriteHostFile(Path("EXTEC.bin"), std::string(0x185A0, 'E'));
    // 200 << 10 is 204800 bytes, quoted as "200 KiB" in the -ec case's note.
    trevok_test::WriteHostFile(Path("EC200K.bin"), std::string(200 << 10, 'E'));
    trevok_test::WriteHostFile(Path("empty.bin"), "");
    trevok_test::WriteHostFile(Path("capsule.ini"), "[FlashComplete]\nAction=2\n");
    // The package built above, given with --front-end in the case whose note says its filter
    // allows no option.
    trevok_test::WriteHostFile(Path("Flash.efi"), PackageWithoutAllowedOptions(rom));
    // A board file in the test directory, read through "--board FILE:ec-battery.json". Its run is
    // expected to stop at the same AC warning as on-battery.json.
    trevok_test::WriteHostFile(Path("ec-battery.json"), R"({"ec": {"present": true, "parts": ["128K", "128K"]},
        "power": {"acPresent": false, "batteryPresent": true, "batteryBound": 20, "batteryPercent": 15}})");
  }

  std::string Path(const std::string &name) const { return (dir_.Path() / name).string(); }

  // The run's notes; "FILE:" in an argument becomes the file's path.
  std::vector<std::string> NotesOf(const std::string &arguments) {
    // Options placed before each case's own words: no console output, no keys read, and all files
    // in the test directory.
    std::vector<std::string> words = {"--quiet", "--no-input", "--dir", dir_.Path().string()};
    for (size_t start = 0; start < arguments.size();) {
      // `std::min` turns npos from the last word into the text's end. Two blanks in a row would
      // yield an empty word.
      const size_t end = std::min(arguments.find(' ', start), arguments.size());
      std::string word = arguments.substr(start, end - start);
      if (word.starts_with("FILE:")) word = Path(word.substr(5));
      words.push_back(word);
      start = end + 1;
    }
    // Both files are opened before fork, so the child writes into files the parent can still read
    // once the child has exited.
    std::FILE *out = std::tmpfile(), *err = std::tmpfile();
    const pid_t child = fork();
    // In the child: run the tool, flush its output, and leave with _exit. _exit skips the test
    // framework's teardown and stdio flushing, which is why the two flushes come first.
    if (child == 0) {
      const int exitCode = simtool::RunTrevokSim(simtool::ParseToolOptions(words), out, err);
      std::fflush(out);
      std::fflush(err);
      _exit(exitCode);
    }
    int status = 0;
    // Every case here must end as a failed run (kRunFalse). The error stream and summary are
    // printed when one does not.
    EXPECT_EQ(waitpid(child, &status, 0), child);
    const std::string summary = ReadAll(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == simtool::kRunFalse) << ReadAll(err) << summary;
    std::fclose(out);
    std::fclose(err);
    // Removes the driver's log so the next case starts without it. std::remove also takes away the
    // empty directory a Folder case made, and the read-only file, since both go through the
    // directory's permissions.
    std::remove(Path(simtool::kDriverLogFile).c_str());
    return Notes(summary);
  }

  // Each test gets a new fixture, so SetUp rewrites every file into a new directory.
  trevok_test::TempDirectory dir_{"failure-note-run"};
};

// A platform check (model, version, OEM version, secure images only) stops a
// shell run before the driver judges the image's size: what stopped it comes
// first, the size after it; a run that reached the size check (1Ah began the
// update) keeps the size first. A secure board's shell run takes only a
// signed capsule. A run given -dbg whose log could not be written is told so,
// never to use -dbg; under -sdbg the trace is read from the console.
TEST_F(FailureNoteRun, TheFirstNoteIsAStepTheRunReachedAndNoAdviceNamesWhatItCannotTake) {
  // Prefixes shared by several cases. Each note is matched only by how it starts.
  const std::string onBattery = "--board " + kBoards + "/on-battery.json ";
  const std::string powerBox = "the driver stopped where its console ends: \"Warning: No AC Connected. This process";
  const std::string alsoSmall = "Also: SMALL.bin (100 bytes) is smaller than this board's flash";
  const std::string board = "--board " + kBoards + "/";
  const std::string log = Path(simtool::kDriverLogFile);
  const std::string trace = "the driver's trace in " + log + " gives, innermost first: ";
  const std::string versionRefused =
      "the driver stopped where its console ends: \"The version of ROM file is not newer than current BIOS.\"";
  const std::string alsoTail = "Also: TAIL.bin (1048576 bytes, 1 MiB) is smaller than this board's flash";
  const std::string capsuleOnly = "in a shell run this board takes only a signed capsule, which its firmware checks";
  const std::string unwritten = "the run was given -dbg, but the driver could not write its log " + log + ": ";
  // What is placed at the log's path before a case runs, so that -dbg cannot write its log there.
  enum class InTheLogsPlace { Nothing, Folder, ReadOnlyFile };
  struct Case {
    std::string arguments;
    // Each expected prefix must match the note at the same position, so the order of causes is
    // checked too.
    std::vector<std::string> notes;  // how each note starts, in order
    std::vector<std::string> never;  // in no note
    InTheLogsPlace inTheLogsPlace = InTheLogsPlace::Nothing;
  };
  const Case cases[] = {
      {onBattery + "SMALL.bin", {powerBox, alsoSmall}, {"no region selected"}},
      {onBattery + "SMALL.bin -dbg",
       {"the driver's trace in " + Path("KESTRO-Secure.Log") +
            " gives, innermost first: \"Default\" (CheckPowerStatus), \"Power check failed\" (ShellFlashMain)",
        alsoSmall},
       {"no region selected"}},
      {"--board FILE:ec-battery.json EC200K.bin -ec",
       {powerBox, "Also: the EC image EC200K.bin (204800 bytes, 200 KiB) is larger than what -ec's one call takes"},
       {}},
      {"BIOS.bin -zzz --quiet",
       {"the driver stopped where its console ends: \"Error command: -zzz (Invalid command)\"",
        "Also: --quiet, an option of trevok-sim, is among the driver's arguments, which began at BIOS.bin"},
       {"refuses it"}},
      {"--capsule --bios FILE:BIG.bin --ini FILE:capsule.ini",
       {"the BIOS slot's image (16781312 bytes, 16388 KiB) is larger than this board's flash (16777216 bytes, 16 MiB): "
        "the driver takes a BIOS image of the whole ROM; a capsule's EC image goes in its EC slot (--slot ec=FILE)"},
       {"-ecb", "-eob"}},
      {"--board " + kBoards + "/shared-ec.json EXTEC.bin -extec:EXTEC.bin",
       {"ShellFlashMain returned FALSE; for the driver's reasons, run again with -dbg"},
       {"region selected", "smaller than"}},
      {"--capsule --bios FILE:empty.bin --ini FILE:capsule.ini",
       {"the BIOS slot's image (0 bytes) is empty, and the capsule carries no other image"},
       {"-dbg"}},
      {"--board " + kBoards + "/ec.json empty.bin -ecp",
       {"the EC image empty.bin (0 bytes) is empty: -ecp takes an EC image of up to this board's EC flash (262144 "
        "bytes, 256 KiB)"},
       {}},
      {onBattery + "--front-end Flash.efi",
       {"ShellFlashMain returned FALSE; for the driver's reasons a run needs -dbg (its trace then goes to " +
        Path("KESTRO-Secure.Log") + "), which this package's option filter refuses (it allows no option): "
        "trevok-pack's --allowed names the options a package lets a user give (--allowed -dbg)"},
       {"run again with -dbg", "[Log_file]"}},
      {board + "newer-bios.json BIG.bin",
       {versionRefused, "Also: BIG.bin (16781312 bytes, 16388 KiB) is larger than this board's flash"},
       {}},
      {board + "another-model.json TAIL.bin",
       {"the driver stopped where its console ends: \"Error: Model name not match.\"", alsoTail},
       {}},
      {board + "quor.json --keys n,enter TAIL.bin -dbg",
       {trace + "\"OEM Version check not pass\" (Func_PlatformCheck)", alsoTail},
       {}},
      {board + "secure.json TAIL.bin",
       {"the driver stopped where its console ends: \"It only supports to flash secure BIOS on current platform.",
        alsoTail + " (16777216 bytes, 16 MiB): " + capsuleOnly},
       {"whole ROM"}},
      {board + "secure-esp.json empty.bin -dbg",
       {trace + "\"Platform only support secure capsule\" (LimitationCheck)",
        "Also: empty.bin (0 bytes) is empty: " + capsuleOnly},
       {"whole ROM"}},
      {board + "default.json TAIL.bin",
       {"TAIL.bin (1048576 bytes, 1 MiB) is smaller than this board's flash (16777216 bytes, 16 MiB): with no region "
        "selected, the driver takes a BIOS image of the whole ROM"},
       {}},
      {board + "newer-bios.json TAIL.bin -dbg",
       {versionRefused, unwritten + "its path is a directory, not a file", alsoTail},
       {"run again"},
       InTheLogsPlace::Folder},
      {board + "shared-ec.json EXTEC.bin -extec:EXTEC.bin -sdbg -dbg",
       {"the driver's trace on its console (-sdbg) gives, innermost first: \"EC not allow to update\"",
        unwritten + "it is read-only"},
       {"run again"},
       InTheLogsPlace::ReadOnlyFile},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments);
    // A directory at the log's path, reported as "its path is a directory, not a file".
    if (c.inTheLogsPlace == InTheLogsPlace::Folder) std::filesystem::create_directory(log);
    if (c.inTheLogsPlace == InTheLogsPlace::ReadOnlyFile) {
      // An empty file with mode 0444, reported as read-only.
      trevok_test::WriteHostFile(log, "");
      chmod(log.c_str(), 0444);
    }
    const std::vector<std::string> notes = NotesOf(c.arguments);
    // On a count mismatch the notes are printed and the per-note checks are skipped, so
    // `c.notes[i]` is never indexed past its end.
    EXPECT_EQ(notes.size(), c.notes.size()) << testing::PrintToString(notes);
    if (notes.size() != c.notes.size()) continue;
    for (size_t i = 0; i < notes.size(); ++i) {
      EXPECT_THAT(notes[i], StartsWith(c.notes[i]));
      // Checks every note, not just the first, against each phrase the case forbids.
      for (const std::string &wrong : c.never) EXPECT_THAT(notes[i], Not(HasSubstr(wrong)));
    }
  }
}

}  // namespace
