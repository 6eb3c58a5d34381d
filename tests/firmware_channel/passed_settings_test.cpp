// The parameter word list and its 19h exchange, and the settings tables sent
// with 1Dh: the bytes and registers the firmware gets, the log, and failures.
// The default words and the run's use of both passes: shell-run tests.
#include "channel_fixture.h"
#include "control/config/platform_ini.h"
#include "firmware/platform/bios_parameters.h"
#include "firmware/platform/ini_config_to_bios.h"

namespace {

// Byte length of the parameter word list and of its answer.
constexpr size_t kListSize = 100;

// Copies the whole 100-byte list, bytes past its end included, so stale bytes also show in
// comparisons.
Bytes FinishedList() {
  const UINT8 *list = GetBiosParameterList();
  return Bytes(list, list + kListSize);
}

// The text at the start of a zeroed 100-byte list.
Bytes Padded(std::string_view text) {
  Bytes list(kListSize, 0);
  SetText(list, 0, text);
  return list;
}

// A 99-character word does not fit, while a 98-character one does. After it, even "x" is refused.
// The finished list holds the word in upper case, a NUL and FFh, exactly 100 bytes, and its length
// counts through the FFh.
TEST_F(ChannelTest, AFullParameterListRefusesWordsAndStillEndsWithinItsBytes) {
  const std::string longest(98, 'w');  // the word, its '#' and the FFh fill the 100 bytes
  EXPECT_FALSE(AddBiosParameter(std::string(99, 'w').c_str()));
  EXPECT_TRUE(AddBiosParameter(longest.c_str()));
  EXPECT_FALSE(AddBiosParameter("x"));
  FinishBiosParameterList();
  EXPECT_EQ(FinishedList(), Padded(std::string(98, 'W') + std::string("\0\xFF", 2)));
  EXPECT_EQ(BiosParameterListLength(GetBiosParameterList()), kListSize);
}

// 19h takes ECX 1, ESI 0, and EDI pointing at buffer 1, which holds the padded list. Passing the
// same list as input and output lets the answer "OK", "FLASH" overwrite it. The log shows input,
// then output, then the parsed answer.
TEST_F(ChannelTest, ParameterWordsTravelInBufferOneAndTheAnswerIsLogged) {
  board.parameterWords.answer = std::vector<std::string>{"OK", "FLASH"};
  Open();
  handler().ClearCalls();
  AddBiosParameter("cus01");
  FinishBiosParameterList();
  EXPECT_TRUE(Zenti_19h(GetBiosParameterList(), GetBiosParameterList()));
  EXPECT_TRUE(ProcessBiosReturnParameterString(GetBiosParameterList()));

  const std::vector<sim::ZentiCall> calls = handler().CallsTo(0x19);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].in.ecx, 1u);
  EXPECT_EQ(calls[0].in.esi, 0u);
  EXPECT_EQ(calls[0].in.edi, GetSmiPhysicalBuffer(SMI_BUFFER_1)->Address);
  EXPECT_EQ(calls[0].Request(), Padded(std::string("CUS01\0\xFF", 7)));
  EXPECT_EQ(live().parameterWords.received, (std::vector<std::vector<std::string>>{{"CUS01"}}));
  // The answer takes the list's place.
  EXPECT_EQ(FinishedList(), Padded(std::string("OK\0FLASH\0\xFF", 10)));
  const std::string console = Console();
  const size_t input = console.find("===== Input Parameter String =====\r\n");
  const size_t output = console.find("===== Output Parameter String =====\r\n");
  const size_t answer = console.find(
      "BIOS return parameter string (Count: 2)\r\n----------------------------------------\r\n OK\r\n FLASH\r\n");
  ASSERT_NE(input, std::string::npos);
  ASSERT_NE(output, std::string::npos);
  ASSERT_NE(answer, std::string::npos);
  EXPECT_LT(input, output);
  EXPECT_LT(output, answer);
}

TEST_F(ChannelTest, AFailingParameterAnswerIsTriedAgainAndReadBack) {
  // With two retries, a failing 19h makes three calls. The retry lines show counts 01 and 03.
  IniSettings.Others.SMIErrorRetry = 2;
  IniSettings.Others.SMIErrorRetryDelay = 0;
  board.parameterWords.answer = std::vector<std::string>{"NO"};
  Open();
  handler().ClearCalls();
  // Each call writes the answer and then returns 05h, so the failed call still logs and copies
  // back "NO".
  handler().SetStanding(0x19, sim::ScriptStep::AnswerThenStatus(0x05));
  FinishBiosParameterList();
  EXPECT_FALSE(Zenti_19h(GetBiosParameterList(), GetBiosParameterList()));
  EXPECT_EQ(handler().CountCalls(0x19), 3u);
  for (const char *line : {" Call ZENTI failed. Error Code: 0x05, Retry Count: 01\r\n",
                           " Call ZENTI failed. Error Code: 0x05, Retry Count: 03\r\n"})
    EXPECT_TRUE(ConsoleHas(line)) << line;
  EXPECT_TRUE(ConsoleHas("===== Output Parameter String =====\r\n"));
  EXPECT_EQ(FinishedList(), Padded(std::string("NO\0\xFF", 4)));
  EXPECT_TRUE(ConsoleHas("<=== Zenti_19h (BIOS return not success)"));
}

// The hex dump rows ("0000:  ...") that follow Title in the console.
std::string DumpAfter(const std::string &console, std::string_view title) {
  const size_t start = console.find(title);
  if (start == std::string::npos) return {};
  size_t at = start + title.size();
  while (at + 5 < console.size() && console[at + 4] == ':') {
    const size_t end = console.find("\r\n", at);
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return console.substr(start + title.size(), at - start - title.size());
}

// Only bytes up to and including FFh are dumped. Seven input bytes fill one row padded with 32
// spaces. The output row puts '-' after its eighth byte.
TEST_F(ChannelTest, ParameterListsAreDumpedUpToAndIncludingTheirEnd) {
  board.parameterWords.answer = std::vector<std::string>{"OK", "FLASH"};
  Open();
  AddBiosParameter("cus01");
  FinishBiosParameterList();
  ASSERT_TRUE(Zenti_19h(GetBiosParameterList(), GetBiosParameterList()));
  const std::string console = Console();
  // One row each: the bytes after FFh are not shown.
  EXPECT_EQ(DumpAfter(console, "===== Input Parameter String =====\r\n"),
            "0000:  43 55 53 30 31 00 FF" + std::string(32, ' ') + "CUS01..\r\n");
  EXPECT_EQ(DumpAfter(console, "===== Output Parameter String =====\r\n"),
            "0000:  4F 4B 00 46 4C 41 53 48-00 FF" + std::string(23, ' ') + "OK.FLASH..\r\n");
}

// Each of the three tables is dumped for 96 bytes, six rows from 0000 to 0050. Nothing from 0060
// on appears, and the last row is sixteen zero bytes.
TEST_F(ChannelTest, EachSettingsTableIsDumpedForItsFirst96Bytes) {
  Open();
  std::string text = "[PassToBios]\nClearTXE=1\n";
  UINT32 size = static_cast<UINT32>(text.size());
  LoadConfig(text.data(), &size, 0, 0);
  ClearConsole();
  EXPECT_TRUE(SMI_PassIniConfigToBios());
  const std::string console = Console();
  const std::string kLastRow = "0050:  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00     ................\r\n";
  for (const char *title :
       {"===== Section Table =====\r\n", "===== Key Name Table =====\r\n", "===== Value Table =====\r\n"}) {
    const std::string dump = DumpAfter(console, title);
    SCOPED_TRACE(title);
    EXPECT_EQ(dump.find("0000:  5B "), 0u) << dump;  // each table starts with its first entry
    EXPECT_NE(dump.find("\r\n0050:  "), std::string::npos) << dump;
    EXPECT_EQ(dump.find("0060:"), std::string::npos) << dump;
    EXPECT_TRUE(dump.ends_with(kLastRow)) << "the last row holds 16 bytes: " << dump;
  }
}

struct AnswerCase {
  const char *name;
  Bytes answer;
  const char *count;            // the count line
  std::vector<const char *> shown;    // word lines logged
  std::vector<const char *> hidden;   // not logged
};
void PrintTo(const AnswerCase &c, std::ostream *out) { *out << c.name; }

// The text's bytes as they are, with no padding, so a row can fill all 100 bytes itself.
Bytes Raw(std::string_view text) { return Bytes(text.begin(), text.end()); }

// An empty list counts one blank word. Bytes after FFh are not words. With no FFh and no NUL, the
// count is 0. With no FFh, "AB" counts but the unterminated "CD" run does not.
const AnswerCase kAnswers[] = {
    {"EmptyList", Padded(std::string("\0\xFF", 2)), "(Count: 1)", {"-\r\n \r\n"}, {}},
    {"BytesAfterTheEndAreNotWords", Padded(std::string("A\0\xFF" "B\0", 5)), "(Count: 1)", {" A\r\n"}, {" B\r\n"}},
    {"NoEndAndNoNul", Bytes(kListSize, 'A'), "(Count: 0)", {}, {" A"}},
    {"NoEndAWordLeftOpen", Raw(std::string("AB\0CD", 5) + std::string(95, 'E')), "(Count: 1)", {" AB\r\n"}, {" CD"}},
};

class ParameterAnswer : public ChannelTest, public ::testing::WithParamInterface<AnswerCase> {};

// The answer sits in a buffer of exactly 100 bytes: a read past it fails
// under the address sanitizer.
TEST_P(ParameterAnswer, IsCountedAndLoggedWithinItsBytes) {
  const AnswerCase &c = GetParam();
  ASSERT_EQ(c.answer.size(), kListSize);
  EXPECT_TRUE(ProcessBiosReturnParameterString(c.answer.data()));
  EXPECT_TRUE(ConsoleHas(std::string("BIOS return parameter string ") + c.count + "\r\n")) << Console();
  for (const char *line : c.shown) EXPECT_TRUE(ConsoleHas(line)) << line;
  for (const char *line : c.hidden) EXPECT_FALSE(ConsoleHas(line)) << line;
}

INSTANTIATE_TEST_SUITE_P(Table, ParameterAnswer, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<AnswerCase> &info) { return info.param.name; });

// Each refused call leaves the caller's status at 55h, raises nothing, and prints the NULL
// message, four times in all.
TEST_F(ChannelTest, MissingRecordsRaiseNoSmi) {
  Open();
  handler().ClearCalls();
  UINT8 list[kListSize] = {0, 0xFF};
  UINT8 status = 0x55;
  EXPECT_FALSE(Zenti_19h(nullptr, list));
  EXPECT_FALSE(Zenti_19h(list, nullptr));
  EXPECT_FALSE(Zenti_1Dh(nullptr, &status));
  EXPECT_FALSE(ProcessBiosReturnParameterString(nullptr));
  EXPECT_EQ(status, 0x55);
  EXPECT_TRUE(handler().Calls().empty());
  EXPECT_EQ(CountInConsole("(Input buffer is NULL)"), 4u);
}

// 1Dh takes ECX 0, EDI 0, and ESI pointing at buffer 1. That buffer holds 12 bytes: three
// addresses into buffer 2, 0x1000 apart, for the section, key name and value tables. The tables
// are logged before the register dump of the call.
TEST_F(ChannelTest, SettingsTablesTravelInBufferTwoTheirAddressesInBufferOne) {
  Open();
  handler().ClearCalls();
  ClearConsole();
  std::string text = "[PassToBios]\nClearTXE=1\n[Region]\nEC=1\n";
  UINT32 size = static_cast<UINT32>(text.size());
  LoadConfig(text.data(), &size, 0, 0);
  EXPECT_TRUE(SMI_PassIniConfigToBios());

  const std::vector<sim::ZentiCall> calls = handler().CallsTo(0x1D);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].in.ecx, 0u);
  EXPECT_EQ(calls[0].in.edi, 0u);
  EXPECT_EQ(calls[0].in.esi, GetSmiPhysicalBuffer(SMI_BUFFER_1)->Address);
  const uint32_t tables = GetSmiPhysicalBuffer(SMI_BUFFER_2)->Address;
  const Bytes &addresses = calls[0].Request();
  ASSERT_EQ(addresses.size(), 12u);
  EXPECT_EQ(Le32At(addresses, 0), tables);
  EXPECT_EQ(Le32At(addresses, 4), tables + 0x1000);
  EXPECT_EQ(Le32At(addresses, 8), tables + 0x2000);
  EXPECT_EQ(live().settingsReceived, (std::vector<sim::SettingsTables>{
                                         {{"PassToBios", "Region"}, {"ClearTXE", "EC"}, {"1", "1"}, true}}));
  const std::string console = Console();
  const size_t sections = console.find("===== Section Table =====\r\n");
  const size_t keys = console.find("\r\n===== Key Name Table =====\r\n");
  const size_t values = console.find("\r\n===== Value Table =====\r\n");
  ASSERT_NE(sections, std::string::npos);
  ASSERT_NE(keys, std::string::npos);
  ASSERT_NE(values, std::string::npos);
  EXPECT_LT(sections, keys);
  EXPECT_LT(keys, values);
  EXPECT_LT(values, console.find("===== CPU register input =====")) << "the tables are logged before the call";
}

struct SettingsStatusCase {
  const char *name;
  // Scripted statuses for the first calls, after which the board answers normally.
  std::vector<uint8_t> statuses;  // of the first calls; then the board's answer
  bool result;
  size_t calls;
  uint8_t status;  // handed to the caller
};
void PrintTo(const SettingsStatusCase &c, std::ostream *out) { *out << c.name; }

// 03h is returned at once. EFh is retried up to SMIErrorRetry times, giving three calls at 2. One
// EFh followed by success gives two calls and a TRUE result.
const SettingsStatusCase kSettingsStatuses[] = {
    {"Accepted", {}, true, 1, 0x00},
    {"RefusedIsNotTriedAgain", {0x03}, false, 1, 0x03},
    {"NotSupportedIsTriedAgain", {0xEF, 0xEF, 0xEF}, false, 3, 0xEF},
    {"NotSupportedOnceThenAccepted", {0xEF}, true, 2, 0x00},
};

class SettingsStatus : public ChannelTest, public ::testing::WithParamInterface<SettingsStatusCase> {};

TEST_P(SettingsStatus, IsHandedBackAndFailureOnlyTraced) {
  const SettingsStatusCase &c = GetParam();
  IniSettings.Others.SMIErrorRetry = 2;
  IniSettings.Others.SMIErrorRetryDelay = 0;
  Open();
  handler().ClearCalls();
  // The statuses become a script built by an immediately invoked lambda. An empty row leaves the
  // handler unscripted.
  if (!c.statuses.empty()) handler().Script(0x1D, [&] {
    std::vector<sim::ScriptStep> steps;
    for (uint8_t s : c.statuses) steps.push_back(sim::ScriptStep::Status(s));
    return steps;
  }());
  // Empty tables in buffer 2, as a driver load leaves them.
  UINT32 tables = 0;
  // The three tables are laid out in buffer 2 at PASS_TO_BIOS_TABLE_SIZE steps, the same layout
  // SMI_PassIniConfigToBios uses.
  ASSERT_TRUE(CopyToPhysicalMemory(SMI_BUFFER_2, GetIniConfigForBios(), PASS_TO_BIOS_TABLES_SIZE, &tables));
  PassToBiosAddresses addresses = {tables, tables + PASS_TO_BIOS_TABLE_SIZE, tables + 2 * PASS_TO_BIOS_TABLE_SIZE};
  UINT8 status = 0x55;
  EXPECT_EQ(Zenti_1Dh(&addresses, &status) != FALSE, c.result);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(handler().CountCalls(0x1D), c.calls);
  EXPECT_EQ(ConsoleHas("<=== Zenti_1Dh (BIOS return not success)"), !c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsStatus, ::testing::ValuesIn(kSettingsStatuses),
                         [](const ::testing::TestParamInfo<SettingsStatusCase> &info) { return info.param.name; });

// A failing 1Dh is also traced as "ZENTI failed" under SMI_PassIniConfigToBios.
TEST_F(ChannelTest, AFailedSettingsCallIsTracedUnderItsCaller) {
  Open();
  handler().SetStanding(0x1D, sim::ScriptStep::Status(0x03));
  EXPECT_FALSE(SMI_PassIniConfigToBios());
  EXPECT_TRUE(ConsoleHas("<=== SMI_PassIniConfigToBios (ZENTI failed)"));
}

// Start allocates buffers but never opens the channel. 1Dh reports that the driver call failed,
// 19h logs no output string, and neither raises an SMI.
TEST_F(ChannelTest, NeitherPassRaisesAnSmiWhileTheChannelIsClosed) {
  Start();
  ASSERT_TRUE(AllocateSmiBuffers());
  EXPECT_FALSE(SMI_PassIniConfigToBios());
  EXPECT_TRUE(ConsoleHas("<=== Zenti_1Dh (Call driver failed)"));
  FinishBiosParameterList();
  EXPECT_FALSE(Zenti_19h(GetBiosParameterList(), GetBiosParameterList()));
  EXPECT_FALSE(ConsoleHas("===== Output Parameter String ====="));
  EXPECT_TRUE(handler().Calls().empty());
}

}  // namespace
