// The logger against a host directory behind a simulated USB volume.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "control/files/files.h"
#include "control/files/current_directory.h"
#include "base/log.h"
#include "platform_fixture.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;
using trevok_test::ReadHostFile;
using trevok_test::TempDirectory;

// Each test gets a fresh temporary directory with a "logs" folder, mounted as a USB volume. The
// current directory is set to fs0:\LOGS, which reaches "logs" because volume names match without
// regard to case.
class Log : public PlatformTest {
 protected:
  void SetUp() override {
    fs::create_directories(dir.Path() / "logs");
    platform.AddVolume(dir.Path(), sim::DeviceKind::Usb);
    SetCurrentDirectory(u"fs0:\\LOGS");
  }

  std::string LogFile() const { return ReadHostFile(dir.Path() / "logs" / "KESTRO-Secure.Log").value_or("<none>"); }

  TempDirectory dir;
};

TEST_F(Log, NothingIsWrittenOrShownUntilTheSwitchesAreSet) {
  LogMessage(LogLevelKey, u"early\r\n");
  EXPECT_EQ(LogFile(), "<none>");
  EXPECT_EQ(Console(), "");
  // Before any switch is set, nothing reaches the file or the screen, yet FileNameReady already
  // reads 1.
  EXPECT_EQ(LogSwitches.FileNameReady, 1);
}

// At threshold 0 only key-level lines are written, 2 adds the TraceEnter/TraceExit lines, and 4
// adds detail lines. The message's lone "\n" is stored as "\r\n".
TEST_F(Log, LevelsAboveTheThresholdStayOutOfTheFile) {
  struct Case {
    UINT8 threshold;
    const char *file;
  } cases[] = {
      {0, "key 0\r\n"},
      {2, "key 0\r\n===> Fn\r\n<=== Fn (Query command)\r\n"},
      {4, "key 0\r\n===> Fn\r\n<=== Fn (Query command)\r\ndetail 7\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.threshold));
    // Each case starts from a missing file and sets the sink and switches again, so earlier cases
    // leave nothing behind.
    fs::remove(dir.Path() / "logs" / "KESTRO-Secure.Log");
    SetLogFileSink(AppendBufferToFile);
    SetLogSetting(1, c.threshold, 0);
    LogMessage(LogLevelKey, u"key %d\n", 0);
    TraceEnter("Fn");
    TraceExit("Fn", u"Query command");
    LogMessage(LogLevelDetail, u"detail %x\r\n", 7);
    EXPECT_EQ(LogFile(), c.file);
  }
  EXPECT_EQ(Console(), "");
}

// On screen every level shows, whatever the threshold. The message's own "\r\n" and lone "\r" come
// out unchanged, and TraceExit without text writes "<=== Fn\r\n".
TEST_F(Log, TheScreenShowsEveryLevelWithItsOwnLineEnds) {
  SetLogSetting(0, 0, 1);
  LogMessage(LogLevelDetail, u"a\r\nb %s|", u"c\rd");
  TraceExit("Fn");
  EXPECT_EQ(Console(), "a\r\nb c\rd|<=== Fn\r\n");
  EXPECT_EQ(LogFile(), "<none>");
  EXPECT_EQ(IsLogOnScreenEnabled(), 1);
  EXPECT_EQ(IsLogToFileEnabled(), 0);
}

// The file takes at most 1024 characters and stores each as its low byte. U+00E9 gives 0xE9 and
// U+4E2D gives 0x2D, leaving room for 1022 'x'.
TEST_F(Log, TheFileGetsTheFirst1024CharactersAsLowBytes) {
  SetLogFileSink(AppendBufferToFile);
  SetLogSetting(1, 4, 1);
  std::u16string text = u"\u00E9\u4E2D";
  text += std::u16string(1100, u'x');
  LogMessage(LogLevelKey, u"%s", text.c_str());
  EXPECT_EQ(LogFile(), std::string("\xE9\x2D") + std::string(1022, 'x'));
  // The screen shows the message whole (its characters' low bytes here).
  EXPECT_EQ(platform.Console().Transcript16(), text);

  fs::remove(dir.Path() / "logs" / "KESTRO-Secure.Log");
  platform.Console().ClearTranscript();
  std::u16string huge(5000, u'y');
  LogMessage(LogLevelKey, u"%s", huge.c_str());
  // A 5000-character message is cut separately for each copy: 2047 on screen, 1024 in the file.
  EXPECT_EQ(platform.Console().Transcript16(), std::u16string(2047, u'y'));  // the printer's own cut
  EXPECT_EQ(LogFile(), std::string(1024, 'y'));
}

// Setting the sink and switches again appends to the existing file instead of replacing it, giving
// "one two\r\nthree".
TEST_F(Log, MessagesAppendAcrossRuns) {
  SetLogFileSink(AppendBufferToFile);
  SetLogSetting(1, 0, 0);
  LogMessage(LogLevelKey, u"one ");
  LogMessage(LogLevelKey, u"two\n");
  SetLogFileSink(AppendBufferToFile);
  SetLogSetting(1, 0, 0);
  LogMessage(LogLevelKey, u"three");
  EXPECT_EQ(LogFile(), "one two\r\nthree");
}

// 17 bytes make a full row plus a row at 0010 holding one byte. A zero-length dump still writes an
// empty row at 0000, and 0x1F and 0xFF show as '.'. At threshold 2 no rows are written.
TEST_F(Log, HexDumpRowsGoToTheDetailLevel) {
  SetLogFileSink(AppendBufferToFile);
  SetLogSetting(1, 4, 0);
  UINT8 bytes[17];
  for (int i = 0; i < 17; ++i) bytes[i] = UINT8(0x41 + i);
  DumpHexData(bytes, 17);
  DumpHexData(bytes, 0);
  const UINT8 odd[4] = {0x7A, 0x7B, 0x1F, 0xFF};
  DumpHexData(odd, 4);
  // Offset, two blanks, the hex column padded to 48, four blanks, the text.
  auto row = [](const std::string &offset, const std::string &hex, const std::string &text) {
    // Each byte takes 3 hex characters, so a full 16-byte row is exactly 48 wide and needs no
    // padding.
    return offset + ":  " + hex + std::string(48 - hex.size(), ' ') + "    " + text + "\r\n";
  };
  EXPECT_EQ(LogFile(), row("0000", "41 42 43 44 45 46 47 48-49 4A 4B 4C 4D 4E 4F 50 ", "ABCDEFGHIJKLMNOP") +
                           row("0010", "51 ", "Q") + row("0000", "", "") + row("0000", "7A 7B 1F FF ", "z..."));

  fs::remove(dir.Path() / "logs" / "KESTRO-Secure.Log");
  SetLogFileSink(AppendBufferToFile);
  SetLogSetting(1, 2, 0);
  DumpHexData(bytes, 17);
  EXPECT_EQ(LogFile(), "<none>");
}

// While the volume is write-protected the message still reaches the screen but never the file. It
// is not written later either: after the fault clears, the file holds only "kept".
TEST_F(Log, AFailedWriteLosesOnlyTheFileCopy) {
  SetLogFileSink(AppendBufferToFile);
  SetLogSetting(1, 0, 1);
  platform.Volumes()[0]->Faults().writeProtected = true;
  LogMessage(LogLevelKey, u"lost\r\n");
  EXPECT_EQ(Console(), "lost\r\n");
  platform.Volumes()[0]->Faults().writeProtected = false;
  LogMessage(LogLevelKey, u"kept\r\n");
  EXPECT_EQ(LogFile(), "kept\r\n");
}

}  // namespace
