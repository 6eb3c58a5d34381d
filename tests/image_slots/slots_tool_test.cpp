#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "image_slots/pe_image.h"
#include "image_slots/slots_tool.h"
#include "support/host_files.h"

namespace image_slots {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

class SlotsTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("trevok-slots-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write("in.efi", buildMinimalPe(SlotArea().build()));
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  void write(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // A file of `size` bytes that takes no disk space.
  void sparse(const std::string& name, std::uint64_t size) const {
    std::ofstream(path(name), std::ios::binary).close();
    fs::resize_file(path(name), size);
  }

  // Every name under the test directory: a run leaves no file behind (its
  // temporary, whatever it is called) unless it writes OUT.
  std::set<std::string> listing() const { return trevok_test::NamesUnder(dir_); }

  // The command line as a trace shows it.
  static std::string shown(const std::vector<std::string>& args) {
    std::string joined;
    for (const std::string& a : args) joined += a + " ";
    return joined;
  }

  Bytes read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Runs the tool; names ending in ".efi" or ".bin" (also after "--SLOT=")
  // are taken as files in the test directory.
  int run(const std::vector<std::string>& args) {
    const std::vector<std::string> owned = inDirectory(args);
    const std::vector<std::string_view> views(owned.begin(), owned.end());
    out_.str("");
    err_.str("");
    return runSlotsTool(views, out_, err_);
  }

  // The same in a child process whose files may grow to `maxFileBytes` only,
  // so that the write of OUT fails part way; its exit status, and its
  // standard error in err_.
  int runWithFileSizeLimit(const std::vector<std::string>& args, rlim_t maxFileBytes) {
    int errors[2];
    if (pipe(errors) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
      close(errors[0]);
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
      const rlimit limit{maxFileBytes, maxFileBytes};
      setrlimit(RLIMIT_FSIZE, &limit);
      const int code = run(args);
      const std::string text = err_.str();
      (void)!::write(errors[1], text.data(), text.size());
      _exit(code);
    }
    close(errors[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    close(errors[0]);
    int status = 0;
    waitpid(child, &status, 0);
    err_.str(text);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> inDirectory(const std::vector<std::string>& args) const {
    std::vector<std::string> owned;
    for (const std::string& a : args) {
      const bool isFile = a.ends_with(".efi") || a.ends_with(".bin");
      const std::size_t eq = a.starts_with("--") ? a.find('=') : std::string::npos;
      if (!isFile) {
        owned.push_back(a);
      } else if (eq != std::string::npos) {
        owned.push_back(a.substr(0, eq + 1) + path(a.substr(eq + 1)));
      } else {
        owned.push_back(path(a));
      }
    }
    return owned;
  }

  fs::path dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

const FoundSlot* findSlot(const std::vector<FoundSlot>& found, SlotId id) {
  for (const FoundSlot& slot : found) {
    if (slot.id == id) return &slot;
  }
  return nullptr;
}

TEST_F(SlotsTool, FillsOmitsAndReservesRoom) {
  write("bios.bin", Bytes(3000, 0xB1));
  write("ini.bin", Bytes{'[', 'x', ']'});
  ASSERT_EQ(run({"in.efi", "out.efi", "--bios", "bios.bin", "--ini=ini.bin", "--omit", "ec", "--room", "me=0x100"}), 0)
      << err_.str();

  const Bytes out = read("out.efi");
  const std::span<const std::uint8_t> area = slotSectionBytes(out);
  const std::vector<FoundSlot> found = scanSlotArea(area);
  EXPECT_EQ(found.size(), kSlotCount - 1);
  EXPECT_EQ(findSlot(found, SlotId::Ec), nullptr);

  const FoundSlot* bios = findSlot(found, SlotId::Bios);
  ASSERT_NE(bios, nullptr);
  EXPECT_EQ(bios->dataSize, 3000u);
  EXPECT_EQ(area[bios->offset + 24 + 2999], 0xB1);
  const FoundSlot* ini = findSlot(found, SlotId::Ini);
  ASSERT_NE(ini, nullptr);
  EXPECT_EQ(ini->dataSize, 3u);
  EXPECT_EQ(area[ini->offset + 24], '[');
  const FoundSlot* me = findSlot(found, SlotId::Me);
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->slotLength, 8u + 0x100);
  EXPECT_EQ(me->dataSize, 0u);
}

TEST_F(SlotsTool, RewritesAFileInPlace) {
  write("ini.bin", Bytes(10, 'i'));
  const std::set<std::string> before = listing();
  ASSERT_EQ(run({"in.efi", "in.efi", "--ini", "ini.bin"}), 0) << err_.str();
  EXPECT_EQ(listing(), before);
  const Bytes out = read("in.efi");
  EXPECT_EQ(parsePe(out).file.NumberOfSections, 2);
  const std::vector<FoundSlot> found = scanSlotArea(slotSectionBytes(out));
  ASSERT_EQ(found.size(), kSlotCount);
  EXPECT_EQ(found[1].dataSize, 10u);
}

TEST_F(SlotsTool, HelpListsEverySlot) {
  EXPECT_EQ(run({"--help"}), 0);
  for (const SlotInfo& slot : kSlots) EXPECT_THAT(out_.str(), HasSubstr(std::string(slot.name)));
}

TEST_F(SlotsTool, ReportsWrongArgumentsAndLeavesTheOutputAlone) {
  write("ini.bin", Bytes(10, 'i'));
  write("notpe.bin", Bytes(100, 'x'));
  write("out.efi", Bytes{1, 2, 3});
  ASSERT_EQ(mkfifo(path("pipe.efi").c_str(), 0600), 0);  // would block a plain read
  fs::create_directory(path("adir.bin"));
  fs::create_directory(path("outdir.efi"));  // as OUT
  // Sparse: one byte past each limit, and a file no driver could be. Their
  // stated size in the message shows they were refused before any read.
  sparse("huge.efi", kMaxDriverFileBytes + 1);
  sparse("5gib.efi", std::uint64_t{5} << 30);
  sparse("huge.bin", kMaxSlotBytes + 1);
  const std::string tooLargeDriver = "huge.efi: too large (" + std::to_string(kMaxDriverFileBytes + 1) +
                                     " bytes; this use takes at most " + std::to_string(kMaxDriverFileBytes) + ")";
  const std::string tooLargeSlot = "huge.bin: too large (" + std::to_string(kMaxSlotBytes + 1) +
                                   " bytes; this use takes at most " + std::to_string(kMaxSlotBytes) + ")";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;  // on standard error; for code 0, the usage on standard output
  };
  const std::vector<Case> cases = {
      {{}, 2, "expected IN.efi and OUT.efi"},
      {{"in.efi"}, 2, "expected IN.efi and OUT.efi"},
      {{"in.efi", "out.efi", "x.efi"}, 2, "expected IN.efi and OUT.efi"},
      {{"in.efi", "out.efi", "--bogus", "x"}, 2, "unknown option '--bogus'"},
      {{"in.efi", "out.efi", "-x"}, 2, "unknown option '-x'"},
      {{"in.efi", "out.efi", "--ini"}, 2, "needs a value"},
      {{"in.efi", "out.efi", "--omit", "nothing"}, 2, "unknown slot 'nothing'"},
      {{"in.efi", "out.efi", "--room", "ini"}, 2, "SLOT=BYTES"},
      {{"in.efi", "out.efi", "--room", "ini=12x"}, 2, "not a byte count"},
      {{"in.efi", "out.efi", "--room", "ini=99999999999"}, 2, "not a byte count"},
      {{"in.efi", "out.efi", "--room", "ini=4", "--ini", "ini.bin"}, 2, "smaller than its data"},
      {{"in.efi", "out.efi", "--ini", "ini.bin", "--omit", "ini"}, 2, "both filled and omitted"},
      {{"in.efi", "out.efi", "--ini", "ini.bin", "--ini", "ini.bin"}, 2, "given twice"},
      {{"in.efi", "out.efi", "--bios", "pipe.efi"}, 1, "pipe.efi: is a FIFO, not a regular file"},
      {{"in.efi", "out.efi", "--bios", "missing.bin"}, 1, "missing.bin: cannot be read (No such file or directory)"},
      {{"missing.efi", "out.efi"}, 1, "missing.efi: cannot be read (No such file or directory)"},
      {{"pipe.efi", "out.efi"}, 1, "pipe.efi: is a FIFO, not a regular file"},
      {{"notpe.bin", "out.efi"}, 1, "MZ"},

      // Help wins wherever it stands, and nothing is written.
      {{"-h"}, 0, "usage: trevok-slots IN.efi OUT.efi"},
      {{"--help"}, 0, "usage: trevok-slots IN.efi OUT.efi"},
      {{"in.efi", "new.efi", "--ini", "ini.bin", "-h"}, 0, "usage:"},
      {{"in.efi", "out.efi", "--bios", "-h"}, 0, "usage:"},
      {{"--verison", "missing.efi", "--help"}, 0, "usage:"},

      // Words are named as typed, and refused before any file is looked at.
      {{"in.efi", "out.efi", "--verison"}, 2, "unknown option '--verison'"},
      {{"in.efi", "out.efi", "--verison=2"}, 2, "unknown option '--verison=2'"},
      {{"in.efi", "out.efi", "-bios", "ini.bin"}, 2, "unknown option '-bios'"},
      {{"in.efi", "out.efi", "--Bios", "ini.bin"}, 2, "unknown option '--Bios'"},
      {{"missing.efi", "out.efi", "--bios", "missing.bin", "-x"}, 2, "unknown option '-x'"},
      {{"in.efi", "out.efi", "--bios", "--omit", "ec"}, 2, "option '--bios' needs a value (--bios FILE)"},
      {{"in.efi", "out.efi", "--bios="}, 2, "option '--bios=' needs a value (--bios FILE)"},
      {{"in.efi", "out.efi", "--room"}, 2, "option '--room' needs a value (--room SLOT=BYTES)"},
      {{"in.efi", "out.efi", "--omit="}, 2, "option '--omit=' needs a value (--omit SLOT)"},

      // A room too large names the limit; a malformed one is shown as typed.
      {{"in.efi", "out.efi", "--room", "bios=0xFFFFFFFFFFFF"}, 2,
       "--room bios=0xFFFFFFFFFFFF: 281474976710655 bytes is too large, not a byte count a "
       "slot can hold (at most 134217728 bytes, 128 MiB)"},
      {{"in.efi", "out.efi", "--room", "ini=134217729"}, 2, ": 134217729 bytes is too large"},
      {{"in.efi", "out.efi", "--room=ini=99999999999999999999999"}, 2,
       "--room=ini=99999999999999999999999: 99999999999999999999999 bytes is too large"},
      {{"in.efi", "out.efi", "--room", "ini=0x12g"}, 2, "--room ini=0x12g: '0x12g' is not a byte count"},
      {{"in.efi", "out.efi", "--room", "ini=0x"}, 2, "--room ini=0x: '0x' is not a byte count"},
      {{"in.efi", "out.efi", "--room", "ini=-5"}, 2, "--room ini=-5: '-5' is not a byte count"},

      // Inputs that are not regular files, or larger than their use, in the
      // shared reader's words.
      {{"adir.bin", "out.efi"}, 1, "adir.bin: is a directory, not a file"},
      {{"in.efi", "out.efi", "--ini", "adir.bin"}, 1, "adir.bin: is a directory, not a file"},
      {{"huge.efi", "out.efi"}, 1, tooLargeDriver},
      {{"5gib.efi", "out.efi"}, 1, "5gib.efi: too large (5368709120 bytes;"},
      {{"in.efi", "out.efi", "--bios", "huge.bin"}, 1, tooLargeSlot},

      // An OUT that cannot be replaced is refused before any input is read.
      {{"missing.efi", "outdir.efi"}, 2, path("outdir.efi") + ": is a directory, not a file"},
  };
  const std::set<std::string> before = listing();
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.args));
    EXPECT_EQ(run(c.args), c.code);
    EXPECT_THAT(c.code == 0 ? out_.str() : err_.str(), HasSubstr(c.message)) << err_.str();
    EXPECT_EQ(c.code == 0 ? err_.str() : out_.str(), "");
    EXPECT_EQ(read("out.efi"), (Bytes{1, 2, 3}));
  }
  EXPECT_FALSE(fs::exists(path("new.efi")));
  EXPECT_EQ(listing(), before);
}

// OUT is checked before anything is read or written: what is not a regular
// file, or cannot be written, stays as it was, and so does IN, also when OUT
// names it (directly or through a link) and the run fails later on.
TEST_F(SlotsTool, RefusesAnOutputItMustNotReplaceAndKeepsTheInputWhole) {
  const Bytes in = read("in.efi");
  write("big.bin", Bytes(100, 'b'));
  sparse("huge.bin", kMaxSlotBytes + 1);
  ASSERT_EQ(mkfifo(path("fifo.efi").c_str(), 0600), 0);
  fs::create_directory(path("dir.efi"));
  fs::create_symlink("in.efi", path("link.efi"));
  fs::create_symlink("fifo.efi", path("fifolink.efi"));
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;  // the whole of standard error, after "trevok-slots: "
  };
  const std::vector<Case> cases = {
      {{"in.efi", "fifo.efi"}, 2, path("fifo.efi") + ": is a FIFO, not a regular file"},
      {{"in.efi", "fifolink.efi"}, 2, path("fifolink.efi") + ": is a FIFO, not a regular file"},
      {{"in.efi", "dir.efi"}, 2, path("dir.efi") + ": is a directory, not a file"},
      {{"in.efi", ""}, 2, "\"\": empty file name"},
      {{"in.efi", "nodir/out.efi"}, 2,
       path("nodir/out.efi") + ": cannot be written (its folder " + path("nodir") + ": No such file or directory)"},
      {{"in.efi", "in.efi/out.efi"}, 2, path("in.efi/out.efi") + ": cannot be written (Not a directory)"},
      // Refused before the inputs are read: the missing IN goes unmentioned.
      {{"missing.efi", "fifo.efi"}, 2, path("fifo.efi") + ": is a FIFO, not a regular file"},
      // OUT is IN, or a link to it, and the run fails after IN was read.
      {{"in.efi", "in.efi", "--bios", "huge.bin"}, 1,
       path("huge.bin") + ": too large (" + std::to_string(kMaxSlotBytes + 1) + " bytes; this use takes at most " +
           std::to_string(kMaxSlotBytes) + ")"},
      {{"in.efi", "link.efi", "--bios", "fifo.efi"}, 1, path("fifo.efi") + ": is a FIFO, not a regular file"},
      {{"in.efi", "in.efi", "--room", "bios=4", "--bios", "big.bin"}, 2,
       "slot $_TREVOK_BIOSIMG: room of 4 bytes is smaller than its data (100 bytes)"},
  };
  const std::set<std::string> before = listing();
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.args));
    EXPECT_EQ(run(c.args), c.code);
    EXPECT_EQ(err_.str(), "trevok-slots: " + c.message + "\n");
    EXPECT_EQ(read("in.efi"), in);
    EXPECT_TRUE(fs::is_fifo(path("fifo.efi")));
    EXPECT_TRUE(fs::is_directory(path("dir.efi")));
    EXPECT_TRUE(fs::is_symlink(path("link.efi")));
  }
  EXPECT_FALSE(fs::exists(path("nodir")));
  EXPECT_EQ(listing(), before);
}

// A write that fails part way (the file size limit reached) leaves OUT as it
// was and no file of any name beside it: the temporary is removed again.
TEST_F(SlotsTool, AFailedWriteLeavesTheOutputAndTheFolderAsTheyWere) {
  write("bios.bin", Bytes(256 * 1024, 0xB1));
  write("out.efi", Bytes{1, 2, 3});
  const std::set<std::string> before = listing();
  EXPECT_EQ(runWithFileSizeLimit({"in.efi", "out.efi", "--bios", "bios.bin"}, 64 * 1024), 1);
  EXPECT_EQ(err_.str(), "trevok-slots: " + path("out.efi") + ": cannot be written (File too large)\n");
  EXPECT_EQ(read("out.efi"), (Bytes{1, 2, 3}));
  EXPECT_EQ(listing(), before);
}

// OUT may be IN, by any name, but never a slot's FILE: that is refused before
// anything is read or written, naming both, and the FILE stays as it was.
TEST_F(SlotsTool, RefusesAnOutputThatIsASlotFileButTakesIn) {
  write("bios.bin", Bytes(100, 'b'));
  fs::create_symlink("bios.bin", path("biossym.bin"));
  fs::create_hard_link(path("bios.bin"), path("bioshard.bin"));
  fs::create_symlink("in.efi", path("insym.efi"));
  fs::create_hard_link(path("in.efi"), path("inhard.efi"));
  // Long ago, so that any write would show in the time.
  const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(path("bios.bin"), old);
  for (const char* out : {"bios.bin", "biossym.bin", "bioshard.bin"}) {
    SCOPED_TRACE(out);
    EXPECT_EQ(run({"in.efi", out, "--bios", "bios.bin"}), 2);
    EXPECT_EQ(err_.str(), "trevok-slots: " + path(out) + ": is also the input of --bios (" + path("bios.bin") +
                              "); give another OUT.efi\n");
    EXPECT_EQ(read("bios.bin"), Bytes(100, 'b'));
    EXPECT_EQ(fs::last_write_time(path("bios.bin")), old);
  }
  // The other way round: the FILE is a link to OUT.
  EXPECT_EQ(run({"in.efi", "bios.bin", "--ini", "bioshard.bin"}), 2);
  EXPECT_THAT(err_.str(), HasSubstr("is also the input of --ini (" + path("bioshard.bin") + ")"));

  // Each row from a fresh IN, so that it sees its own write only: through the
  // symbolic link IN itself is written, the link staying a link; the hard
  // link's name takes the new file.
  const struct {
    const char* out;
    const char* written;
  } outs[] = {{"in.efi", "in.efi"}, {"insym.efi", "in.efi"}, {"inhard.efi", "inhard.efi"}};
  for (const auto& o : outs) {
    SCOPED_TRACE(o.out);
    write("in.efi", buildMinimalPe(SlotArea().build()));
    fs::remove(path("inhard.efi"));
    fs::create_hard_link(path("in.efi"), path("inhard.efi"));
    ASSERT_EQ(run({"in.efi", o.out, "--bios", "bios.bin"}), 0) << err_.str();
    const std::vector<FoundSlot> found = scanSlotArea(slotSectionBytes(read(o.written)));
    ASSERT_NE(findSlot(found, SlotId::Bios), nullptr);
    EXPECT_EQ(findSlot(found, SlotId::Bios)->dataSize, 100u);
    EXPECT_TRUE(fs::is_symlink(path("insym.efi")));
  }
}

// A read-only OUT is the system's to refuse, as for the other tools' output:
// root may replace it (and it stays read-only), any other user may not.
TEST_F(SlotsTool, ReplacesAFileKeepingItsPermissionsUnlessItMayNotBeWritten) {
  write("private.efi", Bytes{1});
  write("readonly.efi", Bytes{2});
  fs::permissions(path("private.efi"), fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(path("readonly.efi"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  ASSERT_EQ(run({"in.efi", "private.efi"}), 0) << err_.str();
  EXPECT_EQ(read("private.efi"), read("in.efi"));
  EXPECT_EQ(fs::status(path("private.efi")).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  const int code = run({"in.efi", "readonly.efi"});
  if (geteuid() == 0) {
    ASSERT_EQ(code, 0) << err_.str();
    EXPECT_EQ(read("readonly.efi"), read("in.efi"));
  } else {
    EXPECT_EQ(code, 2);
    EXPECT_EQ(err_.str(), "trevok-slots: " + path("readonly.efi") + ": cannot be written (Permission denied)\n");
    EXPECT_EQ(read("readonly.efi"), Bytes{2});
  }
  EXPECT_EQ(fs::status(path("readonly.efi")).permissions(),
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// The temporary is a new file of its own: a file with the name OUT.tmp is
// someone else's, and a link there must not lead the write into IN.
TEST_F(SlotsTool, LeavesOtherFilesBesideTheOutputAlone) {
  const Bytes in = read("in.efi");
  write("out.efi.tmp", Bytes{7});
  fs::create_symlink("in.efi", path("new.efi.tmp"));
  ASSERT_EQ(run({"in.efi", "out.efi", "--omit", "ec"}), 0) << err_.str();
  ASSERT_EQ(run({"in.efi", "new.efi", "--omit", "ec"}), 0) << err_.str();
  EXPECT_EQ(read("out.efi.tmp"), Bytes{7});
  EXPECT_EQ(read("in.efi"), in);
  EXPECT_EQ(read("new.efi"), read("out.efi"));
}

// A link is written through, as for any writer: a link to IN is IN itself.
TEST_F(SlotsTool, WritesThroughALink) {
  write("ini.bin", Bytes(10, 'i'));
  fs::create_symlink("in.efi", path("link.efi"));
  ASSERT_EQ(run({"in.efi", "link.efi", "--ini", "ini.bin"}), 0) << err_.str();
  EXPECT_TRUE(fs::is_symlink(path("link.efi")));
  const std::vector<FoundSlot> found = scanSlotArea(slotSectionBytes(read("in.efi")));
  ASSERT_EQ(found.size(), kSlotCount);
  EXPECT_EQ(found[1].dataSize, 10u);
}

TEST_F(SlotsTool, HelpFitsEightyColumnsAndStatesTheExitCodes) {
  ASSERT_EQ(run({"--help"}), 0);
  std::istringstream lines(out_.str());
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_THAT(out_.str(), HasSubstr("Exit status: 0 when OUT.efi was written; 1 when"));
  EXPECT_THAT(out_.str(), HasSubstr("2 for a wrong command line or an OUT.efi"));
  EXPECT_THAT(out_.str(), HasSubstr("IN and OUT may be the same file;\nOUT.efi is none of the FILEs"));
}

}  // namespace
}  // namespace image_slots
