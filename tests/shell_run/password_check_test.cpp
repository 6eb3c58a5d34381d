// The BIOS password check through the firmware (43h): when it is due, what
// each answer of the firmware means for the flash, and that the typed
// password is found nowhere after the run.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "control/checks/password_check.h"
#include "firmware/transport/smi_buffers.h"
#include "shell_run_fixture.h"
#include "sim/uefi/arena.h"
#include "support/secret_scan.h"

namespace shell_run_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The shell run asks 43h only when the board's vendor id is kQuor; the NotDueOnOtherVendors row
// uses kOther.
constexpr uint16_t kQuor = 0x7A3D;
constexpr uint16_t kOther = 0x7A84;
// At most one of these three texts is expected per row; the loop in the test requires the others
// to be absent.
constexpr const char *kHardware = "Error: Hardware dependency.\r\n";
constexpr const char *kCorrect = "\r\nPassword is correct.\r\n";
constexpr const char *kIncorrect = "\r\nPassword is incorrect. Please try again!\r\n";

struct PasswordCase {
  const char *name;
  uint16_t vendor;
  std::u16string option;  // empty: none
  sim::SystemPassword firmware;
  // A 0 entry becomes a normal answer step and any other value a status. These steps come before
  // the standing status or the board's own answer.
  std::vector<uint8_t> statuses;  // scripted 43h statuses, then the normal answer
  uint8_t standing;               // 00h: the normal answer after the script
  // One entry per check the firmware made, true where it judged the password right.
  std::vector<bool> checks;       // what the firmware judged
  const char *console;            // the check's text, nullptr: none of them
  // nullptr expects an exit line without a reason; an empty string expects CheckPassword never to
  // have run, with no 43h call and no trace of it.
  const char *reason;             // CheckPassword's exit reason, nullptr: none; "" not called
  bool refusesTheRun;
};
void PrintTo(const PasswordCase &c, std::ostream *out) { *out << c.name; }

// With checkAnswer unset the board judges by comparing the passwords. A value overrides that:
// UndefinedCheckAnswerIsWrong sends 07h for the right password, and the check counts as failed.
sim::SystemPassword Firmware(uint8_t statusAnswer, std::string password = "S3cret",
                             std::optional<uint8_t> checkAnswer = std::nullopt, bool supported = true) {
  sim::SystemPassword p;
  p.supported = supported;
  p.statusAnswer = statusAnswer;
  p.password = std::move(password);
  p.checkAnswer = checkAnswer;
  return p;
}

// 255 characters is the longest password accepted; the 256-character option in the refusal test
// never reaches 43h.
const std::string k255(255, 'k');
const std::u16string k255Option = u"-p=" + std::u16string(255, u'k');

// In CheckFails the single scripted 0 lets the status query answer, and standing 03h then fails
// every later 43h call, which are the check's tries. In RetriedUntilAnswered, two 05h refusals are
// retried until the normal answer, and the password is judged once.
const PasswordCase kPasswordCases[] = {
    {"NotDueOnOtherVendors", kOther, u"-p=S3cret", Firmware(1), {}, 0, {}, nullptr, "", false},
    {"NoPasswordSet", kQuor, u"-p=S3cret", Firmware(0), {}, 0, {}, nullptr, "Don't need to check password", false},
    {"Right", kQuor, u"-p=S3cret", Firmware(1), {}, 0, {true}, kCorrect, nullptr, false},
    {"RightWithStatusTwo", kQuor, u"-p=S3cret", Firmware(2), {}, 0, {true}, kCorrect, nullptr, false},
    {"Wrong", kQuor, u"-p=s3cret", Firmware(1), {}, 0, {false}, kIncorrect, "Password incorrect", true},
    {"MissingOptionChecksEmpty", kQuor, u"", Firmware(1), {}, 0, {false}, kIncorrect, "Password incorrect", true},
    {"EmptyAgainstEmpty", kQuor, u"-p=", Firmware(1, ""), {}, 0, {true}, kCorrect, nullptr, false},
    {"LongestPassword", kQuor, k255Option, Firmware(1, k255), {}, 0, {true}, kCorrect, nullptr, false},
    {"UndefinedCheckAnswerIsWrong", kQuor, u"-p=S3cret", Firmware(1, "S3cret", 0x07), {}, 0, {true}, kIncorrect,
     "Password incorrect", true},
    // An undefined status answer is taken as a password set.
    {"UndefinedStatusAnswerChecks", kQuor, u"-p=S3cret", Firmware(9), {}, 0, {true}, kCorrect, nullptr, false},
    {"NotSupported", kQuor, u"-p=S3cret", Firmware(1, "S3cret", std::nullopt, false), {}, 0, {}, kHardware,
     "Check password status failed", true},
    {"StatusQueryFails", kQuor, u"-p=S3cret", Firmware(1), {}, 0x03, {}, kHardware, "Check password status failed",
     true},
    {"RetriedUntilAnswered", kQuor, u"-p=S3cret", Firmware(1), {0x05, 0x05}, 0, {true}, kCorrect, nullptr, false},
    // The status query answers; every try of the check fails.
    {"CheckFails", kQuor, u"-p=S3cret", Firmware(1), {0x00}, 0x03, {}, kHardware, "Check password result failed",
     true},
};

class PasswordCheck : public ShellRunTest, public ::testing::WithParamInterface<PasswordCase> {
 protected:
  std::string Log() { return ReadFile("KESTRO-Secure.Log").value_or(""); }
};

TEST_P(PasswordCheck, AsksTheFirmwareWhenDue) {
  const PasswordCase &c = GetParam();
  // Both are set before Start, so that the simulated firmware is built with them.
  board.identity.vendorId = c.vendor;
  board.systemPassword = c.firmware;
  // Sixteen bytes are no BIOS image, so even a run that passes the check returns false.
  WriteFile("BIOS.BIN", std::string(16, 'x'));
  Start();
  if (!c.statuses.empty()) {
    std::vector<sim::ScriptStep> steps;
    for (uint8_t s : c.statuses) steps.push_back(s == 0 ? sim::ScriptStep::Answer() : sim::ScriptStep::Status(s));
    handler().Script(0x43, steps);
  }
  if (c.standing != 0) handler().SetStanding(0x43, sim::ScriptStep::Status(c.standing));
  std::vector<std::u16string> arguments = {u"BIOS.BIN", u"-dbg"};
  // Without the option the check still runs, against an empty password (MissingOptionChecksEmpty).
  if (!c.option.empty()) arguments.push_back(c.option);

  EXPECT_FALSE(Run(arguments));  // the image is no BIOS: a run that passes the check fails later

  const std::string log = Log();
  EXPECT_EQ(live().systemPassword.checks, c.checks);
  for (const char *text : {kHardware, kCorrect, kIncorrect}) {
    if (c.console != nullptr && std::string(text) == c.console)
      EXPECT_THAT(Console(), HasSubstr(text));
    else
      EXPECT_THAT(Console(), Not(HasSubstr(text)));
  }
  // The three branches match the three meanings of reason: none, never called, or a named exit.
  if (c.reason == nullptr) {
    EXPECT_THAT(log, HasSubstr("<=== CheckPassword\r\n"));
  } else if (*c.reason == 0) {
    EXPECT_EQ(CountTaken(0x43), 0u);
    EXPECT_THAT(log, Not(HasSubstr("CheckPassword")));
  } else {
    EXPECT_THAT(log, HasSubstr(std::string("<=== CheckPassword (") + c.reason + ")\r\n"));
  }
  // A refusal is recognised only by ShellFlashMain's exit line. Only then must the last completion
  // be the immediate one, {0, 0, 0}.
  const bool refused = log.find("<=== ShellFlashMain (Password check failed)") != std::string::npos;
  EXPECT_EQ(refused, c.refusesTheRun) << log;
  if (refused) EXPECT_EQ(live().completions.back(), (sim::CompletionRequest{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Table, PasswordCheck, ::testing::ValuesIn(kPasswordCases),
                         [](const ::testing::TestParamInfo<PasswordCase> &info) { return info.param.name; });

// 256 characters overrun the field. The option is refused as an invalid command before 43h, and
// the console does not echo it.
TEST_F(ShellRunTest, PasswordLongerThanItsFieldIsRefused) {
  board.identity.vendorId = kQuor;
  board.systemPassword = Firmware(1, std::string(256, 'k'));
  WriteFile("BIOS.BIN", std::string(16, 'x'));
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN", u"-p=" + std::u16string(256, u'k')}));
  EXPECT_THAT(Console(), HasSubstr("(Invalid command)"));
  EXPECT_EQ(CountTaken(0x43), 0u);
  EXPECT_THAT(Console(), Not(HasSubstr("kkkkkkkk")));
}

// Elsewhere (the protect-area caller) the password comes with "-pwd:", and
// only a firmware without 43h lets the flash go on unasked.
struct OtherVendorCase {
  const char *name;
  sim::SystemPassword firmware;
  uint8_t standing;  // 00h: the normal answer
  bool allowed;
};
void PrintTo(const OtherVendorCase &c, std::ostream *out) { *out << c.name; }

const OtherVendorCase kOtherVendorCases[] = {
    {"NotSupportedBypasses", Firmware(1, "S3cret", std::nullopt, false), 0, true},
    {"OtherFailureRefuses", Firmware(1), 0x03, false},
    {"NoAnswerRefuses", Firmware(1), 0xFF, false},
    {"NoPasswordSet", Firmware(0), 0, true},
    {"Right", Firmware(1), 0, true},
    {"Wrong", Firmware(1, "other"), 0, false},
};

class OtherVendorPassword : public ShellRunTest, public ::testing::WithParamInterface<OtherVendorCase> {};

TEST_P(OtherVendorPassword, OnlyNotSupportedBypasses) {
  const OtherVendorCase &c = GetParam();
  // A vendor id other than kQuor, so the shell run itself does not check the password.
  board.identity.vendorId = 0x7A51;
  board.systemPassword = c.firmware;
  Start();
  // The run keeps the channel open. In the Right row the firmware password is "S3cret", so
  // allowing the flash shows that this path uses "-pwd:" and not "-p=".
  ASSERT_TRUE(RunWithoutEnd({u"-pw", u"-pwd:S3cret", u"-p=wrong"}));  // the channel is open, no check made
  ASSERT_EQ(CountTaken(0x43), 0u);
  // The status is set only after the run, so that it affects only the direct CheckPassword call.
  if (c.standing != 0) handler().SetStanding(0x43, sim::ScriptStep::Status(c.standing));

  EXPECT_EQ(CheckPassword() != FALSE, c.allowed);
  // Unlike the shell run's check, this path prints no hardware error on refusal.
  EXPECT_THAT(Console(), Not(HasSubstr(kHardware)));
}

INSTANTIATE_TEST_SUITE_P(Table, OtherVendorPassword, ::testing::ValuesIn(kOtherVendorCases),
                         [](const ::testing::TestParamInfo<OtherVendorCase> &info) { return info.param.name; });

using trevok_test::Holds;
using trevok_test::LeakForms;

TEST_F(ShellRunTest, PasswordIsFoundNowhereAfterTheRun) {
  // A password whose characters are unlikely to occur by chance in the logs, buffers or files.
  const std::string password = "Qz7#Kw9vXb";
  board.identity.vendorId = kQuor;
  board.systemPassword = Firmware(1, password);
  WriteFile("BIOS.BIN", std::string(16, 'x'));
  Start();
  std::u16string option = u"-p=";
  for (char c : password) option.push_back(static_cast<char16_t>(c));
  // Both trace switches are given so that the most text is written out. The asserts below make
  // sure the check really happened, so that finding no leak means something.
  Run({u"BIOS.BIN", u"-dbg", u"-sdbg", option});
  ASSERT_EQ(live().systemPassword.checks, std::vector<bool>{true});
  ASSERT_THAT(Console(), HasSubstr(kCorrect));

  const std::vector<std::string> forms = LeakForms(password);
  std::vector<std::string> leaks;
  auto check = [&](const std::string &where, std::string_view bytes) {
    std::string leak = Holds(where, bytes, forms);
    if (!leak.empty()) leaks.push_back(leak);
  };
  check("the console", Console());
  ASSERT_TRUE(ReadFile("KESTRO-Secure.Log").has_value());
  // Every file the run left under the test directory is scanned, named by its file name in the
  // report.
  for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.Path()))
    if (entry.is_regular_file())
      check(entry.path().filename().string(), ReadFile(entry.path().lexically_relative(dir.Path()).string()).value());
  // Every request and answer the firmware saw, variables written included.
  for (const sim::ZentiCall &call : handler().Calls()) {
    // Both the bytes the firmware read from each request and the bytes it wrote back are scanned.
    for (const sim::BufferAccess &access : call.reads)
      check("a request of ZENTI " + std::to_string(call.function),
            std::string_view(reinterpret_cast<const char *>(access.bytes.data()), access.bytes.size()));
    for (const sim::BufferAccess &access : call.writes)
      check("an answer of ZENTI " + std::to_string(call.function),
            std::string_view(reinterpret_cast<const char *>(access.bytes.data()), access.bytes.size()));
  }
  // The physical buffers and the reserved area they lie in.
  trevok_test::ForEachChannelBuffer(fe.Platform().Memory(), [&](const std::string &where, std::span<const uint8_t> bytes) {
    // The physical channel buffers and the reserved area they lie in are scanned as raw bytes.
    check(where, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
  });
  // All leaks are joined into one failure message, so that every place is reported at once.
  std::string found;
  for (const std::string &leak : leaks) found += leak + "\n";
  EXPECT_TRUE(leaks.empty()) << found;
}

}  // namespace
}  // namespace shell_run_test
