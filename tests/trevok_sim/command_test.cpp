// trevok-sim, trevok-sample-rom and trevok-pack as built, run the way a
// person runs them (standard input empty, output to files): help, refusals,
// and whole runs that end with the summary.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver_trace.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// A word for the shell, whatever it holds.
std::string Quoted(const std::string &word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

class TrevokSimCommand : public testing::Test {
 protected:
  TrevokSimCommand() { fs::create_directories(Volume()); }

  fs::path Volume() const { return dir_.Path() / "volume"; }

  Outcome Run(const std::string &program, const std::string &arguments) {
    const fs::path out = dir_.Path() / "out.txt", err = dir_.Path() / "err.txt";
    const std::string command =
        program + " " + arguments + " </dev/null >" + out.string() + " 2>" + err.string();
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(err)};
  }
  Outcome Sim(const std::string &arguments) { return Run(TREVOK_SIM_EXE, arguments); }
  // scripts/demo on the tools as built, its sample image in the test's directory.
  Outcome Demo(const std::string &arguments) {
    return Run("DEMO_TOOLS=" + Quoted(fs::path(TREVOK_SIM_EXE).parent_path().string()) +
                   " DEMO_WORK=" + Quoted((dir_.Path() / "demo").string()) + " " + TREVOK_DEMO_SCRIPT,
               arguments);
  }

  // trevok-sim on a pseudo-terminal of the given size, standard input empty:
  // what reached the terminal, and standard error.
  Outcome OnTerminal(const std::vector<std::string> &arguments, unsigned short columns, unsigned short rows) {
    std::vector<char *> argv{const_cast<char *>(TREVOK_SIM_EXE)};
    for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string err = (dir_.Path() / "err.txt").string();
    winsize size{rows, columns, 0, 0};
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
      const int input = open("/dev/null", O_RDONLY);
      const int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(input, STDIN_FILENO);
      dup2(errors, STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    std::string screen;
    char buffer[4096];
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) screen.append(buffer, static_cast<size_t>(got));
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, screen, Read(err)};
  }

  static std::string Read(const fs::path &path) { return trevok_test::ReadHostFile(path).value_or(""); }

  trevok_test::TempDirectory dir_{"trevok-sim"};
};

const std::string kBoards = TREVOK_SIM_BOARDS;

// The entries of one summary row ("note", "problem"), each as one line again
// (the summary breaks them at 80 columns), one per line.
std::string SummaryEntries(const std::string &out, const std::string &label) {
  const std::string head = label + std::string(12 - label.size(), ' '), indent(12, ' ');
  std::string entries;
  bool inEntry = false;
  for (size_t start = 0; start < out.size();) {
    const size_t end = std::min(out.find('\n', start), out.size());
    const std::string line = out.substr(start, end - start);
    if (line.starts_with(head)) {
      entries += (entries.empty() ? "" : "\n") + line.substr(12);
      inEntry = true;
    } else if (inEntry && line.starts_with(indent)) {
      entries += " " + line.substr(12);
    } else {
      inEntry = false;
    }
    start = end + 1;
  }
  return entries;
}

// The lines of a text wider than 80 columns (UTF-8 counted by characters).
std::vector<std::string> WiderThan80(const std::string &text) {
  std::vector<std::string> wide;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    const auto columns = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
    if (columns > 80) wide.push_back(line);
    start = end + 1;
  }
  return wide;
}


// Every path trevok-sim takes, with each kind of bad path: a message that
// names the path and the reason, exit code 2, never an abort.
TEST_F(TrevokSimCommand, RefusesEveryKindOfBadPathOfEveryPathOption) {
  const fs::path dir = dir_.Path();
  fs::create_directories(Volume() / "adir");
  trevok_test::WriteHostFile(dir / "file.bin", "x");
  // Sparse files just past each use's limit.
  for (const auto &[name, size] : {std::pair{"big.json", (1u << 20) + 1}, std::pair{"big.bin", (256u << 20) + 1},
                                   std::pair{"big-rom.bin", (128u << 20) + 1}}) {
    trevok_test::WriteHostFile(dir / name, "");
    fs::resize_file(dir / name, size);
  }
  const std::string missing = (dir / "none.bin").string(), inFile = (dir / "file.bin" / "x").string();
  // Neither a FIFO, nor a socket, nor a device is opened: refused at once.
  const std::string fifo = (dir / "pipe").string(), socketPath = (dir / "socket").string();
  const trevok_test::SpecialFiles special(fifo, socketPath);
  ASSERT_EQ(mkfifo((Volume() / "pipe.bin").c_str(), 0600), 0);
  struct Case {
    std::string arguments;
    std::string message;
  };
  std::vector<Case> cases = {
      {"--board ''", "\"\": empty file name"},
      {"--board " + dir.string(), dir.string() + ": is a directory, not a file"},
      {"--board " + missing, missing + ": cannot be read (No such file or directory)"},
      {"--board " + inFile, inFile + ": cannot be read (Not a directory)"},
      {"--board " + (dir / "big.json").string(), "big.json: too large (1048577 bytes; this use takes at most 1048576)"},
      {"--dir ''", "\"\": empty directory name"},
      {"--dir " + (dir / "file.bin").string(), "file.bin: not a directory"},
      {"--dir " + missing, missing + ": not a directory (No such file or directory)"},
      {"--dir " + inFile, inFile + ": not a directory (Not a directory)"},
      {"--dir " + Volume().string() + " ''", "the image file name (the driver's first argument) is empty"},
      {"--dir " + Volume().string() + " adir -u", "adir: is a directory on the volume, not an image file"},
      {"--dir " + Volume().string() + " ADIR", "ADIR: is a directory on the volume, not an image file"},
      {"--dir " + Volume().string() + " pipe.bin",
       "pipe.bin: is a FIFO, not a regular file (on the volume, as the image file)"},
      {"--board " + fifo, fifo + ": is a FIFO, not a regular file"},
      {"--board " + socketPath, socketPath + ": is a socket, not a regular file"},
      {"--board /dev/zero", "/dev/zero: is a character device, not a regular file"},
  };
  for (const char *option : {"--bios ", "--ini ", "--slot ec="}) {
    cases.push_back({option + std::string("''"), "\"\": empty file name"});
    cases.push_back({option + dir.string(), dir.string() + ": is a directory, not a file"});
    cases.push_back({option + missing, missing + ": cannot be read (No such file or directory)"});
    cases.push_back({option + inFile, inFile + ": cannot be read (Not a directory)"});
    cases.push_back({option + (dir / "big.bin").string(), "big.bin: too large (268435457 bytes; this use takes at most 134217728)"});
    cases.push_back({option + fifo, fifo + ": is a FIFO, not a regular file"});
    cases.push_back({option + socketPath, socketPath + ": is a socket, not a regular file"});
  }
  const std::pair<std::string, std::string> contents[] = {
      {"", "flash.contents: empty file name"},
      {dir.string(), "flash.contents: " + dir.string() + ": is a directory, not a file"},
      {missing, "flash.contents: " + missing + ": cannot be read (No such file or directory)"},
      {inFile, "flash.contents: " + inFile + ": cannot be read (Not a directory)"},
      {(dir / "big-rom.bin").string(), "flash.contents: " + (dir / "big-rom.bin").string() + ": too large (134217729"},
      {fifo, "flash.contents: " + fifo + ": is a FIFO, not a regular file"},
  };
  for (size_t i = 0; i < std::size(contents); ++i) {
    const fs::path profile = dir / ("contents" + std::to_string(i) + ".json");
    trevok_test::WriteHostFile(profile, R"({"flash": {"contents": ")" + contents[i].first + R"("}})");
    cases.push_back({"--board " + profile.string(), profile.string() + ": " + contents[i].second});
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome outcome = Sim("--no-input " + c.arguments);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_THAT(outcome.err, HasSubstr(c.message));
    EXPECT_THAT(outcome.out, testing::Not(HasSubstr("summary")));
  }
}

// The driver takes an image name of up to 127 characters and options that
// join to up to 511: trevok-sim says so before the run rather than leave the
// driver to refuse a valid option as an invalid command.
TEST_F(TrevokSimCommand, SaysBeforeTheRunThatTheCommandLineIsTooLong) {
  std::string options;
  for (int i = 0; i < 150; ++i) options += " -all";  // 750 characters joined
  const Outcome longLine = Sim("--no-input --dir " + Volume().string() + " BIOS.bin" + options + " -n");
  EXPECT_EQ(longLine.exitCode, 2);
  EXPECT_THAT(longLine.err, HasSubstr("its options join to 753 characters (each after a blank); the driver accepts "
                                      "at most 511"));
  EXPECT_EQ(longLine.out, "");
  const Outcome longName = Sim("--no-input --dir " + Volume().string() + " " + std::string(100000, 'a') + " -n");
  EXPECT_EQ(longName.exitCode, 2);
  EXPECT_THAT(longName.err,
              HasSubstr("the image file name is 100000 characters long; the driver accepts at most 127"));
}

TEST_F(TrevokSimCommand, HelpNamesTheOptionsAndTheExitCodes) {
  const Outcome help = Sim("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char *text : {"usage: trevok-sim", "--board FILE", "--keys LIST", "--bios FILE", "Exit status"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

TEST_F(TrevokSimCommand, RefusesBadInputWithExitCodeTwo) {
  trevok_test::WriteHostFile(dir_.Path() / "bad.json", R"({"power": {"batteryPercent": 300}})");
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"--board " + (dir_.Path() / "bad.json").string(), "power.batteryPercent: expected a number from 0 to 255"},
      {"--board " + (dir_.Path() / "none.json").string(), "none.json: cannot be read"},
      {"--frobnicate", "unknown option --frobnicate"},
      {"--board", "--board needs FILE"},
      {"--keys yes", "--keys: unknown key \"yes\""},
      {"--dir " + (dir_.Path() / "missing").string(), "missing: not a directory"},
      {"--bios " + (dir_.Path() / "missing.bin").string(), "missing.bin: cannot be read"},
      {"--slot tpm=x", "--slot wants NAME=FILE"},
      {"--slot frob=x", "--slot wants NAME=FILE with a known slot name: bios, ini, ec, "},
      {"--capsule --dir " + Volume().string(), "--capsule: the capsule has no image and no settings"},
      {"--capsule --no-progress --bios " + (dir_.Path() / "empty.bin").string() + " --dir " + Volume().string(),
       "--capsule: the capsule has no image and no settings"},
      {"--capsule --ini " + (dir_.Path() / "empty.bin").string() + " --dir " + Volume().string(),
       "--capsule: the capsule has no image and no settings: " + (dir_.Path() / "empty.bin").string() +
           ", given for its ini slot, is an empty file"},
  };
  trevok_test::WriteHostFile(dir_.Path() / "empty.bin", "");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome outcome = Sim(c.arguments);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out.find("summary"), std::string::npos);
  }
}

// The demo's run: a sample image for the default board, flashed whole in
// shell mode; the console in plain text, then the summary.
TEST_F(TrevokSimCommand, UpdatesTheBiosOfTheDefaultBoardAndSummarises) {
  const Outcome rom = Run(TREVOK_SAMPLE_ROM_EXE, "--board " + kBoards + "/default.json " + (Volume() / "BIOS.bin").string());
  ASSERT_EQ(rom.exitCode, 0) << rom.err;
  EXPECT_EQ(fs::file_size(Volume() / "BIOS.bin"), 16u * 1024 * 1024);

  const Outcome run = Sim("--board " + kBoards + "/default.json --dir " + Volume().string() + " --plain -- BIOS.bin");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const size_t summary = run.out.find("---- trevok-sim summary ----\n");
  ASSERT_NE(summary, std::string::npos) << run.out;
  const std::string console = run.out.substr(0, summary);
  const std::string tail = run.out.substr(summary);
  for (const char *text : {"Start BIOS Update\n", "100%\n", "Update BIOS completed.\n", "Update Progress: Completed\n"})
    EXPECT_NE(console.find(text), std::string::npos) << text << "\n" << console;
  EXPECT_EQ(console.find('\r'), std::string::npos) << "plain text: each line as it ends";
  for (const char *text : {
           "board       default board\n            model \"TRV Simulated 14\", BIOS \"1.00.00\", vendor 7A84h\n",
           "run         ShellFlashMain returned TRUE, then EndProgram",
           "sequence    83h 10h 1Fh(01h) 11h 1Eh ",
           " 1Fh(03h) [",
           " block reads and writes] 1Fh(0Ah) 1Ah\n            1Fh(00h) 16h\n",
           "the flash now equals BIOS.bin\n",
           "flash hardware estimate ",
           "1Ah reports (1,0) (2,1) (action, status)\n",
           "completion  action 02h \"Reboot\", status 01h \"Flash Entire\"\n",
       })
    EXPECT_NE(tail.find(text), std::string::npos) << text << "\n" << tail;
  EXPECT_EQ(tail.find("problem"), std::string::npos) << tail;
}

// The boards of the pre-flash checks: the sample image (the default board's
// model, BIOS 1.01.00) refused on another model and under a newer BIOS before
// anything is written, flashed over an older BIOS; the Quor laptop asks for
// 'Y' before it takes the older image.
TEST_F(TrevokSimCommand, TheCheckBoardsRefuseOrFlashTheSampleImage) {
  ASSERT_EQ(Run(TREVOK_SAMPLE_ROM_EXE, (Volume() / "BIOS.bin").string()).exitCode, 0);
  struct CheckBoard {
    const char *board;
    const char *keys;
    int exitCode;
    const char *shown;
  };
  const CheckBoard boards[] = {
      {"another-model", "", 1, "Error:\n    Model name not match.\n"},
      {"newer-bios", "", 1, "The version of ROM file is not newer than current BIOS.\n"},
      {"older-bios", "", 0, "Update BIOS completed.\n"},
      {"quor", "--keys y ", 0, "Quor does not recommend flashing your BIOS to an older version.\n"},
  };
  for (const CheckBoard &c : boards) {
    const Outcome run = Sim("--board " + kBoards + "/" + c.board + ".json --plain " + c.keys + "--dir " +
                            Volume().string() + " -- BIOS.bin");
    EXPECT_EQ(run.exitCode, c.exitCode) << c.board << "\n" << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.shown)) << c.board;
    if (c.exitCode != 0) EXPECT_THAT(run.out, HasSubstr("flash       nothing read or written")) << c.board;
  }
}

// -u asks before the update: a scripted 'n' ends it with nothing written;
// with no key at all the run ends with a problem (see below).
TEST_F(TrevokSimCommand, AnswersThePromptFromTheKeyList) {
  ASSERT_EQ(Run(TREVOK_SAMPLE_ROM_EXE, (Volume() / "BIOS.bin").string()).exitCode, 0);
  const Outcome refused = Sim("--keys n --dir " + Volume().string() + " -- BIOS.bin -u");
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_NE(refused.out.find("Do you want to flash BIOS? (Y/N)\n"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("Exit by user.\n"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("1 key(s) read"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("flash       nothing read or written"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("status 00h \"AP Terminated\""), std::string::npos) << refused.out;

  const Outcome unanswered = Sim("--dir " + Volume().string() + " -- BIOS.bin -u");
  EXPECT_EQ(unanswered.exitCode, 3);
  EXPECT_THAT(unanswered.out, HasSubstr("problem     the driver waits for a key at "));
}

// A prompt that neither --keys, standard input nor --default-key answers:
// the problem, on standard error as it happens and in the summary, names the
// prompt as the console shows it (framed or not) and the ways to give a key,
// and speaks of no test; exit 3.
TEST_F(TrevokSimCommand, APromptNothingAnswersIsAProblemInTheUsersWords) {
  const std::string quor = "--board " + kBoards + "/quor.json ";
  ASSERT_EQ(Run(TREVOK_SAMPLE_ROM_EXE, (Volume() / "BIOS.bin").string()).exitCode, 0);
  ASSERT_EQ(Run(TREVOK_SAMPLE_ROM_EXE, quor + "--model OTHER " + (Volume() / "OTHER.bin").string()).exitCode, 0);
  struct Case {
    std::string arguments;
    std::string prompt;
    std::string terminal;  // how the problem offers the terminal
  };
  const std::string onTerminal = "or run trevok-sim on a terminal and type them";
  const Case cases[] = {
      {"BIOS.bin -u", "Dangerous! Do you want to flash BIOS? (Y/N)", onTerminal},
      {"--no-input -- BIOS.bin -u", "Dangerous! Do you want to flash BIOS? (Y/N)",
       "or run trevok-sim on a terminal without --no-input and type them"},
      {quor + "--keys n BIOS.bin", "Press any key to exit", onTerminal},
      {quor + "OTHER.bin", "press any key to exit.", onTerminal},  // the last line of a red box
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome run = Sim("--plain --dir " + Volume().string() + " " + c.arguments);
    EXPECT_EQ(run.exitCode, 3);
    const std::string problem = "the driver waits for a key at \"" + c.prompt +
                                "\" and no key is left to answer it: give keys with --keys LIST or --default-key "
                                "KEY, " + c.terminal;
    EXPECT_EQ(run.err, "trevok-sim: " + problem + "\n");
    EXPECT_EQ(SummaryEntries(run.out, "problem"), problem);
    const size_t summary = run.out.find("---- trevok-sim summary ----\n");
    ASSERT_NE(summary, std::string::npos) << run.out;
    EXPECT_THAT(WiderThan80(run.out.substr(summary)), testing::IsEmpty());
    EXPECT_THAT(run.out.substr(0, summary), HasSubstr(c.prompt));
  }
}

// A file too large for its use is refused with that use's own limit, in the
// file reader's one wording, whatever its size: a BIOS image for trevok-pack
// and a slot file for trevok-sim both take at most 128 MiB (sparse files).
TEST_F(TrevokSimCommand, RefusesAFileTooLargeForItsUseWithThatUsesLimit) {
  const fs::path output = dir_.Path() / "out.efi";
  for (const uint64_t size : {(uint64_t{128} << 20) + 1, uint64_t{300} << 20}) {
    const fs::path file = dir_.Path() / ("big" + std::to_string(size) + ".bin");
    trevok_test::WriteHostFile(file, "");
    fs::resize_file(file, size);
    const std::string refusal =
        file.string() + ": too large (" + std::to_string(size) + " bytes; this use takes at most 134217728)\n";
    struct Case {
      std::string program, arguments, tool;
    };
    const Case cases[] = {
        {TREVOK_PACK_EXE, "--image BIOS.bin=" + file.string() + " " + output.string(), "trevok-pack"},
        {TREVOK_SIM_EXE, "--no-input --dir " + Volume().string() + " --capsule --bios " + file.string(), "trevok-sim"},
        {TREVOK_SIM_EXE, "--no-input --dir " + Volume().string() + " --ini " + file.string(), "trevok-sim"},
        {TREVOK_SIM_EXE, "--no-input --dir " + Volume().string() + " --slot ec=" + file.string(), "trevok-sim"},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.arguments);
      const Outcome outcome = Run(c.program, c.arguments);
      EXPECT_EQ(outcome.exitCode, 2);
      EXPECT_EQ(outcome.err, c.tool + ": " + refusal);
      EXPECT_EQ(outcome.out, "");
      EXPECT_FALSE(fs::exists(output));
    }
  }
}

// Every --help keeps within 80 columns, and names a refusal of its tool: the
// 128 MiB limit above, or an OUTPUT that is one of the inputs.
TEST_F(TrevokSimCommand, EveryHelpKeepsWithin80Columns) {
  struct Case {
    std::string program, refusal;
  };
  const Case cases[] = {
      {TREVOK_SIM_EXE, "A slot file (--bios, --ini, --slot) holds at most 128 MiB."},
      {TREVOK_PACK_EXE, "an image is not empty and at most 128 MiB"},
      {TREVOK_PACK_EXE, "OUTPUT is none of the FILEs."},
      {TREVOK_SAMPLE_ROM_EXE, "OUTPUT is neither the profile nor a file it names."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.program);
    const Outcome help = Run(c.program, "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("usage: "));
    EXPECT_THAT(WiderThan80(help.out), testing::IsEmpty());
    EXPECT_THAT(help.out, HasSubstr(c.refusal));
  }
}

// A terminal of 80x24 gets the screen (the 24 rows that hold the cursor); a
// smaller one gets plain text and the reason.
TEST_F(TrevokSimCommand, PaintsTheScreenOn80x24AndSaysWhySmallerTerminalsGetPlainText) {
  const std::vector<std::string> usage = {"--default-key", "enter", "--no-summary", "--dir", Volume().string(), "-h"};
  const Outcome small = OnTerminal(usage, 70, 20);
  EXPECT_EQ(small.exitCode, 0) << small.err;
  EXPECT_THAT(small.err, HasSubstr("trevok-sim: plain text, not the screen: the terminal is 70x20 and the screen "
                                   "needs at least 80x24"));
  EXPECT_THAT(small.out, testing::Not(HasSubstr("\x1b[2J")));
  EXPECT_THAT(small.out, HasSubstr("Press a key to continue\r\n"));

  const Outcome standard = OnTerminal(usage, 80, 24);
  EXPECT_EQ(standard.exitCode, 0) << standard.err;
  EXPECT_THAT(standard.err, testing::Not(HasSubstr("plain text")));
  EXPECT_THAT(standard.out, HasSubstr("\x1b[2J"));
  const std::string restore = "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";  // below the last row: the terminal scrolls
  ASSERT_THAT(standard.out, testing::EndsWith(restore));
  EXPECT_THAT(standard.out.substr(0, standard.out.size() - restore.size()), testing::Not(HasSubstr("\x1b[25;")))
      << "nothing painted below the terminal's 24 rows";
}

// Ctrl-C at a prompt on the painted screen: the colours, the cursor and its
// place are restored before the interrupt ends the program.
TEST_F(TrevokSimCommand, AnInterruptOnThePaintedScreenRestoresTheTerminal) {
  ASSERT_EQ(Run(TREVOK_SAMPLE_ROM_EXE, (Volume() / "BIOS.bin").string()).exitCode, 0);
  const std::string volume = Volume().string(), out = (dir_.Path() / "screen.txt").string();
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  const pid_t child = fork();
  if (child == 0) {
    const int screen = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(keys[0], STDIN_FILENO);
    dup2(screen, STDOUT_FILENO);
    close(keys[1]);
    execl(TREVOK_SIM_EXE, TREVOK_SIM_EXE, "--screen", "--dir", volume.c_str(), "--", "BIOS.bin", "-u", nullptr);
    _exit(127);
  }
  close(keys[0]);
  // The prompt is painted before the key is read.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (Read(out).find("(Y/N)") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(child, SIGINT);
  int status = 0;
  waitpid(child, &status, 0);
  close(keys[1]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  const std::string screen = Read(out);
  EXPECT_THAT(screen, HasSubstr("(Y/N)"));
  EXPECT_THAT(screen, testing::EndsWith("\x1b[0m\x1b[?25h\x1b[26;1H\n"));
}

// The plain transcript shows the key read at each pause and ends its line.
TEST_F(TrevokSimCommand, EchoesTheKeysReadAtThePauses) {
  const Outcome usage = Sim("--keys y,esc --default-key enter --plain --dir " + Volume().string() + " -- -h");
  EXPECT_EQ(usage.exitCode, 0) << usage.err;
  EXPECT_THAT(usage.out, HasSubstr(" Press a key to continuey\n"));
  EXPECT_THAT(usage.out, HasSubstr(" Press a key to continue[esc]\n"));
  EXPECT_THAT(usage.out, HasSubstr(" Press a key to continue\n"));
  EXPECT_THAT(usage.out, HasSubstr("3 key(s) read"));
}

// Options of trevok-sim alone keep the demo's image; without a terminal the
// usage screen's pauses go on with Enter.
TEST_F(TrevokSimCommand, DemoKeepsItsImageWithToolOptionsAloneAndRunsWithoutATerminal) {
  // The user's files beside the demo's stay.
  trevok_test::WriteHostFile(dir_.Path() / "demo" / "EC.bin", "the user's");
  const Outcome onBattery = Demo("--board " + kBoards + "/on-battery.json --quiet");
  EXPECT_EQ(onBattery.exitCode, 0) << onBattery.err;
  EXPECT_EQ(Read(dir_.Path() / "demo" / "EC.bin"), "the user's");
  EXPECT_THAT(onBattery.out, HasSubstr("board       on battery, low charge"));
  EXPECT_THAT(onBattery.out, testing::Not(HasSubstr("Press a key to continue")));

  const Outcome usage = Demo("-h");
  EXPECT_EQ(usage.exitCode, 0) << usage.err;
  EXPECT_THAT(usage.out, HasSubstr(" Press a key to continue\n"));
  EXPECT_THAT(usage.out, HasSubstr("3 key(s) read"));
}

// A secure board: the sample image as a secure capsule, handed to the
// firmware through 48h; then left on a system partition first.
TEST_F(TrevokSimCommand, HandsASecureCapsuleToASecureBoard) {
  ASSERT_EQ(Run(TREVOK_SAMPLE_ROM_EXE, "--capsule " + (Volume() / "CAP.bin").string()).exitCode, 0);
  const Outcome run = Sim("--board " + kBoards + "/secure.json --dir " + Volume().string() + " --plain -- CAP.bin");
  EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
  for (const char *text : {
           "48h         1 probe(s), ",
           " hand-over call(s) with ",
           "capsule of 16.0 MiB (",
           "received in memory: accepted\n",
           "the flash is as it was before the run\n",
           "completion  action 02h \"Reboot\", status 00h \"AP Terminated\"\n",
       })
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  EXPECT_EQ(run.out.find("ESP file"), std::string::npos);
  EXPECT_EQ(run.out.find("EC flash"), std::string::npos) << "no EC update: no EC line";

  fs::create_directories(dir_.Path() / "esp" / "EFI");
  trevok_test::WriteHostFile(Volume() / "platform.ini", "[SecureUpdate]\nviaESP=1\n");
  const Outcome esp = Sim("--board " + kBoards + "/secure-esp.json --dir " + Volume().string() + " --volume nvme=" +
                          (dir_.Path() / "esp").string() + " --quiet -- CAP.bin");
  EXPECT_EQ(esp.exitCode, 0) << esp.err << esp.out;
  EXPECT_NE(esp.out.find("received from the capsule file\n            on the system partition: accepted\n"),
            std::string::npos)
      << esp.out;
  const size_t file = esp.out.find("ESP file    ");
  ASSERT_NE(file, std::string::npos) << esp.out;
  const std::string line = esp.out.substr(file, esp.out.find('\n', file) - file);
  EXPECT_TRUE(line.ends_with("/esp/EFI/Pelmor/torvane.bin")) << line;
}

TEST_F(TrevokSimCommand, QuietRunShowsOnlyTheSummary) {
  const Outcome run = Sim("--quiet --no-input --dir " + Volume().string());
  EXPECT_TRUE(run.out.starts_with("---- trevok-sim summary ----\n")) << run.out;
  const Outcome bare = Sim("--quiet --no-summary --no-input --dir " + Volume().string());
  EXPECT_EQ(bare.out, "");
}

}  // namespace

namespace {

// A capsule-mode run: the sample image from the BIOS slot, its settings from
// the INI slot, no driver arguments; the summary shows what the firmware's
// progress protocol was given and the override variables around the run.
TEST_F(TrevokSimCommand, RunsACapsuleFromTheSlots) {
  ASSERT_EQ(Run(TREVOK_SAMPLE_ROM_EXE, (Volume() / "BIOS.bin").string()).exitCode, 0);
  trevok_test::WriteHostFile(Volume() / "capsule.ini", "[FlashComplete]\nAction=2\n");
  const Outcome run = Sim("--plain --capsule --bios " + (Volume() / "BIOS.bin").string() + " --ini " +
                          (Volume() / "capsule.ini").string() + " --dir " + Volume().string());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const size_t summary = run.out.find("---- trevok-sim summary ----\n");
  ASSERT_NE(summary, std::string::npos) << run.out;
  const std::string console = run.out.substr(0, summary);
  const std::string tail = run.out.substr(summary);
  for (const char *text : {"Loading New BIOS Image: Done\n", "Update BIOS completed.\n", "Update Progress: Completed\n"})
    EXPECT_NE(console.find(text), std::string::npos) << text << "\n" << console;
  for (const char *text : {
           "run         UefrUzuviMain returned TRUE, then EndProgram",
           "the flash now equals the BIOS slot's image\n",
           " figures from 0 to 100 %, never falling\n",
           "overrides   FlashINISettings before the run: absent\n",
           "            FlashCommand after the run:  absent\n",
           "completion  action 02h \"Reboot\", status 01h \"Flash Entire\"\n",
       })
    EXPECT_NE(tail.find(text), std::string::npos) << text << "\n" << tail;

  const Outcome withoutProtocol =
      Sim("--quiet --capsule --no-progress --ini " + (Volume() / "capsule.ini").string() + " --dir " + Volume().string());
  EXPECT_EQ(withoutProtocol.exitCode, 1) << "settings without an image: not supported";
  EXPECT_NE(withoutProtocol.out.find("progress    no capsule update progress protocol offered\n"), std::string::npos)
      << withoutProtocol.out;

  const Outcome withArguments = Sim("--capsule --dir " + Volume().string() + " -- BIOS.bin");
  EXPECT_EQ(withArguments.exitCode, 2);
  EXPECT_NE(withArguments.err.find("--capsule takes no driver arguments"), std::string::npos) << withArguments.err;
}

// A packaged update: the sample image and settings appended to the front
// end's file; the run takes them with no argument, the package's default
// option asking for a reboot.
TEST_F(TrevokSimCommand, RunsAPackagedUpdateFromTheFrontEndFile) {
  const std::string volume = Volume().string(), image = (dir_.Path() / "BIOS.bin").string(),
                    ini = (dir_.Path() / "pack.ini").string();
  ASSERT_EQ(Run(TREVOK_SAMPLE_ROM_EXE, image).exitCode, 0);
  trevok_test::WriteHostFile(ini, "[FlashComplete]\nAction=1\n");
  const Outcome pack = Run(TREVOK_PACK_EXE, "--image BIOS.bin=" + image + " --ini " + ini +
                                                " --default-args -r --allowed -dbg " + volume + "/Flash.efi");
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_THAT(pack.out, HasSubstr("1 image(s), 0 resource(s), platform.ini"));

  const Outcome run = Sim("--front-end Flash.efi --dir " + volume + " --quiet");
  EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_THAT(run.out, HasSubstr("completion  action 02h \"Reboot\", status 01h \"Flash Entire\""));

  // Names that are no plain file names never reach a pack.
  const Outcome refused = Run(TREVOK_PACK_EXE, "--image ../BIOS.bin=" + image + " " + volume + "/Other.efi");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_THAT(refused.err, HasSubstr("../BIOS.bin: not a plain file name"));
  EXPECT_FALSE(fs::exists(Volume() / "Other.efi"));
}

// A package as full as its records allow works whole: 100 images, and texts
// whose last word ends each field (cut by one, the default arguments end in
// "-", which the driver refuses, and -extrfd is no longer allowed).
TEST_F(TrevokSimCommand, PackHoldsAsMuchAsItsRecordsHold) {
  const fs::path volume = Volume(), image = dir_.Path() / "I.bin";
  trevok_test::WriteHostFile(image, "image");
  std::string images;
  for (int i = 1; i <= 100; ++i) images += " --image I" + std::to_string(i) + ".bin=" + image.string();
  const Outcome pack = Run(TREVOK_PACK_EXE, images + " --default-args '" + std::string(46, ' ') + "-r' --allowed '" +
                                                std::string(248, ' ') + "-extrfd' " + (volume / "Flash.efi").string());
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_THAT(pack.out, HasSubstr("100 image(s)"));

  const Outcome run = Sim("--front-end Flash.efi --dir " + volume.string() + " --quiet -extrfd");
  EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
  size_t extracted = 0;
  for (int i = 1; i <= 100; ++i)
    extracted += trevok_test::ReadHostFile(volume / "Flash_FD" / ("I" + std::to_string(i) + ".bin")) == "image";
  EXPECT_EQ(extracted, 100u);
}

// trevok-pack and trevok-sample-rom refuse each bad input at once, naming it:
// exit code 2, nothing written.
TEST_F(TrevokSimCommand, PackAndSampleRomRefuseBadInputNamingIt) {
  const fs::path dir = dir_.Path();
  const std::string fifo = (dir / "pipe").string(), socketPath = (dir / "socket").string(),
                    ini = (dir / "pack.ini").string(), big = (dir / "big.bin").string(),
                    output = (dir / "Flash.efi").string();
  const trevok_test::SpecialFiles special(fifo, socketPath);
  trevok_test::WriteHostFile(ini, "[FlashComplete]\nAction=1\n");
  trevok_test::WriteHostFile(big, "");
  fs::resize_file(big, 130u << 20);
  const std::string empty = (dir / "EMPTY").string(), longModelBoard = (dir / "long-model.json").string();
  trevok_test::WriteHostFile(empty, "");
  trevok_test::WriteHostFile(longModelBoard, R"({"identity": {"modelName": "TRV Simulated 14 long name"}})");
  std::string images101, sixteenR;
  for (int i = 0; i < 16; ++i) sixteenR += "-r ";
  for (int i = 1; i <= 101; ++i) images101 += " --image I" + std::to_string(i) + ".bin=" + ini;
  struct Case {
    std::string program, arguments, message;
  };
  const Case cases[] = {
      {TREVOK_PACK_EXE, "--frob " + output, "trevok-pack: unknown option --frob (see --help)"},
      {TREVOK_PACK_EXE, "--ini", "trevok-pack: --ini needs a value"},
      {TREVOK_PACK_EXE, "--ini " + ini, "trevok-pack: no OUTPUT given"},
      {TREVOK_PACK_EXE, "--front-end " + fifo + " " + output, fifo + ": is a FIFO, not a regular file"},
      {TREVOK_PACK_EXE, "--image BIOS.bin=" + fifo + " " + output, fifo + ": is a FIFO, not a regular file"},
      {TREVOK_PACK_EXE, "--resource r.bin=" + socketPath + " " + output, socketPath + ": is a socket, not a regular"},
      {TREVOK_PACK_EXE, "--ini " + fifo + " " + output, fifo + ": is a FIFO, not a regular file"},
      {TREVOK_PACK_EXE, "--ini " + ini + " " + fifo, fifo + ": is a FIFO, not a regular file"},
      {TREVOK_PACK_EXE, "--image BIOS.bin=" + big + " " + output,
       big + ": too large (136314880 bytes; this use takes at most 134217728)"},
      {TREVOK_SAMPLE_ROM_EXE, fifo, fifo + ": is a FIFO, not a regular file"},
      {TREVOK_SAMPLE_ROM_EXE, "--board " + fifo + " " + output, fifo + ": is a FIFO, not a regular file"},
      // Words that are no option, named as typed, before any file is read.
      {TREVOK_PACK_EXE, "-x " + output, "trevok-pack: unknown option -x (see --help)"},
      {TREVOK_PACK_EXE, "--frob=1 --image BIOS.bin=" + big + " " + output, "trevok-pack: unknown option --frob=1"},
      {TREVOK_PACK_EXE, "- " + output, "trevok-pack: unknown option - (see --help)"},
      {TREVOK_SAMPLE_ROM_EXE, "--verison 1 " + output, "trevok-sample-rom: unknown option --verison (see --help)"},
      {TREVOK_SAMPLE_ROM_EXE, "-x " + output, "trevok-sample-rom: unknown option -x (see --help)"},
      {TREVOK_SAMPLE_ROM_EXE, "--capsule=yes " + output, "trevok-sample-rom: --capsule takes no value"},
      {TREVOK_SAMPLE_ROM_EXE, output + " other.bin",
       "trevok-sample-rom: one OUTPUT only, not " + output + " and other.bin"},
      {TREVOK_SAMPLE_ROM_EXE, "''", "trevok-sample-rom: \"\": empty file name for OUTPUT"},
      // A value missing at the end, or an option where the value was due.
      {TREVOK_PACK_EXE, "--image", "trevok-pack: --image needs a value (see --help)"},
      {TREVOK_PACK_EXE, "--ini --image BIOS.bin=" + empty + " " + output, "trevok-pack: --ini needs a value"},
      {TREVOK_SAMPLE_ROM_EXE, output + " --model", "trevok-sample-rom: --model needs a value (see --help)"},
      {TREVOK_SAMPLE_ROM_EXE, "--version --capsule " + output, "trevok-sample-rom: --version needs a value"},
      {TREVOK_SAMPLE_ROM_EXE, "--board", "trevok-sample-rom: --board needs a value"},
      {TREVOK_SAMPLE_ROM_EXE, "", "trevok-sample-rom: no OUTPUT given (see --help)"},
      // Texts that do not fit the BVDT table: the option, the limit and its unit.
      {TREVOK_SAMPLE_ROM_EXE, "--model " + std::string(300, 'M') + " " + output,
       "trevok-sample-rom: --model: \"" + std::string(25, 'M') +
           "\"... is 300 characters; the image's model field holds at most 25 characters"},
      {TREVOK_SAMPLE_ROM_EXE, "--version=" + std::string(25, '1') + " " + output,
       "trevok-sample-rom: --version: \"" + std::string(24, '1') +
           "\"... is 25 characters; the image's version field holds at most 24 characters"},
      {TREVOK_SAMPLE_ROM_EXE, "--model 'Mod\xC3\xA8le' " + output,
       "trevok-sample-rom: --model: \"Mod\\xC3\\xA8le\" is not printable ASCII (byte 4 is C3h); the image's model "
       "field holds printable ASCII only"},
      {TREVOK_SAMPLE_ROM_EXE, "--version '' " + output,
       "trevok-sample-rom: --version: an empty text; leave the option out for 1.01.00"},
      {TREVOK_SAMPLE_ROM_EXE, "--board " + longModelBoard + " " + output,
       "trevok-sample-rom: the board's model name: \"TRV Simulated 14 long nam\"... is 26 characters; the image's "
       "model field holds at most 25 characters"},
      // An image with nothing in it.
      {TREVOK_PACK_EXE, "--image BIOS.bin=" + empty + " " + output,
       "trevok-pack: " + empty + ": is empty, not a BIOS image"},
      // Two packs the driver takes for one: it compares names ignoring case.
      {TREVOK_PACK_EXE, "--image BIOS.bin=" + ini + " --image bios.BIN=" + ini + " " + output,
       "trevok-pack: bios.BIN: an image of that name is given already (BIOS.bin; the driver takes names ignoring "
       "case)"},
      {TREVOK_PACK_EXE, "--resource r.txt=" + ini + " --resource R.TXT=" + ini + " " + output,
       "trevok-pack: R.TXT: a resource of that name is given already (r.txt;"},
      // More than the package's records hold, which the driver would read
      // cut (a run without the -u asked for, an allowed option refused, an
      // image it never finds), and texts with no record to hold them.
      {TREVOK_PACK_EXE, "--image BIOS.bin=" + ini + " --default-args '" + sixteenR + "-u' " + output,
       "trevok-pack: --default-args: \"" + sixteenR.substr(0, 24) + "\"... is 50 characters; the package's default-arguments field holds at most 48 characters"},
      {TREVOK_PACK_EXE, "--image BIOS.bin=" + ini + " --allowed " + std::string(256, 'a') + " " + output,
       "trevok-pack: --allowed: \"" + std::string(24, 'a') +
           "\"... is 256 characters; the package's allowed-options field holds at most 255 characters"},
      {TREVOK_PACK_EXE, images101 + " " + output,
       "trevok-pack: I101.bin: one image too many; a package holds at most 100"},
      {TREVOK_PACK_EXE, "--default-args -r " + output,
       "trevok-pack: --default-args needs an --image: its text goes in the first image's pack"},
      {TREVOK_PACK_EXE, "--allowed '' --ini " + ini + " " + output, "trevok-pack: --allowed needs an --image"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome outcome = Run(c.program, c.arguments);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_THAT(outcome.err, HasSubstr(c.message));
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(fs::exists(output));
  }
}

// An OUTPUT that is one of the tool's inputs, by its path, a symbolic link
// or a hard link, is refused before anything is read or written, naming both
// (a missing file given first goes unmentioned); the input stays as it was,
// its time included.
TEST_F(TrevokSimCommand, PackAndSampleRomRefuseAnOutputThatIsOneOfTheirInputs) {
  const fs::path dir = dir_.Path();
  const std::string missing = "--ini " + (dir / "missing.ini").string() + " ";
  const auto file = [&dir](const std::string &name, const std::string &content) {
    trevok_test::WriteHostFile(dir / name, content);
    // Long ago, so that any write would show in the time.
    fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    return (dir / name).string();
  };
  const std::string image = file("BIOS.bin", "image"), frontEnd = file("front.efi", "code"),
                    ini = file("pack.ini", "[x]\n"), resource = file("logo.bmp", "BM"),
                    profile = file("board.json", "{}"), contents = file("flash.bin", "flash"),
                    withContents = file("contents.json", R"({"flash": {"contents": "flash.bin"}})");
  struct Input {
    std::string program, arguments, file, named;  // named: how the refusal names the input
  };
  const Input inputs[] = {
      {TREVOK_PACK_EXE, missing + "--image BIOS.bin=" + image, image, "--image (BIOS.bin=" + image + ")"},
      {TREVOK_PACK_EXE, missing + "--front-end " + frontEnd, frontEnd, "--front-end (" + frontEnd + ")"},
      {TREVOK_PACK_EXE, "--ini " + ini, ini, "--ini (" + ini + ")"},
      {TREVOK_PACK_EXE, missing + "--resource logo.bmp=" + resource, resource,
       "--resource (logo.bmp=" + resource + ")"},
      {TREVOK_SAMPLE_ROM_EXE, "--board " + profile, profile, "--board (" + profile + ")"},
      {TREVOK_SAMPLE_ROM_EXE, "--board " + withContents, contents,
       "flash.contents in --board " + withContents + " (" + contents + ")"},
  };
  const std::string symbolic = (dir / "symbolic").string(), hard = (dir / "hard").string();
  for (const Input &input : inputs) {
    const std::string bytes = Read(input.file);
    const fs::file_time_type time = fs::last_write_time(input.file);
    fs::create_symlink(input.file, symbolic);
    fs::create_hard_link(input.file, hard);
    for (const std::string &output : {input.file, symbolic, hard}) {
      SCOPED_TRACE(input.arguments + " " + output);
      const Outcome outcome = Run(input.program, input.arguments + " " + output);
      EXPECT_EQ(outcome.exitCode, 2);
      EXPECT_EQ(outcome.err, fs::path(input.program).filename().string() + ": " + output +
                                 ": is also the input of " + input.named + "; give another OUTPUT\n");
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(Read(input.file), bytes);
      EXPECT_EQ(fs::last_write_time(input.file), time);
    }
    fs::remove(symbolic);
    fs::remove(hard);
  }
}

// An OUTPUT the writer does not follow is refused before anything is read,
// naming it and why, exit code 2, and nothing is made anywhere: a link to a
// deleted file (the shell's descriptor 3, by /proc/self/fd and /dev/fd), a
// name ending in '/' that names nothing, and, as root, another user's link
// in a sticky folder others may write, as OUTPUT's own name or a folder on
// its way.
TEST_F(TrevokSimCommand, SampleRomRefusesAnOutputItDoesNotFollow) {
  const fs::path dir = dir_.Path() / "files";
  const std::string deleted = Quoted((dir / "deleted.bin").string());
  const std::string openDeleted = "exec 3<>" + deleted + " && rm " + deleted + " && ";
  const std::string noName = "it leads to a file that no folder names: a deleted file, or one never named";
  struct Case {
    std::string shell, output, reason;  // shell: what runs before the tool
  };
  std::vector<Case> cases = {
      {openDeleted, "/proc/self/fd/3", noName},
      {openDeleted, "/dev/fd/3", noName},
      {"", (dir / "nothing-here/").string(), "a name that ends in '/' names a folder, and there is no such folder"},
      // A folder removed while held open reads as "DIR (deleted)", which
      // names another folder here: neither is written.
      {"mkdir " + Quoted((dir / "held").string()) + " && exec 7<" + Quoted((dir / "held").string()) + " && rmdir " +
           Quoted((dir / "held").string()) + " && ",
       "/dev/fd/7/root.bin",
       "its folder " + (dir / "held (deleted)").string() + ": No such file or directory; it was removed while held open"},
  };
  trevok_test::WriteHostFile(dir / "root.bin", "root's");
  trevok_test::WriteHostFile(dir / "held (deleted)" / "root.bin", "root's");
  if (geteuid() == 0) {
    const fs::path shared = dir / "shared", theirs = shared / "theirs.bin";
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    fs::create_symlink("../root.bin", theirs);
    ASSERT_EQ(lchown(theirs.c_str(), 65534, 65534), 0);
    cases.push_back({"", theirs.string(), "another user's link in a sticky folder others may write: not followed"});
    fs::create_symlink("..", shared / "up");
    ASSERT_EQ(lchown((shared / "up").c_str(), 65534, 65534), 0);
    cases.push_back({"", (shared / "up" / "root.bin").string(),
                     "it leads through " + (shared / "up").string() +
                         ", another user's link in a sticky folder others may write: not followed"});
  }
  const std::set<std::string> before = trevok_test::NamesUnder(dir);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.output);
    const Outcome outcome = Run(c.shell + TREVOK_SAMPLE_ROM_EXE, Quoted(c.output));
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err, "trevok-sample-rom: " + c.output + ": cannot be written (" + c.reason + ")\n");
    EXPECT_EQ(trevok_test::NamesUnder(dir), before);
    EXPECT_TRUE(Read(dir / "root.bin") == "root's") << "the file the link points to was written";
    EXPECT_TRUE(Read(dir / "held (deleted)" / "root.bin") == "root's") << "the folder a link's text names was written";
  }
}

// INT, TERM, HUP or QUIT as the tool enters a call of the write (strace
// sends it then, no timing involved) ends the run, and leaves OUTPUT the old
// file (the run failed) or wholly the new one, and no temporary beside it.
// The other tools write through the same writer.
TEST_F(TrevokSimCommand, AnInterruptedWriteLeavesTheOldOutputOrTheNewOneAndNoTemporary) {
  ASSERT_EQ(Run("strace -o /dev/null true", "").exitCode, 0) << "no strace that may trace (scripts/install-deps)";
  ASSERT_EQ(Run(TREVOK_SAMPLE_ROM_EXE, (dir_.Path() / "whole.bin").string()).exitCode, 0);
  const std::string whole = Read(dir_.Path() / "whole.bin");
  const struct {
    const char *call, *signal, *when;  // when: the how-manieth such call
  } cases[] = {
      {"write", "INT", "1"},   // the temporary's data
      {"fsync", "TERM", "1"},  // the temporary, before the rename
      {"fsync", "HUP", "1"},
      {"fsync", "INT", "2"},  // the folder, after it
      {"write", "QUIT", "1"},
      {"fsync", "QUIT", "1"},
  };
  for (const auto &c : cases) {
    const std::string what = std::string(c.signal) + " at " + c.call + " " + c.when;
    SCOPED_TRACE(what);
    const fs::path folder = dir_.Path() / what, out = folder / "BIOS.bin";
    trevok_test::WriteHostFile(out, "old");
    // The leak check cannot run under a tracer; QUIT would leave a core.
    const std::string strace = std::string("ulimit -c 0; ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 ") +
                               "strace -f -o /dev/null -e trace=" + c.call + " -e inject=" + c.call +
                               ":signal=" + c.signal + ":when=" + c.when + " ";
    const Outcome outcome = Run(strace + TREVOK_SAMPLE_ROM_EXE, Quoted(out.string()));
    EXPECT_NE(outcome.exitCode, 0) << "the signal did not end the run";
    EXPECT_EQ(trevok_test::NamesUnder(folder), std::set<std::string>{"BIOS.bin"});
    const std::string now = Read(out);
    if (now != "old") EXPECT_TRUE(now == whole) << "OUTPUT neither old nor whole: " << now.size() << " bytes";
  }
}

// -h and --help of both tools print the usage and write nothing, even among
// other words; "--" ends the options for a file that begins with '-', and a
// value may begin with '-' too (the driver's options do).
TEST_F(TrevokSimCommand, PackAndSampleRomHelpPrintsTheUsageAndWritesNothing) {
  const fs::path here = dir_.Path() / "here";
  fs::create_directories(here);
  const std::string cd = "cd " + Quoted(here.string()) + " && ";
  struct Case {
    std::string program, arguments, usage;
  };
  const Case cases[] = {
      {TREVOK_PACK_EXE, "-h", "usage: trevok-pack [options] OUTPUT"},
      {TREVOK_PACK_EXE, "--help", "usage: trevok-pack [options] OUTPUT"},
      {TREVOK_PACK_EXE, "--frob out.efi -h", "usage: trevok-pack [options] OUTPUT"},
      {TREVOK_SAMPLE_ROM_EXE, "-h", "usage: trevok-sample-rom [options] OUTPUT"},
      {TREVOK_SAMPLE_ROM_EXE, "--help", "usage: trevok-sample-rom [options] OUTPUT"},
      {TREVOK_SAMPLE_ROM_EXE, "out.bin --help", "usage: trevok-sample-rom [options] OUTPUT"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.program + " " + c.arguments);
    const Outcome outcome = Run(cd + c.program, c.arguments);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_THAT(outcome.out, testing::StartsWith(c.usage));
    EXPECT_THAT(outcome.out, HasSubstr("\n  -h, --help "));
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(fs::is_empty(here)) << "a file was written";
  }
  const Outcome pack = Run(TREVOK_PACK_EXE, "--help");
  for (const char *text : {"--front-end FILE", "--image NAME=FILE", "--ini FILE", "--default-args TEXT",
                           "--allowed TEXT", "--resource NAME=FILE", "an image is not empty and at most 128 MiB",
                           "at most 100 images", "(at most 48 characters) and --allowed (at most 255)",
                           "they need an --image"})
    EXPECT_THAT(pack.out, HasSubstr(text));
  const Outcome rom = Run(TREVOK_SAMPLE_ROM_EXE, "-h");
  for (const char *text : {"--board FILE", "--version TEXT  the BIOS version in the BVDT table, at most 24 characters",
                           "--model TEXT    the model name in the BVDT table, at most 25 characters", "--capsule"})
    EXPECT_THAT(rom.out, HasSubstr(text));

  // A file named -h, on purpose; -h as the value of --allowed (which goes
  // in the first image's pack).
  const std::string image = (dir_.Path() / "BIOS.bin").string();
  trevok_test::WriteHostFile(image, "image");
  EXPECT_EQ(Run(cd + TREVOK_PACK_EXE, "--image BIOS.bin=" + image + " --allowed -h -- -h").exitCode, 0);
  EXPECT_TRUE(fs::exists(here / "-h"));
  EXPECT_EQ(Run(cd + TREVOK_SAMPLE_ROM_EXE, "-- --help").exitCode, 0);
  EXPECT_EQ(fs::file_size(here / "--help"), 16u << 20);
}

// An EC-only capsule: on a board whose EC is not in the shared flash the
// driver says only "Update EC failed!", and the summary says why; a run
// that never went for the EC says nothing of it.
TEST_F(TrevokSimCommand, SaysWhyAnEcOnlyCapsuleFailsOffTheSharedFlash) {
  trevok_test::WriteHostFile(Volume() / "EC.bin", std::string(131328, 'E'));
  const Outcome run =
      Sim("--plain --default-key enter --capsule --slot ec=" + (Volume() / "EC.bin").string() + " --dir " +
          Volume().string());
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Update EC failed!"));
  EXPECT_THAT(run.out, HasSubstr("note        a capsule's EC image without a BIOS image goes to the EC region of"));
  EXPECT_THAT(run.out, HasSubstr("(boards/shared-ec.json)\n"));

  const Outcome shared = Sim("--quiet --default-key enter --capsule --board " + kBoards + "/shared-ec.json --slot ec=" +
                             (Volume() / "EC.bin").string() + " --dir " + Volume().string());
  EXPECT_THAT(shared.out, testing::Not(HasSubstr("note ")));
}

}  // namespace

namespace {

// The summary's notes, each as one line again.
std::string Notes(const std::string &out) { return SummaryEntries(out, "note"); }

// Runs whose driver returns FALSE with nothing on its console to say why:
// the note gives first the cause the tool knows, then the driver's trace
// when its log holds it, else how to get the trace. The tool never switches
// the driver's log on. One run per cause; the rules in full are
// failure_note_test's.
TEST_F(TrevokSimCommand, SaysWhyARunFailedWhereTheConsoleDoesNot) {
  const fs::path dir = dir_.Path();
  ASSERT_EQ(Run(TREVOK_SAMPLE_ROM_EXE, "--capsule " + (dir / "CAP.bin").string()).exitCode, 0);
  ASSERT_EQ(Run(TREVOK_SAMPLE_ROM_EXE, (dir / "BIOS.bin").string()).exitCode, 0);
  trevok_test::WriteHostFile(dir / "capsule.ini", "[FlashComplete]\nAction=2\n");
  trevok_test::WriteHostFile(dir / "log.ini", "[FlashComplete]\nAction=2\n[Log_file]\nFlag=1\nLevel=2\n");
  // 96 KiB reserved: the driver's buffer 1 is 64 KiB there, not 128.
  trevok_test::WriteHostFile(dir / "small-reserve.json", R"({"ec": {"present": true, "parts": ["128K", "128K"]},
                                                            "reservedMemory": {"commandSize": 98304}})");
  const std::string ecBoard = "--board " + kBoards + "/ec.json ";
  const std::string capsule = "--capsule --bios IMAGE --ini ";
  struct Case {
    std::string name;        // the volume's folder
    std::string image;       // the image file on the volume: EC images are EC.bin
    std::optional<uint64_t> imageBytes;  // the sample image cut or padded to this size; none: as made
    std::string arguments;   // IMAGE: the image's path
    std::vector<std::string> notes;  // how each note starts, in order
  };
  const std::string oneCall = "is larger than what -ec's one call takes here (131072 bytes, 128 KiB): the memory "
                              "the firmware reserves for the tool's buffers (196608 bytes, 192 KiB), which does not "
                              "grow, less the driver's second buffer (65536 bytes, 64 KiB); -ecp writes the image "
                              "block by block";
  const std::string smallSlot = "the BIOS slot's image (1000000 bytes) is smaller than this board's flash (16777216 "
                                "bytes, 16 MiB): with no region selected, the driver takes a BIOS image of the whole "
                                "ROM";
  const Case cases[] = {
      {"secure", "CAP.bin", std::nullopt, "--board " + kBoards + "/secure.json CAP.bin -dbg",
       {"the driver's trace in", "gives, innermost first: \"no ESP partition found\" (DoSecureFlashViaEsp), \"Do "
                                 "secure flash via ESP failed\" (FuncUpdate_secureFD), "}},
      {"secure", "CAP.bin", std::nullopt, "--board " + kBoards + "/secure.json CAP.bin",
       {"ShellFlashMain returned FALSE; for the driver's reasons, run again with -dbg: its trace then goes to "}},
      {"ec", "EC.bin", 256 << 10, ecBoard + "EC.bin -ec", {"the EC image EC.bin (262144 bytes, 256 KiB) " + oneCall}},
      {"ec-150000", "EC.bin", 150000, ecBoard + "EC.bin -ec -dbg",
       {"the EC image EC.bin (150000 bytes) " + oneCall,
        "the driver's trace in", "gives, innermost first: \"BIOS return not success\" (Zenti_20h), \"ZENTI failed\" "
                                 "(SMI_WriteEc), \"Update EC failed\" (UpdateEc)"}},
      {"ec-small-reserve", "EC.bin", 65537, "--board " + (dir / "small-reserve.json").string() + " EC.bin -ec",
       {"the EC image EC.bin (65537 bytes) is larger than what -ec's one call takes here (65536 bytes, 64 KiB): the "
        "memory the firmware reserves for the tool's buffers (98304 bytes, 96 KiB)"}},
      {"larger", "BIOS.bin", 20 << 20, "BIOS.bin",
       {"BIOS.bin (20971520 bytes, 20 MiB) is larger than this board's flash (16777216 bytes, 16 MiB): the driver "
        "takes a BIOS image of the whole ROM, with an EC image in front of it only under -ecb, -ecbp or -eob"}},
      {"empty", "BIOS.bin", 0, "BIOS.bin",
       {"BIOS.bin (0 bytes) is empty: the driver takes a BIOS image of the whole ROM, the size of this board's "
        "flash (16777216 bytes, 16 MiB)"}},
      {"smaller", "BIOS.bin", 100, "BIOS.bin",
       {"BIOS.bin (100 bytes) is smaller than this board's flash (16777216 bytes, 16 MiB): with no region selected, "
        "the driver takes a BIOS image of the whole ROM"}},
      {"option", "BIOS.bin", 16 << 20, "BIOS.bin --board " + kBoards + "/ec.json",
       {"--board, an option of trevok-sim, went to the driver, which refuses it as an invalid command: "
        "trevok-sim's options come before the driver's arguments, which began at BIOS.bin"}},
      {"capsule", "BIOS.bin", 1000000, capsule + (dir / "capsule.ini").string(), {smallSlot}},
      {"capsule", "BIOS.bin", 1000000, capsule + (dir / "log.ini").string(),
       {smallSlot, "the driver's trace in",
        "gives, innermost first: \"BVDT not found\" (GetBvdtInfoFromBuffer), \"BVDT table signature Not Found\" "
        "(SetBvdtInfo_FD), \"Get BVDT info from input image failed\" (UefrUzuviMain)"}},
      {"capsule-no-settings", "BIOS.bin", 16 << 20, "--capsule --bios IMAGE",
       {"the capsule holds no settings (its INI slot is empty), and the driver updates a BIOS only with them: hence "
        "\"Load ini config failed!\"; --ini FILE gives the capsule a platform.ini"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments);
    const fs::path volume = dir / c.name, image = volume / c.image;
    fs::create_directories(volume);
    if (c.image == "EC.bin")
      trevok_test::WriteHostFile(image, std::string(*c.imageBytes, 'E'));
    else
      fs::copy_file(dir / c.image, image, fs::copy_options::overwrite_existing);
    if (c.imageBytes) fs::resize_file(image, *c.imageBytes);
    if (c.name == "secure") trevok_test::WriteHostFile(volume / "platform.ini", "[SecureUpdate]\nviaESP=1\n");
    fs::remove(volume / simtool::kDriverLogFile);
    std::string arguments = c.arguments;
    if (const size_t at = arguments.find("IMAGE"); at != std::string::npos) arguments.replace(at, 5, image.string());
    const Outcome run = Sim("--quiet --no-input --dir " + volume.string() + " " + arguments);
    EXPECT_EQ(run.exitCode, 1) << run.err << run.out;
    const std::string notes = Notes(run.out);
    EXPECT_THAT(notes, testing::StartsWith(c.notes.front()));
    size_t at = 0;
    for (const std::string &note : c.notes) {
      at = notes.find(note, at);
      ASSERT_NE(at, std::string::npos) << note << "\nin:\n" << notes;
    }
    const bool traced = c.arguments.find("-dbg") != std::string::npos || c.arguments.find("log.ini") != std::string::npos;
    EXPECT_EQ(fs::exists(volume / simtool::kDriverLogFile), traced) << "the driver's log is the driver's own setting";
    if (traced) EXPECT_THAT(notes, HasSubstr("the driver's trace in " + (volume / simtool::kDriverLogFile).string()));
  }
}

// Only what this run appended to the log is read: a later failed run in the
// same folder quotes its own reasons, or none, never an earlier run's.
// Without the summary the note goes to standard error.
TEST_F(TrevokSimCommand, QuotesOnlyTheReasonsOfItsOwnRun) {
  ASSERT_EQ(Run(TREVOK_SAMPLE_ROM_EXE, (Volume() / "BIOS.bin").string()).exitCode, 0);
  const std::string run = "--quiet --dir " + Volume().string() + " --board " + kBoards;
  const Outcome model = Sim(run + "/another-model.json BIOS.bin -dbg");
  EXPECT_EQ(model.exitCode, 1);
  EXPECT_THAT(Notes(model.out), HasSubstr("\"Model name not match\" (DoModelNameCheck)"));

  // Without -dbg the run adds nothing to the log: the earlier trace is not its.
  const Outcome version = Sim(run + "/newer-bios.json --no-summary BIOS.bin");
  EXPECT_EQ(version.exitCode, 1);
  EXPECT_EQ(version.out, "");
  EXPECT_THAT(version.err, HasSubstr("trevok-sim: note: ShellFlashMain returned FALSE; for the driver's reasons, "
                                     "run again with -dbg"));
  EXPECT_THAT(version.err, testing::Not(HasSubstr("Model name")));

  const Outcome again = Sim(run + "/newer-bios.json BIOS.bin -dbg");
  EXPECT_THAT(Notes(again.out), HasSubstr("gives, innermost first: \"Version older\" (Func_PlatformCheck)"));
  EXPECT_THAT(Notes(again.out), testing::Not(HasSubstr("Model name")));

  const Outcome done = Sim("--quiet --default-key enter --dir " + Volume().string() + " -- -h -dbg");
  EXPECT_EQ(done.exitCode, 0) << done.err;
  EXPECT_EQ(Notes(done.out), "");
}

// --front-end names the front end's file on the volume, whose packs the
// driver reads: one that is not there, or not a regular file, is refused, and
// so is a name under which the driver would look for another file (it
// appends ".efi" to a name without ".efi" in lower case).
TEST_F(TrevokSimCommand, RefusesAFrontEndFileThatIsNotOnTheVolume) {
  fs::create_directories(Volume() / "adir.efi");
  fs::create_directories(Volume() / "adir");
  ASSERT_EQ(mkfifo((Volume() / "pipe.efi").c_str(), 0600), 0);
  trevok_test::WriteHostFile(Volume() / "UP.EFI", "front end");
  const std::string appends = "(it appends \".efi\" to a name without \".efi\" in lower case)";
  const std::pair<std::string, std::string> cases[] = {
      {"Flash.efi", "--front-end Flash.efi: no such file in " + Volume().string() + " (the volume)"},
      {"adir.efi", "--front-end adir.efi: is a directory, not a file (on the volume)"},
      {"pipe.efi", "--front-end pipe.efi: is a FIFO, not a regular file (on the volume)"},
      {"''", "--front-end \"\": empty file name"},
      {"UP.EFI", "--front-end UP.EFI: the driver looks for its front end's file as UP.EFI.efi " + appends + ", and " +
                     Volume().string() + " (the volume) holds no such file"},
      {"adir", "--front-end adir: the driver looks for its front end's file as adir.efi " + appends +
                   ", which is a directory, not a file (on the volume)"},
  };
  for (const auto &[name, message] : cases) {
    SCOPED_TRACE(name);
    const Outcome outcome = Sim("--no-input --dir " + Volume().string() + " --front-end " + name);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_THAT(outcome.err, HasSubstr(message));
    EXPECT_EQ(outcome.out, "");
  }
}

}  // namespace
