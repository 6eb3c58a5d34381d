// The file helpers against a host directory behind a simulated volume.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "control/files/files.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "support/front_end.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;
using trevok_test::FrontEnd;
using trevok_test::ReadHostFile;
using trevok_test::TempDirectory;
using trevok_test::WriteHostFile;

// The front end was loaded from a USB volume whose current directory is
// \WORK; the helpers see names relative to it.
class Files : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.Path() / "work");
    volume = &fe.AddVolume(dir.Path());
    ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS);
    fe.PrepareShellRun({.volume = volume, .currentDirectory = u"fs0:\\WORK"});
  }
  // Only the root directory stays open, for the life of the driver.
  void TearDown() override { EXPECT_EQ(volume->OpenHandles(), 1u); }

  fs::path Work(const std::string &name) const { return dir.Path() / "work" / name; }

  // The size comes from the string, so no terminating zero is written.
  static bool Write(const CHAR16 *name, const std::string &data) {
    return WriteBufferToFile(name, data.data(), static_cast<UINT32>(data.size()));
  }
  static bool Append(const CHAR16 *name, const std::string &data) {
    return AppendBufferToFile(name, data.data(), static_cast<UINT32>(data.size()));
  }

  TempDirectory dir;
  FrontEnd fe;
  sim::Volume *volume = nullptr;
};

TEST_F(Files, ReadsAWholeFileWithATerminatingZero) {
  WriteHostFile(Work("Platform.ini"), "[Section]\r\nKey=1\r\n");
  VOID *data = nullptr;
  UINT32 size = 0;
  ASSERT_TRUE(ReadFileToBuffer(u"platform.INI", &data, &size));
  // 18 is the byte count of the text alone; the buffer holds one extra zero byte past it. The
  // name's case differs from the host file's name.
  EXPECT_EQ(size, 18u);
  EXPECT_EQ(std::string(static_cast<const char *>(data), size), "[Section]\r\nKey=1\r\n");
  EXPECT_EQ(static_cast<const char *>(data)[size], '\0');
  FreeMemory(&data);

  EXPECT_TRUE(IsFileExist(u"platform.ini"));
  EXPECT_EQ(GetFileSize(u"platform.ini"), 18u);
  WriteHostFile(Work("empty.bin"), "");
  // An empty file still reads successfully, with size 0.
  EXPECT_TRUE(ReadFileToBuffer(u"empty.bin", &data, &size));
  EXPECT_EQ(size, 0u);
  FreeMemory(&data);
}

TEST_F(Files, MissingFileIsNotRead) {
  VOID *data = nullptr;
  UINT32 size = 7;
  // A failed read leaves data null.
  EXPECT_FALSE(ReadFileToBuffer(u"nothing.bin", &data, &size));
  EXPECT_EQ(data, nullptr);
  EXPECT_FALSE(IsFileExist(u"nothing.bin"));
  EXPECT_EQ(GetFileSize(u"nothing.bin"), 0u);
  // Names that try to leave the volume find nothing either.
  EXPECT_FALSE(IsFileExist(u"..\\..\\..\\etc\\passwd"));
}

TEST_F(Files, WriteReplacesTheWholeFile) {
  WriteHostFile(Work("rom.bin"), std::string(100, 'o'));
  ASSERT_TRUE(Write(u"rom.bin", std::string(40, 'n')));
  // The old 100 bytes are gone, not just overwritten at the start: the file is now exactly 40
  // bytes.
  EXPECT_EQ(ReadHostFile(Work("rom.bin")), std::string(40, 'n'));
  ASSERT_TRUE(Write(u"new.bin", "fresh"));
  EXPECT_EQ(ReadHostFile(Work("new.bin")), "fresh");
}

TEST_F(Files, RootedNamesSkipTheCurrentDirectoryOnlyForWriteAndCreate) {
  ASSERT_TRUE(Write(u"\\top.bin", "top"));
  EXPECT_EQ(ReadHostFile(dir.Path() / "top.bin"), "top");
  EXPECT_FALSE(fs::exists(Work("top.bin")));
  ASSERT_TRUE(CreateDirectory(u"\\OUT_FD"));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "OUT_FD"));
  // The reader always prefixes: \top.bin is looked for under the directory.
  EXPECT_FALSE(IsFileExist(u"\\top.bin"));
}

TEST_F(Files, AppendCreatesThenExtends) {
  ASSERT_TRUE(Append(u"KESTRO-Secure.Log", "one\r\n"));
  // A name differing only in case extends the same file.
  ASSERT_TRUE(Append(u"kestro-secure.log", "two\r\n"));
  EXPECT_EQ(ReadHostFile(Work("KESTRO-Secure.Log")), "one\r\ntwo\r\n");
}

TEST_F(Files, FailedWritesAnswerFalse) {
  struct Case {
    const char *what;
    sim::VolumeFaults faults;
  } cases[] = {
      {"short write", {.writeLimit = 3}},
      {"write error", {.writeStatus = EFI_DEVICE_ERROR}},
      {"volume full", {.writeStatus = EFI_VOLUME_FULL}},
      {"write protected", {.writeProtected = true}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Every fault makes both Write and Append fail; writeLimit 3 shows that a short write also
    // counts as a failure.
    volume->Faults() = c.faults;
    EXPECT_FALSE(Write(u"out.bin", "0123456789"));
    EXPECT_FALSE(Append(u"out.log", "0123456789"));
  }
  volume->Faults() = {};
  // Once the faults are cleared, the same write succeeds.
  EXPECT_TRUE(Write(u"out.bin", "0123456789"));
}

TEST_F(Files, DeleteAnswersWhetherTheFileIsGone) {
  // A missing file counts as gone, so the answer is true.
  EXPECT_TRUE(DeleteFileIfPresent(u"nothing.bin"));
  WriteHostFile(Work("old.bin"), "old");
  EXPECT_TRUE(DeleteFileIfPresent(u"OLD.bin"));
  EXPECT_FALSE(fs::exists(Work("old.bin")));

  WriteHostFile(Work("stuck.bin"), "stuck");
  volume->Faults().deleteFails = true;  // Delete answers a warning
  EXPECT_FALSE(DeleteFileIfPresent(u"stuck.bin"));
  volume->Faults() = {.writeProtected = true};  // the open fails other than "not found"
  EXPECT_FALSE(DeleteFileIfPresent(u"stuck.bin"));
  // Neither failed delete removed the file.
  EXPECT_TRUE(fs::exists(Work("stuck.bin")));
}

TEST_F(Files, CreateDirectoryAcceptsAnExistingOne) {
  ASSERT_TRUE(CreateDirectory(u"TrevokFlash_FD"));
  EXPECT_TRUE(fs::is_directory(Work("TrevokFlash_FD")));
  // An existing directory, named in a different case, is accepted.
  EXPECT_TRUE(CreateDirectory(u"trevokflash_fd"));
  volume->Faults().writeProtected = true;
  EXPECT_FALSE(CreateDirectory(u"other"));
}

TEST_F(Files, FullNameIsCutTo511Characters) {
  // ".\WORK\" (7) + four 120-character directories with their '\' (484):
  // 20 characters of the file name fit.
  std::string part(120, 'p');
  fs::path deep = Work(part) / part / part / part;
  fs::create_directories(deep);
  WriteHostFile(deep / std::string(20, 'f'), "cut");
  std::u16string name;
  for (int i = 0; i < 4; ++i) name += std::u16string(120, u'p') + u"\\";
  // 7 + 484 = 491 characters, so 511 - 491 = 20 of the 60 f's remain. The cut name opens the host
  // file of 20 f's.
  name += std::u16string(60, u'f');
  VOID *data = nullptr;
  UINT32 size = 0;
  ASSERT_TRUE(ReadFileToBuffer(name.c_str(), &data, &size));
  EXPECT_EQ(std::string(static_cast<const char *>(data), size), "cut");
  FreeMemory(&data);
}

// What the helpers log (shown on the screen here): the reader names every
// file and the status of a failed open, the directory maker its two names;
// writes, appends and deletes say nothing, not even when they fail.
TEST_F(Files, LogTheirOpensInTheirOwnWords) {
  WriteHostFile(Work("platform.ini"), "x");
  // Log lines now reach the console transcript, so each call's messages can be compared.
  SetLogSetting(0, 0, 1);
  struct Case {
    std::function<bool()> call;
    bool result;
    std::string logged;
  } cases[] = {
      {[] { return IsFileExist(u"platform.ini"); }, true, "Open file [.\\WORK\\platform.ini]\r\n"},
      {[] { return IsFileExist(u"nothing.bin"); }, false,
       "Open file [.\\WORK\\nothing.bin]\r\nOpen file [.\\WORK\\nothing.bin] fail - Not Found\r\n"},
      {[] { return CreateDirectory(u"OUT"); }, true, "  Str - (OUT)\r\nmkDir - (.\\WORK\\OUT)\r\n"},
      {[] { return CreateDirectory(u"\\TOP"); }, true, "  Str - (\\TOP)\r\nmkDir - (\\TOP)\r\n"},
      {[] { return Write(u"out.bin", "data") && Append(u"out.log", "data") && DeleteFileIfPresent(u"out.bin"); },
       true, ""},
  };
  for (const Case &c : cases) {
    // Cleared before each row, so each expected text holds only that call's output. The rooted
    // \TOP is logged with no prefix.
    fe.Console().ClearTranscript();
    EXPECT_EQ(c.call(), c.result);
    EXPECT_EQ(fe.ConsoleText(), c.logged);
  }

  volume->Faults().writeProtected = true;
  fe.Console().ClearTranscript();
  EXPECT_FALSE(CreateDirectory(u"other"));
  // A failed directory create adds a third line naming the given text.
  EXPECT_EQ(fe.ConsoleText(), "  Str - (other)\r\nmkDir - (.\\WORK\\other)\r\nCreate directory |fail| (other)\r\n");
  fe.Console().ClearTranscript();
  EXPECT_FALSE(Write(u"out.bin", "data"));
  EXPECT_FALSE(Append(u"out.log", "data"));
  // Failed writes and appends log nothing.
  EXPECT_EQ(fe.ConsoleText(), "");
  volume->Faults() = {};
}

}  // namespace
