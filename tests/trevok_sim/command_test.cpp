// trevok-sim and trevok-sample-rom as built, run the way a person runs them
// (standard input empty, output to files): help, refusals, and whole runs
// that end with the summary.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;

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

  static std::string Read(const fs::path &path) { return trevok_test::ReadHostFile(path).value_or(""); }

  trevok_test::TempDirectory dir_{"trevok-sim"};
};

const std::string kBoards = TREVOK_SIM_BOARDS;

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
  };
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
           "board       default board: model \"TRV Simulated 14\", BIOS \"1.00.00\", vendor 7A84h",
           "run         ShellFlashMain returned TRUE, then EndProgram",
           "sequence    83h 10h 1Fh(01h) 11h 1Eh ",
           " 1Fh(03h) [",
           " block reads and writes] 1Fh(0Ah) 1Ah 1Fh(00h) 16h\n",
           "the flash now equals BIOS.bin\n",
           "flash hardware estimate ",
           "1Ah reports (1,0) (2,1) (action, status)\n",
           "completion  action 02h \"Reboot\", status 01h \"Flash Entire\"\n",
       })
    EXPECT_NE(tail.find(text), std::string::npos) << text << "\n" << tail;
  EXPECT_EQ(tail.find("problem"), std::string::npos) << tail;
}

// -u asks before the update: a scripted 'n' ends it with nothing written;
// with no key at all the simulated console reports the missing key.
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
  EXPECT_NE(unanswered.err.find("no key left"), std::string::npos) << unanswered.err;
  EXPECT_NE(unanswered.out.find("problem     simulated platform: "), std::string::npos) << unanswered.out;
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

  fs::create_directories(dir_.Path() / "esp" / "EFI");
  trevok_test::WriteHostFile(Volume() / "platform.ini", "[SecureUpdate]\nviaESP=1\n");
  const Outcome esp = Sim("--board " + kBoards + "/secure-esp.json --dir " + Volume().string() + " --volume nvme=" +
                          (dir_.Path() / "esp").string() + " --quiet -- CAP.bin");
  EXPECT_EQ(esp.exitCode, 0) << esp.err << esp.out;
  EXPECT_NE(esp.out.find("received from the capsule file on the system partition: accepted\n"), std::string::npos)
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
