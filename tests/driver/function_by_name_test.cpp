// GetFunctionByName: the front end's only way into the driver.
#include <gtest/gtest.h>

#include <string>

#include "support/front_end.h"

namespace {

using trevok_test::FrontEnd;

// Each test starts from a freshly loaded driver. The ASSERT in SetUp ends the test before any
// lookup if the load did not return EFI_SUCCESS.
class FunctionByName : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS); }
  FrontEnd fe;
};

// Only ASCII letters fold, so "shellflashmain", "SHELLFLASHMAIN" and "iSpAUSED" each resolve to
// the same function as the exact spelling. A hit writes nothing to the console and reads no key.
TEST_F(FunctionByName, FindsEveryRowWithoutRegardToAsciiCase) {
  struct Case {
    std::u16string name;
    VOID *function;
  } cases[] = {
      {u"SetCurrentDirectory", reinterpret_cast<VOID *>(&SetCurrentDirectory)},
      {u"SetCommandLineArgument", reinterpret_cast<VOID *>(&SetCommandLineArgument)},
      {u"SetImageHandle", reinterpret_cast<VOID *>(&SetImageHandle)},
      {u"SetShellExecuteCallback", reinterpret_cast<VOID *>(&SetShellExecuteCallback)},
      {u"EndProgram", reinterpret_cast<VOID *>(&EndProgram)},
      {u"ShellFlashMain", reinterpret_cast<VOID *>(&ShellFlashMain)},
      {u"UefrUzuviMain", reinterpret_cast<VOID *>(&UefrUzuviMain)},
      {u"GetUpdateType", reinterpret_cast<VOID *>(&GetUpdateType)},
      {u"IsPaused", reinterpret_cast<VOID *>(&IsPaused)},
      {u"shellflashmain", reinterpret_cast<VOID *>(&ShellFlashMain)},
      {u"SHELLFLASHMAIN", reinterpret_cast<VOID *>(&ShellFlashMain)},
      {u"iSpAUSED", reinterpret_cast<VOID *>(&IsPaused)},
  };
  // The lookup result is compared with the function's own address, so a lookup that returns a
  // different row's function fails even though it is non-null.
  for (const Case &c : cases) EXPECT_EQ(fe.Lookup(c.name), c.function);
  EXPECT_EQ(fe.ConsoleText(), "");
  EXPECT_EQ(fe.Keys().KeysConsumed(), 0u);
}

// A name misses when it is shorter or longer than a row, when it has a trailing blank, or when its
// first letter is outside A-Z. The "ß" case is the last kind, since it is not folded to "S".
TEST_F(FunctionByName, UnknownNameWarnsWaitsForOneKeyAndAnswersNull) {
  struct Case {
    std::u16string name;
    std::string shown;
  } cases[] = {
      {u"ShellFlashMai", "ShellFlashMai"},        // cut short
      {u"ShellFlashMain ", "ShellFlashMain "},    // blank-padded
      {u"ShellFlashMainX", "ShellFlashMainX"},    // longer
      {u"", ""},
      {u"\u00DFhellFlashMain", "\u00DFhellFlashMain"},  // only A-Z fold
  };
  for (const Case &c : cases) {
    fe.Console().ClearTranscript();
    // One key queued: a second read would find the queue empty and fail.
    fe.Keys().PushChar(u'x');
    EXPECT_EQ(fe.Lookup(c.name), nullptr);
    EXPECT_EQ(fe.ConsoleText(), " Engineering Warning:\r\n [" + c.shown + "] founction not found.\r\n");
    // A pending count of zero shows that the miss read exactly the one queued key.
    EXPECT_EQ(fe.Keys().KeysPending(), 0u);
  }
}

TEST_F(FunctionByName, NullNameWarnsAndAnswersNull) {
  fe.Keys().PushChar(u' ');
  // A null name is treated like the empty name: the warning shows empty brackets and one key is
  // still read.
  EXPECT_EQ(fe.Engine()->GetFunctionByName(nullptr), nullptr);
  EXPECT_EQ(fe.ConsoleText(), " Engineering Warning:\r\n [] founction not found.\r\n");
  EXPECT_EQ(fe.Keys().KeysPending(), 0u);
}

}  // namespace
