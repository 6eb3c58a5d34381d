// Every row of the retry policy through the one attempt loop: function x the
// statuses the firmware answers -> tries made, status returned, lines logged
// and time waited.
#include <gmock/gmock.h>

#include <set>
#include <string>
#include <vector>

#include "channel_fixture.h"
#include "firmware/transport/zenti_attempts.h"
#include "firmware/transport/zenti_retry_policy.h"

namespace {

using ::testing::ElementsAreArray;

// answers are given one per try, and the last one is reused for any further tries. tries, status,
// lines and delayMs are what the loop must produce.
struct PolicyCase {
  const char *name;
  uint8_t function;
  std::vector<uint8_t> answers;  // one per try; the last one stands
  size_t tries;
  uint8_t status;
  std::vector<std::string> lines;
  uint64_t delayMs;
};

// Reproduces the retry log line. The attempt number is counted from 1 and printed with two digits.
std::string RetryLine(uint8_t status, int attempt) {
  char line[64];
  snprintf(line, sizeof(line), " Call ZENTI failed. Error Code: 0x%02X, Retry Count: %02d", status, attempt);
  return line;
}

std::vector<std::string> RetryLines(uint8_t status, int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(RetryLine(status, i));
  return lines;
}

// With status 2Ah, 14h logs these two lines around its single retry.
const std::string kMeLocked = " Read failed because ME is locked.";
const std::string kRecall = " Recall try to unlock it. Error Code: 0x2A";

// [Others] SMIErrorRetry = 2 (three tries), SMIErrorRetryDelay = 100 ms.
const PolicyCase kPolicyCases[] = {
    // Tried once through TriggerSmi: a single try, the EFh line and delay all the same.
    {"Variable00hTriedOnce", 0x00, {0xEF}, 1, 0xEF, RetryLines(0xEF, 1), 100},
    {"Variable01hTriedOnce", 0x01, {0x10}, 1, 0x10, {}, 0},
    {"ReservedMemory83hTriedOnce", 0x83, {0xEF}, 1, 0xEF, RetryLines(0xEF, 1), 100},
    // TriggerSmi: only EFh is tried again.
    {"PlatformStatus10hRetriesEFh", 0x10, {0xEF}, 3, 0xEF, RetryLines(0xEF, 3), 300},
    {"RomMap12hAnsweredOnTheSecondTry", 0x12, {0xEF, 0x00}, 2, 0x00, RetryLines(0xEF, 1), 100},
    {"FlashPart13hOtherFailureEnds", 0x13, {0x03}, 1, 0x03, {}, 0},
    {"Regions17hOtherFailureAfterEFh", 0x17, {0xEF, 0x03}, 2, 0x03, RetryLines(0xEF, 1), 100},
    {"AntiTheft1ChRetriesEFh", 0x1C, {0xEF}, 3, 0xEF, RetryLines(0xEF, 3), 300},
    {"Settings1DhSuccess", 0x1D, {0x00}, 1, 0x00, {}, 0},
    {"WholeRomMap1EhRetriesEFh", 0x1E, {0xEF}, 3, 0xEF, RetryLines(0xEF, 3), 300},
    {"HookPoint1FhOtherFailureEnds", 0x1F, {0x01}, 1, 0x01, {}, 0},
    {"Device23hOtherFailureEnds", 0x23, {0x25}, 1, 0x25, {}, 0},
    {"Device24hRetriesEFh", 0x24, {0xEF, 0xEF, 0x00}, 3, 0x00, RetryLines(0xEF, 2), 200},
    {"Device25hOtherFailureEnds", 0x25, {0x03}, 1, 0x03, {}, 0},
    {"Me32hRetriesEFh", 0x32, {0xEF}, 3, 0xEF, RetryLines(0xEF, 3), 300},
    {"Conditional45hOtherFailureEnds", 0x45, {0x03}, 1, 0x03, {}, 0},
    {"ImageCheck4DhRetriesEFh", 0x4D, {0xEF, 0x00}, 2, 0x00, RetryLines(0xEF, 1), 100},
    {"FunctionWithoutRowFollowsTriggerSmi", 0x7E, {0xEF, 0x03}, 2, 0x03, RetryLines(0xEF, 1), 100},
    // Own routines: any status but 00h is tried again.
    {"PlatformInfo11hRetriesAnyFailure", 0x11, {0x03}, 3, 0x03, RetryLines(0x03, 3), 300},
    {"Completion16hAnsweredOnTheThirdTry", 0x16, {0x25, 0xEF, 0x00}, 3, 0x00,
     {RetryLine(0x25, 1), RetryLine(0xEF, 2)}, 200},
    {"Parameters19hRetriesAnyFailure", 0x19, {0x01}, 3, 0x01, RetryLines(0x01, 3), 300},
    {"OemCall1AhRetriesEFh", 0x1A, {0xEF}, 3, 0xEF, RetryLines(0xEF, 3), 300},
    {"PieceCheck1BhRetriesAnyFailure", 0x1B, {0x03, 0x00}, 2, 0x00, RetryLines(0x03, 1), 100},
    {"EcWrite20hRetriesAnyFailure", 0x20, {0x03}, 3, 0x03, RetryLines(0x03, 3), 300},
    {"ExtraData41hRetriesAnyFailure", 0x41, {0xEF}, 3, 0xEF, RetryLines(0xEF, 3), 300},
    {"ExtraData42hRetriesAnyFailure", 0x42, {0x03, 0x00}, 2, 0x00, RetryLines(0x03, 1), 100},
    {"Password43hRetriesAnyFailure", 0x43, {0x01}, 3, 0x01, RetryLines(0x01, 3), 300},
    {"Permission44hRetriesAnyFailure", 0x44, {0xEF}, 3, 0xEF, RetryLines(0xEF, 3), 300},
    {"FactoryCopy49hRetriesAnyFailure", 0x49, {0x03}, 3, 0x03, RetryLines(0x03, 3), 300},
    // Own routines with a status of their own.
    {"Read14hRetriesMeLockOnce", 0x14, {0x2A}, 2, 0x2A, {kMeLocked, kRecall, kMeLocked}, 100},
    {"Read14hRetriesOtherFailures", 0x14, {0x03, 0x00}, 2, 0x00, RetryLines(0x03, 1), 100},
    {"Write15hStopsOnSkip", 0x15, {0x25, 0x29}, 2, 0x29, RetryLines(0x25, 1), 100},
    {"EcRead21hStopsOnNotSupported", 0x21, {0xEF}, 1, 0xEF, {" ZENTI function not support"}, 0},
    {"EcRead21hRetriesOtherFailures", 0x21, {0x25}, 3, 0x25, RetryLines(0x25, 3), 300},
    // Hand-overs: called once, never logged nor waited for.
    {"SecureFlash48hCalledOnce", 0x48, {0xEF}, 1, 0xEF, {}, 0},
    {"OemSecureFlash4ChCalledOnce", 0x4C, {0x03}, 1, 0x03, {}, 0},
};

class RetryPolicy : public ChannelTest, public ::testing::WithParamInterface<PolicyCase> {};

// Splits on CRLF. Text after the last CRLF is kept, and a trailing CRLF adds no empty entry:
// "a\r\nb" gives {"a","b"}, "a\r\n" gives {"a"}, and "" gives {}.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

TEST_P(RetryPolicy, TriesLogsAndWaitsAsItsRowSays) {
  const PolicyCase &c = GetParam();
  // SMIErrorRetry 2 allows three tries, and each wait is 100 ms.
  IniSettings.Others.SMIErrorRetry = 2;
  IniSettings.Others.SMIErrorRetryDelay = 100;
  Open();
  // Clears the console so that Open's output is not compared with the loop's lines.
  ClearConsole();
  // Time is read from the platform's clock and converted to whole milliseconds below.
  const uint64_t before = platform.Clock().Nanoseconds();

  size_t tries = 0;
  auto attempt = [&](UINT8 *status) -> BOOLEAN {
    *status = c.answers.at(std::min(tries, c.answers.size() - 1));
    ++tries;
    // Returning TRUE means the call itself went through; only the status decides whether it is
    // retried.
    return TRUE;
  };
  EXPECT_EQ(RepeatZentiCall(c.function, attempt), c.status);

  EXPECT_EQ(tries, c.tries);
  EXPECT_THAT(Lines(Console()), ElementsAreArray(c.lines));
  // In every row the time waited is 100 ms for each "Retry Count" line. Device24h shows this: EF,
  // EF, 00 gives two lines and 200 ms.
  EXPECT_EQ((platform.Clock().Nanoseconds() - before) / 1000000, c.delayMs);
}

INSTANTIATE_TEST_SUITE_P(Table, RetryPolicy, ::testing::ValuesIn(kPolicyCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Each function in kZentiRetryPolicy must have at least one case. Cases for functions with no row,
// such as 7Eh, are allowed.
TEST(RetryPolicyTable, EveryRowHasACase) {
  std::set<uint8_t> tested;
  for (const PolicyCase &c : kPolicyCases) tested.insert(c.function);
  for (const ZentiRetryRule &row : kZentiRetryPolicy)
    EXPECT_TRUE(tested.count(row.Function)) << "no case for function " << std::hex << int{row.Function};
}

}  // namespace
