// Scripted key lists and the keys that reach the driver's key reads.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "key_input.h"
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

// The feeder hands the scripted keys out first, then reports a read with
// none left as the simulated console does.
TEST(KeyFeeder, ScriptFirstThenTheConsolesReportWhenNoInputIsRead) {
  std::vector<std::string> failures;
  sim::SetFailureHandler([&](const std::string &message) { failures.push_back(message); });
  {
    sim::ConsoleIn keys;
    simtool::KeyFeeder feeder(keys, ParseKeyList("a,b"), /*useStandardInput=*/false, {});
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL *in = keys.Protocol();
    EFI_INPUT_KEY key{};
    ASSERT_EQ(in->ReadKeyStroke(in, &key), EFI_SUCCESS);
    EXPECT_EQ(key.UnicodeChar, u'a');
    ASSERT_EQ(in->ReadKeyStroke(in, &key), EFI_SUCCESS);
    EXPECT_EQ(key.UnicodeChar, u'b');
    EXPECT_EQ(in->ReadKeyStroke(in, &key), EFI_DEVICE_ERROR);
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(feeder.KeysFromStandardInput(), 0u);
  }
  sim::SetFailureHandler({});
}

// The default key answers once the script is used up; every key taken is
// handed to afterKey (the view's echo).
TEST(KeyFeeder, DefaultKeyAfterTheScriptAndEachKeyToAfterKey) {
  std::vector<std::string> failures;
  sim::SetFailureHandler([&](const std::string &message) { failures.push_back(message); });
  {
    sim::ConsoleIn keys;
    std::string echoed;
    simtool::KeyFeeder feeder(
        keys, ParseKeyList("y"), /*useStandardInput=*/false, {},
        [&](const EFI_INPUT_KEY &key) { echoed += simtool::KeyEcho(key) + "|"; }, ParseKeyList("enter")[0]);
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
