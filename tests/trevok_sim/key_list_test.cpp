// Scripted key lists, the keys that reach the driver's key reads, and what a
// read that nothing answers says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "key_input.h"
#include "key_wait.h"
#include "sim/uefi/failure.h"

namespace {

using simtool::ParseKeyList;

bool Same(const EFI_INPUT_KEY &a, const EFI_INPUT_KEY &b) {
  return a.ScanCode == b.ScanCode && a.UnicodeChar == b.UnicodeChar;
}

TEST(KeyList, CharactersAndNames) {
  const auto keys = ParseKeyList("y,N,enter,esc,space,comma,up,left,f1,f10,1");
  const EFI_INPUT_KEY expected[] = {{0, u'y'}, {0, u'N'}, {0, 0x0D}, {0x17, 0},  {0, u' '}, {0, u','},
                                    {1, 0},    {4, 0},    {0x0B, 0}, {0x14, 0}, {0, u'1'}};
  ASSERT_EQ(keys.size(), std::size(expected));
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_TRUE(Same(keys[i], expected[i])) << i;
  EXPECT_TRUE(ParseKeyList("").empty());
}

TEST(KeyList, RefusesUnknownNamesAndEmptyEntries) {
  for (const char *bad : {"yes", "y,,n", "f11", "f0", "enter,"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseKeyList(bad), std::invalid_argument);
  }
}

// The feeder hands the scripted keys out first; a read with none left goes
// to the unanswered hook, when there is one, and not to the simulated
// console's report (which speaks of a test script); without the hook the
// console reports it. Either way the read fails.
TEST(KeyFeeder, ScriptFirstThenAReadWithNoKeyLeftGoesToTheUnansweredHook) {
  std::vector<std::string> failures;
  sim::SetFailureHandler([&](const std::string &message) { failures.push_back(message); });
  for (const bool hooked : {true, false}) {
    SCOPED_TRACE(hooked ? "hooked" : "the console's report");
    failures.clear();
    int unanswered = 0;
    sim::ConsoleIn keys;
    simtool::KeyFeederHooks hooks;
    if (hooked) hooks.unanswered = [&] { ++unanswered; };
    simtool::KeyFeeder feeder(keys, ParseKeyList("a,b"), /*useStandardInput=*/false, std::nullopt, hooks);
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL *in = keys.Protocol();
    EFI_INPUT_KEY key{};
    ASSERT_EQ(in->ReadKeyStroke(in, &key), EFI_SUCCESS);
    EXPECT_EQ(key.UnicodeChar, u'a');
    ASSERT_EQ(in->ReadKeyStroke(in, &key), EFI_SUCCESS);
    EXPECT_EQ(key.UnicodeChar, u'b');
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(in->ReadKeyStroke(in, &key), EFI_DEVICE_ERROR);
    EXPECT_EQ(in->ReadKeyStroke(in, &key), EFI_DEVICE_ERROR);
    EXPECT_EQ(unanswered, hooked ? 2 : 0);
    EXPECT_EQ(failures.size(), hooked ? 0u : 2u);
    EXPECT_EQ(feeder.KeysFromStandardInput(), 0u);
  }
  sim::SetFailureHandler({});
}

// The prompt a key is awaited at: the last line of text at or above the
// cursor, without blanks or the frame of the driver's boxes.
TEST(UnansweredKey, ThePromptIsTheLastLineOfTextAtOrAboveTheCursor) {
  struct Case {
    const char16_t *written;
    const char *prompt;
  };
  const Case cases[] = {
      {u"Title\r\n   Press a key to continue", "Press a key to continue"},
      {u"Title\r\n     Do you want to flash BIOS? (Y/N)\r\n\r\n", "Do you want to flash BIOS? (Y/N)"},
      {u"#=== ERROR ===#\r\n# press any key to exit.   #\r\n#==============#\r\n", "press any key to exit."},
      {u"\x2554\x2550\x2557\r\n\x2551 Insert the AC adapter \x2551\r\n\x255A\x2550\x255D\r\n",
       "Insert the AC adapter"},
      {u"", ""},
      {u"\r\n\r\n   \r\n", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.prompt);
    sim::ConsoleOut console;
    console.OutputString(reinterpret_cast<const CHAR16 *>(c.written));
    EXPECT_EQ(simtool::ShownPrompt(console), c.prompt);
  }
}

// The problem names the prompt and the three ways to give a key; under
// --no-input a terminal alone would not do.
TEST(UnansweredKey, TheProblemNamesThePromptAndHowToGiveKeys) {
  const std::string withInput = simtool::UnansweredKeyProblem("Press any key to exit", true);
  EXPECT_EQ(withInput,
            "the driver waits for a key at \"Press any key to exit\" and no key is left to answer it: give keys "
            "with --keys LIST or --default-key KEY, or run trevok-sim on a terminal and type them");
  EXPECT_THAT(simtool::UnansweredKeyProblem("Press any key to exit", false),
              testing::HasSubstr("or run trevok-sim on a terminal without --no-input and type them"));
  EXPECT_THAT(simtool::UnansweredKeyProblem("", true),
              testing::StartsWith("the driver waits for a key (its console shows no prompt) and no key is left"));
}

// The default key answers once the script is used up; every key taken is
// handed to afterKey (the view's echo).
TEST(KeyFeeder, DefaultKeyAfterTheScriptAndEachKeyToAfterKey) {
  std::vector<std::string> failures;
  sim::SetFailureHandler([&](const std::string &message) { failures.push_back(message); });
  {
    sim::ConsoleIn keys;
    std::string echoed;
    simtool::KeyFeeder feeder(keys, ParseKeyList("y"), /*useStandardInput=*/false, ParseKeyList("enter")[0],
                              {.afterKey = [&](const EFI_INPUT_KEY &key) { echoed += simtool::KeyEcho(key) + "|"; },
                               .unanswered = [&] { failures.push_back("unanswered"); }});
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL *in = keys.Protocol();
    EFI_INPUT_KEY key{};
    ASSERT_EQ(in->ReadKeyStroke(in, &key), EFI_SUCCESS);
    EXPECT_EQ(key.UnicodeChar, u'y');
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(in->ReadKeyStroke(in, &key), EFI_SUCCESS);
      EXPECT_EQ(key.UnicodeChar, CHAR_CARRIAGE_RETURN);
    }
    EXPECT_EQ(echoed, "y||||");
  }
  sim::SetFailureHandler({});
  EXPECT_TRUE(failures.empty());
}

TEST(KeyEcho, ACharacterAsItselfEnterAsNothingOthersByName) {
  const std::pair<const char *, const char *> cases[] = {
      {"y", "y"}, {"comma", ","}, {"enter", ""}, {"esc", "[esc]"}, {"space", "[space]"},
      {"backspace", "[backspace]"}, {"f10", "[f10]"}, {"up", "[up]"},
  };
  for (const auto &[list, echo] : cases) EXPECT_EQ(simtool::KeyEcho(ParseKeyList(list).at(0)), echo) << list;
}

}  // namespace
