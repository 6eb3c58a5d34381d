// The platform.ini reader: comments, normalisation, lookups and getters,
// message overrides and in-place edits.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/memory_helpers.h"
#include "settings_test_support.h"

namespace {

// One text with the reader's edge cases; CR LF lines, the last one without
// a line end.
const char kGetterFixture[] =
    "[Spacing]\r\n"
    "Flag = 1\r\n"
    "Flag2= 1\r\n"
    "  Flag3 =2  \r\n"
    "Msg=a = b\r\n"
    ";Hidden=1\r\n"
    " ;x=7\r\n"
    "[Values]\r\n"
    "Empty=\r\n"
    "Pair=a=b\r\n"
    "Twice==5\r\n"
    "HexTrail=0x1F  \r\n"
    "DecTrail=12  \r\n"
    "Tab=\tv\r\n"
    "Bool01=01\r\n"
    "Bool1abc=1abc\r\n"
    "BoolTrue=true\r\n"
    "Bool2=2\r\n"
    "Hex1F=1F\r\n"
    "Hex0x=0x\r\n"
    "Hex1G=1G\r\n"
    "LongerKey=4\r\n"
    "OnlyHere=1\r\n"
    "Bracket=a[b\r\n"
    "AfterBracket=1\r\n"
    "[Other]\r\n"
    "OnlyThere=9\r\n"
    "[values]\r\n"
    "Second=1\r\n"
    "[MixedCase]\r\n"
    "KEY=Upper\r\n"
    "[Last]\r\n"
    "Tail=7";

enum class Getter { String, Decimal, Hex, Boolean };

struct GetterCase {
  Getter Kind;
  const char *Section;
  const char *Key;
  UINT32 Default;
  const char *Text;  // String: the value; numbers: unused
  UINT32 Number;     // numbers and Boolean: the result; String: 1 when found
};

const GetterCase kGetterCases[] = {
    // blanks around '=' go, on both sides, whatever the line's indentation
    {Getter::Boolean, "Spacing", "Flag", 0, nullptr, 1},
    {Getter::Boolean, "Spacing", "Flag2", 0, nullptr, 1},
    {Getter::Decimal, "Spacing", "Flag3", 0, nullptr, 2},
    {Getter::String, "Spacing", "Msg", 0, "a", 1},  // 'a = b' became 'a=b'; a value ends at '='
    // comment lines are gone; a ';' after a blank is part of a key
    {Getter::Decimal, "Spacing", "Hidden", 99, nullptr, 99},
    {Getter::Decimal, "Spacing", "x", 99, nullptr, 7},
    // an empty value is missing: numbers keep the default, texts are empty
    {Getter::Decimal, "Values", "Empty", 42, nullptr, 42},
    {Getter::String, "Values", "Empty", 0, "", 0},
    {Getter::String, "Values", "Pair", 0, "a", 1},
    {Getter::Decimal, "Values", "Twice", 0, nullptr, 5},
    // CR LF: blanks before the CR stay in the value
    {Getter::Hex, "Values", "HexTrail", 3, nullptr, 0},
    {Getter::Decimal, "Values", "DecTrail", 3, nullptr, 12},
    {Getter::String, "Values", "Tab", 0, "\tv", 1},
    {Getter::Boolean, "Values", "Bool01", 0, nullptr, 1},
    {Getter::Boolean, "Values", "Bool1abc", 0, nullptr, 1},
    {Getter::Boolean, "Values", "BoolTrue", 1, nullptr, 0},
    {Getter::Boolean, "Values", "Bool2", 1, nullptr, 0},
    {Getter::Boolean, "Values", "Missing", 1, nullptr, 1},
    {Getter::Boolean, "Values", "Missing", 2, nullptr, 0},
    {Getter::Hex, "Values", "Hex1F", 0, nullptr, 0x1F},
    {Getter::Hex, "Values", "Hex0x", 5, nullptr, 0},
    {Getter::Hex, "Values", "Hex1G", 5, nullptr, 0},
    // the match is a substring match: 'Key=' is the tail of 'LongerKey='
    {Getter::Decimal, "Values", "Key", 0, nullptr, 4},
    // a key is looked for only in its own section
    {Getter::Decimal, "Values", "OnlyThere", 8, nullptr, 8},
    {Getter::Decimal, "Other", "OnlyThere", 8, nullptr, 9},
    {Getter::Decimal, "Other", "OnlyHere", 8, nullptr, 8},
    // a '[' inside a value ends the section for the lookups
    {Getter::String, "Values", "Bracket", 0, "a[b", 1},
    {Getter::Decimal, "Values", "AfterBracket", 8, nullptr, 8},
    // of two sections with one name only the first counts
    {Getter::Decimal, "VALUES", "Second", 8, nullptr, 8},
    // names match without regard to case; the value keeps its capitals
    {Getter::String, "mixedcase", "key", 0, "Upper", 1},
    {Getter::String, "MIXEDCASE", "Key", 0, "Upper", 1},
    // the last line has no line end
    {Getter::Decimal, "Last", "Tail", 0, nullptr, 7},
    {Getter::Decimal, "Nowhere", "Tail", 6, nullptr, 6},
};

class IniTextTest : public SettingsTest {};

TEST_F(IniTextTest, GettersOverOneFixture) {
  Load(kGetterFixture);
  for (const GetterCase &Case : kGetterCases) {
    SCOPED_TRACE(std::string(Case.Section) + "/" + Case.Key);
    switch (Case.Kind) {
      case Getter::String: {
        CHAR8 Value[INI_VALUE_BUFFER_SIZE];
        memset(Value, 'Z', sizeof(Value));
        EXPECT_EQ(GetIniString(Case.Section, Case.Key, Value, sizeof(Value), 0), Case.Number);
        EXPECT_STREQ(Value, Case.Text);
        break;
      }
      case Getter::Decimal:
        EXPECT_EQ(GetIniDecimal(Case.Section, Case.Key, Case.Default, 0), Case.Number);
        break;
      case Getter::Hex:
        EXPECT_EQ(GetIniHex(Case.Section, Case.Key, Case.Default, 0), Case.Number);
        break;
      case Getter::Boolean:
        EXPECT_EQ(GetIniBoolean(Case.Section, Case.Key, (UINT8)Case.Default, 0), Case.Number);
        break;
    }
  }
}

TEST_F(IniTextTest, NothingInstalledFindsNothing) {
  CHAR8 Value[16] = "old";
  EXPECT_FALSE(GetIniString("Values", "Pair", Value, sizeof(Value), 0));
  EXPECT_STREQ(Value, "");
  EXPECT_EQ(GetIniDecimal("Values", "Pair", 17, 0), 17u);
  EXPECT_FALSE(IsIniSectionPresent("Values", nullptr, 0));
}

TEST_F(IniTextTest, ValueIsCutToTheCallersBuffer) {
  Load("[S]\nK=abcdefgh\n");
  CHAR8 Value[5];
  EXPECT_TRUE(GetIniString("S", "K", Value, sizeof(Value), 0));
  EXPECT_STREQ(Value, "abcd");
}

TEST_F(IniTextTest, OverlongNamesAndLinesStayInBounds) {
  const std::string LongValue(3000, 'v');
  Load("[S]\nK=" + LongValue + "\n");
  CHAR8 Value[INI_VALUE_BUFFER_SIZE];
  EXPECT_TRUE(GetIniString("S", "K", Value, sizeof(Value), 0));
  EXPECT_EQ(strlen(Value), 1021u);  // 1023 characters of the line, less "K="
  const std::string LongName(200, 'n');
  EXPECT_FALSE(GetIniString(LongName.c_str(), "K", Value, sizeof(Value), 0));
  EXPECT_FALSE(GetIniString("S", LongName.c_str(), Value, sizeof(Value), 0));
}

struct CommentCase {
  const char *Text;
  const char *Kept;
  UINT32 Count;
};

TEST_F(IniTextTest, RemoveCommentLines) {
  const CommentCase Cases[] = {
      {"a=1\n;c\nb=2", "a=1\nb=2\n", 1},  // the last line takes part and gains an LF
      {"a=1\nb=2", "a=1\nb=2", 0},        // no comment: left as it is
      {";only", ";only", 0},              // a last line without LF is not counted on its own
      {"a\n;x\n;y", "a\n", 1},            // ...but goes with the others once there is one
      {" ;x=1\n", " ;x=1\n", 0},          // a blank before ';' is no comment
      {";1\n;2\r\nk=v\r\n", "k=v\r\n", 2},
  };
  for (const CommentCase &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    std::vector<CHAR8> Text(Case.Text, Case.Text + strlen(Case.Text));
    UINT32 Size = (UINT32)Text.size();
    EXPECT_EQ(RemoveCommentLines(Text.data(), &Size), Case.Count);
    EXPECT_EQ(std::string(Text.data(), Size), Case.Kept);
  }
}

struct NormalizeCase {
  const char *Text;
  const char *Normalized;
};

TEST_F(IniTextTest, NormalizeIniLines) {
  const NormalizeCase Cases[] = {
      {"  Flag = 1  \n", "Flag=1\n"},
      {"a  =  b = c\n", "a=b=c\n"},
      {"k = v  \r\n", "k=v  \r\n"},     // the CR ends the line: blanks before it stay
      {"\tk =\tv\n", "\tk=\tv\n"},      // tabs stay
      {"x\n\n y", "x\n\ny\n"},          // the last line gains its LF
      {"", ""},
  };
  for (const NormalizeCase &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    const size_t Length = strlen(Case.Text);
    std::vector<CHAR8> Text(Length + 1);
    memcpy(Text.data(), Case.Text, Length);
    UINT32 Size = (UINT32)Length;
    NormalizeIniLines(Text.data(), &Size, (UINT32)Text.size());
    EXPECT_EQ(std::string(Text.data(), Size), Case.Normalized);
  }
}

// A buffer exactly the size of a text whose last line has no LF: the LF
// that normalising adds has no room and is left out (ASan guards the end).
TEST_F(IniTextTest, NormalizeExactlySizedBufferWritesNothingPastIt) {
  struct Case {
    const char *Text;
    const char *Normalized;
  };
  const Case Cases[] = {
      {"[S]\na=1\nb=22", "[S]\na=1\nb=22"},          // nothing to drop: no room for the LF
      {"[S] \n a = 1 \n b = 22", "[S]\na=1\nb=22\n"},  // blanks dropped: the LF fits
  };
  for (const Case &C : Cases) {
    const UINT32 Length = (UINT32)strlen(C.Text);
    CHAR8 *Text = (CHAR8 *)malloc(Length);
    memcpy(Text, C.Text, Length);
    UINT32 Size = Length;
    NormalizeIniLines(Text, &Size, Length);
    EXPECT_EQ(std::string(Text, Size), C.Normalized);
    free(Text);
  }

  // LoadConfig cleans the caller's exactly sized text and still reads the last line.
  const char Loaded[] = ";c\n[S]\nb = 22";
  CHAR8 *Caller = (CHAR8 *)malloc(sizeof(Loaded) - 1);
  memcpy(Caller, Loaded, sizeof(Loaded) - 1);
  UINT32 CallerSize = sizeof(Loaded) - 1;
  LoadConfig(Caller, &CallerSize, 0, 0);
  EXPECT_EQ(GetIniDecimal("S", "b", 0, 0), 22u);
  CHAR8 *Installed = nullptr;
  UINT32 InstalledLength = 0;
  GetIniBuffer(&Installed, &InstalledLength);
  EXPECT_EQ(std::string(Installed, InstalledLength), "[S]\nb=22\n");
  EXPECT_EQ(Installed[InstalledLength], 0);
  free(Caller);
}

TEST_F(IniTextTest, SectionPresence) {
  Load("[CommonFlash]\n[Ui]\nA=1\n");
  EXPECT_TRUE(IsIniSectionPresent("commonflash", nullptr, 0));
  EXPECT_TRUE(IsIniSectionPresent("UI", nullptr, 0));
  EXPECT_FALSE(IsIniSectionPresent("Common", nullptr, 0));
  const char Other[] = "x\n[Region]\n";
  EXPECT_TRUE(IsIniSectionPresent("REGION", Other, sizeof(Other) - 1));
  EXPECT_FALSE(IsIniSectionPresent("Region", Other, 5));  // only the first 5 bytes count
}

TEST_F(IniTextTest, TrimBlanksAndQuotes) {
  const std::pair<const char *, const char *> Cases[] = {
      {" \t\"usb\" \t", "usb"}, {"\"\"", ""}, {"\"a", "\"a"}, {"\"\"a\"\"", "\"a\""}, {"  ", ""},
  };
  for (const auto &[In, Out] : Cases) {
    CHAR8 Text[32];
    strcpy(Text, In);
    TrimBlanksAndQuotes(Text);
    EXPECT_STREQ(Text, Out) << In;
  }
}

TEST_F(IniTextTest, MessageStrings) {
  Load("[MessageStringTable]\n"
       "MessageStringB01=\"First line\\r\\nSecond line\"\n"
       "Plain=Just text\n");
  const CHAR16 *Default = u"Default text";
  // The key is matched without regard to case, and the caller's key stays as it is.
  const CHAR8 Key[] = "MESSAGESTRINGB01";
  const CHAR16 *Text = GetMessageString(Key, Default);
  ASSERT_NE(Text, Default);
  EXPECT_EQ(std::u16string(Text), u"First line\r\nSecond line");
  EXPECT_STREQ(Key, "MESSAGESTRINGB01");
  FreeMemory(&Text);
  Text = GetMessageString("Plain", Default);
  EXPECT_EQ(std::u16string(Text), u"Just text");
  FreeMemory(&Text);
  EXPECT_EQ(GetMessageString("Missing", Default), Default);
}

struct EditCase {
  const char *Text;
  const char *Section;
  const char *Key;
  const char *Value;
  const char *Edited;
};

TEST_F(IniTextTest, SetProfileString) {
  const EditCase Cases[] = {
      // no such section: appended at the end, without a final line end
      {"[A]\r\nx=1\r\n", "Region", "BIOS", "1", "[A]\r\nx=1\r\n\r\n[Region]\r\nBIOS=1"},
      // section without the key: the key right after the header
      {"[Region]\r\nME=1\r\n", "Region", "BIOS", "1", "[Region]\r\nBIOS=1\r\nME=1\r\n"},
      // the key is there: its value is replaced in place, same length...
      {"[region]\r\nbios=0\r\n[B]\r\n", "Region", "BIOS", "1", "[region]\r\nbios=1\r\n[B]\r\n"},
      // ...longer...
      {"[Region]\r\nBIOS=0\r\nME=1", "Region", "BIOS", "123", "[Region]\r\nBIOS=123\r\nME=1"},
      // ...or shorter
      {"[Region]\nBIOS=1000\nME=1\n", "Region", "BIOS", "7", "[Region]\nBIOS=7\nME=1\n"},
      // a longer key holding the name is not the key
      {"[Region]\nBIOSX=5\n", "Region", "BIOS", "1", "[Region]\r\nBIOS=1\nBIOSX=5\n"},
  };
  for (const EditCase &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    std::string Text(Case.Text);
    CHAR8 *Block = (CHAR8 *)AllocateZeroMemory((UINT32)Text.size() + 1);
    memcpy(Block, Text.data(), Text.size());
    ASSERT_TRUE(SetIniBuffer(Block, (UINT32)Text.size()));
    EXPECT_TRUE(SetProfileString(Case.Section, Case.Key, Case.Value));
    CHAR8 *Edited = nullptr;
    UINT32 Length = 0;
    GetIniBuffer(&Edited, &Length);
    EXPECT_EQ(std::string(Edited, Length), Case.Edited);
    EXPECT_EQ(Edited[Length], 0);
    // The lower-case twin follows the edit.
    CHAR8 Value[16];
    EXPECT_TRUE(GetIniString(Case.Section, Case.Key, Value, sizeof(Value), 0));
    EXPECT_STREQ(Value, Case.Value);
  }
}

}  // namespace

namespace {

EFI_STATUS EFIAPI FailingAllocatePool(EFI_MEMORY_TYPE, UINTN, VOID **) { return EFI_OUT_OF_RESOURCES; }

TEST_F(IniTextTest, OutOfMemoryLeavesTheInstalledTextAsItWas) {
  Load("[Region]\nME=1\n");
  const auto Installed = [] {
    CHAR8 *Text = nullptr;
    UINT32 Length = 0;
    GetIniBuffer(&Text, &Length);
    return std::string(Text, Length);
  };
  const std::string Before = Installed();
  const auto RealAllocatePool = platform_.BootServices()->AllocatePool;
  platform_.BootServices()->AllocatePool = FailingAllocatePool;
  // A new section, a new key and a longer value all need a new block.
  EXPECT_FALSE(SetProfileString("Other", "K", "1"));
  EXPECT_FALSE(SetProfileString("Region", "BIOS", "1"));
  EXPECT_FALSE(SetProfileString("Region", "ME", "10"));
  Load("[Region]\nME=0\n");
  platform_.BootServices()->AllocatePool = RealAllocatePool;
  EXPECT_EQ(Installed(), Before);
  EXPECT_EQ(GetIniDecimal("Region", "ME", 5, 0), 1u);

  // Each install frees the text it replaces.
  const uint64_t Blocks = platform_.Memory().PoolBlocksInUse();
  Load("[Region]\nME=0\n");
  EXPECT_TRUE(SetProfileString("Region", "ME", "123"));
  EXPECT_EQ(platform_.Memory().PoolBlocksInUse(), Blocks);
}

}  // namespace
