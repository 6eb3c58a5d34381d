/*
 * Tests three kinds of tokenizer. Two strtok-style splitters keep their position in globals and
 * write terminators into the text. A reentrant splitter keeps its position where the caller says.
 * Cursor splitters copy each token out of a text they leave unchanged. Collect drives any of them
 * in the usual way, passing the text once and nullptr after that, until nullptr comes back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/tokenizers.h"

namespace {

template <typename C, typename Next>
std::vector<std::basic_string<C>> Collect(C *text, Next next) {
  std::vector<std::basic_string<C>> tokens;
  for (C *token = next(text); token != nullptr; token = next(nullptr)) tokens.emplace_back(token);
  return tokens;
}

TEST(Tokenizers, GlobalSplittersSkipDelimiterRunsAndWriteTerminators) {
  CHAR8 text[] = ",,a,b;;c;";
  auto tokens = Collect(text, [](CHAR8 *t) { return AsciiStrTok(t, ",;"); });
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(text[3], 0);                        // the comma after "a"
  // After the last token the position rests on the terminator, so further calls with nullptr keep
  // returning nullptr.
  EXPECT_EQ(AsciiStrTokPosition, text + 9);     // left on the terminator
  EXPECT_EQ(AsciiStrTok(nullptr, ","), nullptr);  // and stays done

  CHAR16 lines[] = u"\r\nab\r\n\r\ncd";
  auto unicodeTokens = Collect(lines, [](CHAR16 *t) { return UnicodeStrTok(t, u"\r\n"); });
  EXPECT_EQ(unicodeTokens, (std::vector<std::u16string>{u"ab", u"cd"}));

  CHAR8 onlyDelimiters[] = ",,,";
  EXPECT_EQ(AsciiStrTok(onlyDelimiters, ","), nullptr);
  CHAR8 noDelimiter[] = "whole";
  EXPECT_STREQ(AsciiStrTok(noDelimiter, ","), "whole");
}

TEST(Tokenizers, ReentrantSplitterClearsItsPositionAfterTheLastToken) {
  CHAR8 text[] = "a b  ";
  CHAR8 *saved = nullptr;
  EXPECT_STREQ(AsciiStrTokR(text, " ", &saved), "a");
  // saved points past the delimiter that ended the token, where the next call resumes.
  EXPECT_EQ(saved, text + 2);  // past the delimiter
  EXPECT_STREQ(AsciiStrTokR(nullptr, " ", &saved), "b");
  EXPECT_EQ(saved, text + 4);
  EXPECT_EQ(AsciiStrTokR(nullptr, " ", &saved), nullptr);  // only blanks were left
  // When only delimiters remain, the splitter returns nullptr and clears saved, so later calls
  // also return nullptr.
  EXPECT_EQ(saved, nullptr);
  EXPECT_EQ(AsciiStrTokR(nullptr, " ", &saved), nullptr);

  CHAR8 last[] = "x y";
  EXPECT_STREQ(AsciiStrTokR(last, " ", &saved), "x");
  EXPECT_STREQ(AsciiStrTokR(nullptr, " ", &saved), "y");
  EXPECT_EQ(saved, nullptr);  // ended by the end of the text
  // A null save pointer makes the call fail at once.
  EXPECT_EQ(AsciiStrTokR(last, " ", nullptr), nullptr);
}

TEST(Tokenizers, TheThreeGlobalPositionsAreIndependent) {
  CHAR8 outer[] = "1,2";
  CHAR8 inner[] = "x y";
  EXPECT_STREQ(AsciiStrTok(outer, ","), "1");
  // AsciiStrTokOwnCursor keeps its own global position, so interleaving it with AsciiStrTok leaves
  // both scans intact.
  EXPECT_STREQ(AsciiStrTokOwnCursor(inner, " "), "x");
  EXPECT_STREQ(AsciiStrTok(nullptr, ","), "2");
  EXPECT_STREQ(AsciiStrTokOwnCursor(nullptr, " "), "y");
  EXPECT_EQ(AsciiStrTokOwnPosition, nullptr);
}

TEST(Tokenizers, CursorSplitterGivesEmptyTokensAndLeavesTheTextAlone) {
  const CHAR16 text[] = u"a  b";
  UINT16 cursor = 0;
  std::vector<std::u16string> tokens;
  CHAR16 out[8];
  while (true) {
    std::fill(std::begin(out), std::end(out), u'#');
    if (!GetNextUnicodeToken(text, u' ', &cursor, out, 8)) break;
    tokens.emplace_back(out);
  }
  // Two adjacent delimiters give an empty token between them, unlike the strtok-style splitters.
  EXPECT_EQ(tokens, (std::vector<std::u16string>{u"a", u"", u"b"}));
  EXPECT_EQ(std::u16string(text), u"a  b");

  cursor = 0;
  EXPECT_TRUE(GetNextUnicodeToken(text, u' ', &cursor, nullptr, 0));  // no output wanted
  // With no output buffer the cursor still moves past the token and its delimiter, from 0 to 2.
  EXPECT_EQ(cursor, 2);
  EXPECT_FALSE(GetNextUnicodeToken(nullptr, u' ', &cursor, out, 8));
  EXPECT_FALSE(GetNextUnicodeToken(text, u' ', nullptr, out, 8));
}

TEST(Tokenizers, CursorSplitterCutsATokenToItsOutput) {
  const CHAR8 value[] = "abcdefgh,ij";
  UINT16 cursor = 0;
  CHAR8 out[4] = {};
  ASSERT_TRUE(GetNextAsciiToken(value, ',', &cursor, out, sizeof(out)));
  EXPECT_STREQ(out, "abc");
  // A token longer than the output is cut to three characters plus the terminator, yet the cursor
  // moves past the whole token and its comma, to 9.
  EXPECT_EQ(cursor, 9);  // past the whole token all the same
  ASSERT_TRUE(GetNextAsciiToken(value, ',', &cursor, out, sizeof(out)));
  EXPECT_STREQ(out, "ij");
  EXPECT_FALSE(GetNextAsciiToken(value, ',', &cursor, out, sizeof(out)));
}

TEST(Tokenizers, CursorSplitterEndsOnTextsBeyondItsReach) {
  // A 16-bit cursor cannot pass 65535; a longer text must still end the loop.
  std::string text(70000, 'a');
  UINT16 cursor = 0;
  int calls = 0;
  while (GetNextAsciiToken(text.c_str(), ',', &cursor, nullptr, 0) && calls < 10) ++calls;
  EXPECT_EQ(calls, 1);
}

}  // namespace
