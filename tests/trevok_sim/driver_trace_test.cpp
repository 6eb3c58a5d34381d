// The reasons trevok-sim quotes from the driver's trace of a failed run: the
// chain of calls that failed, innermost first, and nothing traced on the way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver_trace.h"
#include "support/host_files.h"

namespace {

using simtool::FailureReasons;
using simtool::TracedReason;

// Trace lines as the driver writes them, from a compact form: ">F" enters F,
// "<F" leaves it, "<F:why" leaves it with a reason; anything else stays as is.
std::string Trace(const std::vector<std::string> &steps) {
  // Each step becomes one trace line ending in CRLF, so FailureReasons reads the same line ends it
  // meets in a driver log.
  std::string log;
  for (const std::string &step : steps) {
    if (step.starts_with(">")) {
      log += "===> " + step.substr(1);
    } else if (step.starts_with("<")) {
      // A step without a colon gives npos, and `colon - 1` then wraps to a huge length, so
      // `substr` takes the whole rest: "<Step" gives "Step".
      const size_t colon = step.find(':');
      // With a colon, the name runs from after '<' up to it: "<Step:Step failed" has its colon at
      // 5, so `substr(1, 4)` is "Step".
      log += "<=== " + step.substr(1, colon - 1);
      // The reason follows in brackets and keeps anything after the first colon, brackets
      // included, as the "size (0x10) too small" case needs: "<=== Step (Step failed)".
      if (colon != std::string::npos) log += " (" + step.substr(colon + 1) + ")";
    } else {
      // Lines such as "===== CPU register input =====" are copied unchanged, so the cases check
      // that FailureReasons skips lines that are neither entries nor exits.
      log += step;
    }
    log += "\r\n";
  }
  return log;
}

// One trace case: `name` labels the scoped trace, `steps` is in the compact form above, and
// `reasons` is the expected chain, innermost call first, ending at the run function.
struct Case {
  const char *name;
  std::vector<std::string> steps;
  std::vector<TracedReason> reasons;
};

TEST(DriverTrace, QuotesTheChainThatFailedInnermostFirst) {
  const Case cases[] = {
      {"a refusal traced inside a step that went on, cleanups after the failure, EndProgram after the run",
       {">ShellFlashMain", ">Route", ">ViaFirmware", ">UpdateMe", "<UpdateMe:ME filename is empty",
        "<ViaFirmware:via 48h or via ESP", ">SecureFd", ">ViaEsp", ">FindEsp", "<FindEsp",
        "<ViaEsp:no ESP partition found", "<SecureFd:Do secure flash via ESP failed", ">Clear", ">Zenti_01h",
        "===== CPU register input =====", "<Zenti_01h", "<Clear", "<Route:Update route failed",
        "<ShellFlashMain:BIOS update failed", ">EndProgram", ">Zenti_16h", "<Zenti_16h:BIOS return not success",
        "<EndProgram"},
       {{"ViaEsp", "no ESP partition found"},
        {"SecureFd", "Do secure flash via ESP failed"},
        {"Route", "Update route failed"},
        {"ShellFlashMain", "BIOS update failed"}}},
      {"a question's answer is no failure; the failing step itself traced no reason",
       {">ShellFlashMain", ">Check", ">IsNeedToCheckModelName", "<IsNeedToCheckModelName:No need to check",
        ">Compare", "<Compare", "<Check:Version older", "<ShellFlashMain:BIOS update failed"},
       {{"Check", "Version older"}, {"ShellFlashMain", "BIOS update failed"}}},
      {"a log switched on in the middle of the run: exits of calls begun before it",
       {"<Zenti_00h:BIOS return not success", "<GetOverride:Get override variable failed", ">SetBvdt",
        ">GetBvdt", "<GetBvdt:BVDT not found", "<SetBvdt:BVDT table signature Not Found", ">SetStatus_16h",
        "<SetStatus_16h", "<UefrUzuviMain:Get BVDT info from input image failed"},
       {{"GetBvdt", "BVDT not found"},
        {"SetBvdt", "BVDT table signature Not Found"},
        {"UefrUzuviMain", "Get BVDT info from input image failed"}}},
      {"the run function without a reason: its failing call still has one",
       {">UefrUzuviMain", ">Step", "<Step:Step failed", "<UefrUzuviMain"}, {{"Step", "Step failed"}}},
      {"the last exit of the run function is the run's (a log an earlier run left)",
       {">ShellFlashMain", "<ShellFlashMain:earlier", ">ShellFlashMain", ">Power", "<Power:Default",
        "<ShellFlashMain:Power check failed"},
       {{"Power", "Default"}, {"ShellFlashMain", "Power check failed"}}},
      {"no exit of the run function: no reasons", {">ShellFlashMain", ">Step", "<Step:Step failed"}, {}},
      {"no reason anywhere on the way", {">ShellFlashMain", ">Step", "<Step", "<ShellFlashMain"}, {}},
      {"a reason that holds brackets", {">ShellFlashMain", "<ShellFlashMain:size (0x10) too small"},
       {{"ShellFlashMain", "size (0x10) too small"}}},
  };
  // The run function is chosen per case: UefrUzuviMain when the last step mentions it, otherwise
  // ShellFlashMain. So "<Step:Step failed" as a last step still checks against ShellFlashMain and
  // must yield no reasons.
  for (const Case &c : cases) {
    // Names the case in any failure below, since every case shares one loop.
    SCOPED_TRACE(c.name);
    const std::string runFunction = c.steps.back().find("UefrUzuviMain") != std::string::npos ? "UefrUzuviMain"
                                                                                               : "ShellFlashMain";
    EXPECT_EQ(FailureReasons(Trace(c.steps), runFunction), c.reasons);
  }
  // A single entry line is enough to count as a trace. A text whose lines only look like trace
  // banners is not one.
  EXPECT_TRUE(simtool::HoldsTrace(Trace({">A"})));
  EXPECT_FALSE(simtool::HoldsTrace("Flash Entire\r\n===== CPU register input =====\r\n"));
}

// Only the lines this run appended are read: a log an earlier run left, or
// one the run wrote anew.
TEST(DriverTrace, ReadsWhatTheRunAppendedToTheLog) {
  // A fresh temporary directory holds the log under the driver's own file name.
  const trevok_test::TempDirectory dir("driver-trace");
  const std::filesystem::path log = dir.Path() / simtool::kDriverLogFile;
  // With no log path either when marking or when reading, nothing counts as appended.
  EXPECT_EQ(simtool::AppendedLog(simtool::MarkLog(std::nullopt), std::nullopt), "");

  // A mark taken while there is no log makes everything written later count as appended.
  const simtool::LogMark none = simtool::MarkLog(std::nullopt);
  trevok_test::WriteHostFile(log, "first run\r\n");
  EXPECT_EQ(simtool::AppendedLog(none, log), "first run\r\n");

  // The mark records the log as it stands, "first run\r\n" of 11 bytes, and only what follows it
  // is returned afterwards.
  const simtool::LogMark before = simtool::MarkLog(log);
  trevok_test::WriteHostFile(log, "first run\r\nsecond run\r\n");
  EXPECT_EQ(simtool::AppendedLog(before, log), "second run\r\n");

  // The log is now 6 bytes, fewer than the marked 11, so the whole file is taken as this run's.
  trevok_test::WriteHostFile(log, "anew\r\n");  // shorter than before: written anew
  EXPECT_EQ(simtool::AppendedLog(before, log), "anew\r\n");
}

}  // namespace
