// The host tools' file writer: OUT is checked before anything is read, and
// replaced whole through a new temporary in the folder of the file written
// (through links, their target), which no failure leaves behind; the new file
// keeps the old one's permission bits and owner.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "filled.h"
#include "input_files/input_files.h"
#include "input_files/output_file.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;
using input_files::CheckOutputFile;
using input_files::InputFileError;
using input_files::ReplaceWholeFile;
using input_files_test::Filled;

std::span<const uint8_t> AsBytes(const std::string &text) {
  return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

// Runs the call in a child process and gives its exit status, or 1000 plus
// the signal that ended it.
int InChild(const std::function<int()> &call) {
  const pid_t child = fork();
  if (child == 0) _exit(call());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// The same as user and group 65534, with no other groups: 100 when the
// child could not become them.
int AsNobody(const std::function<int()> &call) {
  return InChild([&] {
    return setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0
               ? call()
               : 100;
  });
}

// The umask for as long as the object lives.
class Umask {
 public:
  explicit Umask(mode_t mask) : previous_(umask(mask)) {}
  ~Umask() { umask(previous_); }
  Umask(const Umask &) = delete;
  Umask &operator=(const Umask &) = delete;

 private:
  mode_t previous_;
};

// The working folder for as long as the object lives (also one open
// already, which may have been removed since).
class WorkingFolder {
 public:
  explicit WorkingFolder(const fs::path &folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  explicit WorkingFolder(int folder) : previous_(fs::current_path()) {
    if (fchdir(folder) != 0) throw std::runtime_error("fchdir: " + std::string(std::strerror(errno)));
  }
  ~WorkingFolder() { fs::current_path(previous_); }
  WorkingFolder(const WorkingFolder &) = delete;
  WorkingFolder &operator=(const WorkingFolder &) = delete;

 private:
  fs::path previous_;
};

// The message CheckOutputFile gave for the path, "" when it passed.
std::string CheckMessage(const fs::path &path) {
  try {
    CheckOutputFile(path);
  } catch (const InputFileError &error) {
    return error.what();
  }
  return "";
}

// An output is checked before anything is written: a regular file, or a path
// that names nothing yet, in a folder the temporary can be made in passes;
// through a link it is the target and the target's folder that count.
TEST(OutputFile, ChecksAnOutputBeforeItIsWritten) {
  const trevok_test::TempDirectory dir("output-files");
  const fs::path file = dir.Path() / "file.bin";
  trevok_test::WriteHostFile(file, "x");
  const trevok_test::SpecialFiles special(dir.Path() / "fifo", dir.Path() / "socket");
  fs::create_directory(dir.Path() / "data");
  fs::create_symlink("data/new.bin", dir.Path() / "dangling");
  fs::create_symlink("nodir/new.bin", dir.Path() / "nowhere");
  fs::create_symlink("loop", dir.Path() / "loop");
  fs::create_symlink("nofolder/", dir.Path() / "toslash");
  EXPECT_NO_THROW(CheckOutputFile(file));
  EXPECT_NO_THROW(CheckOutputFile(dir.Path() / "new.bin"));
  EXPECT_NO_THROW(CheckOutputFile(dir.Path() / "dangling"));
  EXPECT_NO_THROW(CheckOutputFile(dir.Path() / std::string(255, 'n')));
  const std::string tooLong = (dir.Path() / std::string(256, 'n')).string();
  std::string overPathMax = dir.Path().string();
  while (overPathMax.size() < PATH_MAX) overPathMax += "/.";
  overPathMax += "/new.bin";
  const struct {
    fs::path path;
    std::string message;
  } refused[] = {
      {"", "\"\": empty file name"},
      {dir.Path() / "fifo", (dir.Path() / "fifo").string() + ": is a FIFO, not a regular file"},
      {dir.Path() / "socket", (dir.Path() / "socket").string() + ": is a socket, not a regular file"},
      {dir.Path(), dir.Path().string() + ": is a directory, not a file"},
      {file / "new.bin", (file / "new.bin").string() + ": cannot be written (Not a directory)"},
      {dir.Path() / "nodir" / "new.bin", (dir.Path() / "nodir" / "new.bin").string() + ": cannot be written (its folder " +
                                             (dir.Path() / "nodir").string() + ": No such file or directory)"},
      {dir.Path() / "nowhere", (dir.Path() / "nowhere").string() + ": cannot be written (its folder " +
                                   (dir.Path() / "nodir").string() + ": No such file or directory)"},
      {dir.Path() / "loop", (dir.Path() / "loop").string() + ": cannot be written (Too many levels of symbolic links)"},
      {tooLong, tooLong + ": cannot be written (File name too long)"},
      {overPathMax, overPathMax + ": cannot be written (File name too long)"},
      {dir.Path() / "new/", (dir.Path() / "new/").string() +
                                ": cannot be written (a name that ends in '/' names a folder, and there is no such folder)"},
      {dir.Path() / "toslash", (dir.Path() / "toslash").string() + ": cannot be written (it leads to " +
                                   (dir.Path() / "nofolder/").string() +
                                   ", a name that ends in '/' names a folder, and there is no such folder)"},
      {dir.Path() / "data/", (dir.Path() / "data/").string() + ": is a directory, not a file"},
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.path);
    try {
      CheckOutputFile(c.path);
      ADD_FAILURE() << "accepted";
    } catch (const InputFileError &error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// A file writable by all in a sticky folder (as /tmp) is still not this
// user's to replace: refused up front, as the rename would be.
TEST(OutputFile, RefusesAnotherUsersFileInAStickyFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of two other users";
  const trevok_test::TempDirectory dir("sticky");
  const fs::path theirs = dir.Path() / "theirs.bin";
  trevok_test::WriteHostFile(theirs, "theirs");
  ASSERT_EQ(chmod(dir.Path().c_str(), 01777), 0);
  ASSERT_EQ(chown(theirs.c_str(), 65533, 65533), 0);
  ASSERT_EQ(chmod(theirs.c_str(), 0666), 0);
  EXPECT_EQ(AsNobody([&] { return ReplaceWholeFile(theirs, AsBytes("mine")); }), EPERM);
  EXPECT_EQ(AsNobody([&] {
              try {
                CheckOutputFile(theirs);
              } catch (const InputFileError &error) {
                return std::string(error.what()) == theirs.string() + ": cannot be written (Operation not permitted)" ? 0 : 1;
              }
              return 2;
            }),
            0);
  EXPECT_EQ(trevok_test::ReadHostFile(theirs), "theirs");
}

// In a sticky folder others may write (as /tmp), a link is followed only
// when it is this user's or the folder owner's, whatever the system's
// fs.protected_symlinks: root's write must not go where another user's link
// there points. Refused, the link and the file it points to stay as they
// were.
TEST(OutputFile, FollowsALinkInASharedStickyFolderOnlyWhenThisUserOrTheFolderOwnerMadeIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of another user";
  const struct {
    const char *what;
    mode_t folderMode;
    uid_t folderOwner, linkOwner;
    bool followed;
  } cases[] = {
      {"another user's link", 01777, 0, 65534, false},
      {"this user's link", 01777, 0, 0, true},
      {"the folder owner's link", 01777, 65534, 65534, true},
      {"another user's link, folder not sticky", 0777, 0, 65534, true},
      {"another user's link, folder others may not write", 01775, 0, 65534, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const trevok_test::TempDirectory dir(c.what);
    const fs::path shared = dir.Path() / "shared", link = shared / "out.bin", file = dir.Path() / "root.bin";
    trevok_test::WriteHostFile(file, "root's");
    fs::create_directory(shared);
    fs::create_symlink("../root.bin", link);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    const std::set<std::string> before = trevok_test::NamesUnder(dir.Path());

    if (c.followed) {
      EXPECT_NO_THROW(CheckOutputFile(link));
      EXPECT_EQ(ReplaceWholeFile(link, AsBytes("new")), 0);
      EXPECT_EQ(trevok_test::ReadHostFile(file), "new");
    } else {
      try {
        CheckOutputFile(link);
        ADD_FAILURE() << "accepted";
      } catch (const InputFileError &error) {
        EXPECT_EQ(std::string(error.what()),
                  link.string() + ": cannot be written (another user's link in a sticky folder others may write: "
                                  "not followed)");
      }
      EXPECT_EQ(ReplaceWholeFile(link, AsBytes("new")), EACCES);
      EXPECT_EQ(trevok_test::ReadHostFile(file), "root's");
    }
    EXPECT_EQ(fs::read_symlink(link), "../root.bin");
    EXPECT_EQ(trevok_test::NamesUnder(dir.Path()), before);
  }
}

// The rule holds where the write follows the path: another user's link put
// in place of a checked file while the inputs are read is not followed
// either.
TEST(OutputFile, RefusesAnotherUsersLinkPutInPlaceOfACheckedFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of another user";
  const trevok_test::TempDirectory dir("swapped");
  const fs::path shared = dir.Path() / "shared", out = shared / "out.bin", file = dir.Path() / "root.bin";
  trevok_test::WriteHostFile(file, "root's");
  trevok_test::WriteHostFile(out, "old");
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  EXPECT_NO_THROW(CheckOutputFile(out));
  fs::remove(out);
  fs::create_symlink("../root.bin", out);
  ASSERT_EQ(lchown(out.c_str(), 65534, 65534), 0);
  EXPECT_EQ(ReplaceWholeFile(out, AsBytes("new")), EACCES);
  EXPECT_EQ(trevok_test::ReadHostFile(file), "root's");
  EXPECT_EQ(fs::read_symlink(out), "../root.bin");
  EXPECT_EQ(trevok_test::NamesUnder(dir.Path()), (std::set<std::string>{"root.bin", "shared", "shared/out.bin"}));
}

// The rule holds for every link along the path, not only OUT's own name:
// another user's link to a folder, in a shared sticky folder, is not
// followed however the path reaches it, and nothing behind it is written;
// this user's own link there, the folder owner's, and links in folders that
// are not both sticky and writable by others lead the write as before.
TEST(OutputFile, JudgesEveryLinkAlongThePath) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of another user";
  const struct {
    const char *what;
    mode_t folderMode;
    uid_t folderOwner, linkOwner;
    const char *cwd;   // under the case's folder
    const char *out;   // from cwd; "/" before it: under the case's folder, absolute
    const char *link;  // as the refusal names it, from cwd ("/": absolute); nullptr: followed
    const char *written;
  } cases[] = {
      {"a folder link", 01777, 0, 65534, "", "shared/work/keep.bin", "shared/work", nullptr},
      {"a folder link, absolute path", 01777, 0, 65534, "", "/shared/work/keep.bin", "/shared/work", nullptr},
      {"a folder link, new name", 01777, 0, 65534, "", "shared/work/new.bin", "shared/work", nullptr},
      {"a folder link, deeper name", 01777, 0, 65534, "", "shared/work/deeper/keep.bin", "shared/work", nullptr},
      {"a folder link, from inside", 01777, 0, 65534, "shared", "work/keep.bin", "work", nullptr},
      {"a folder link, through this user's link", 01777, 0, 65534, "", "mine/keep.bin", "shared/work", nullptr},
      {"a folder link, after '..'", 01777, 0, 65534, "", "victim/../shared/work/keep.bin", "shared/work", nullptr},
      {"this user's folder link", 01777, 0, 0, "", "shared/work/keep.bin", nullptr, "victim/keep.bin"},
      {"the folder owner's folder link", 01777, 65534, 65534, "", "mine/deeper/keep.bin", nullptr,
       "victim/deeper/keep.bin"},
      {"a folder not sticky", 0777, 0, 65534, "", "/shared/work/new.bin", nullptr, "victim/new.bin"},
      {"a folder others may not write", 01775, 0, 65534, "shared", "work/keep.bin", nullptr, "victim/keep.bin"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const trevok_test::TempDirectory dir(c.what);
    const fs::path shared = dir.Path() / "shared", victim = dir.Path() / "victim";
    trevok_test::WriteHostFile(victim / "keep.bin", "keep");
    trevok_test::WriteHostFile(victim / "deeper" / "keep.bin", "keep");
    fs::create_directory(shared);
    fs::create_symlink("../victim", shared / "work");
    fs::create_symlink("shared/work", dir.Path() / "mine");
    ASSERT_EQ(lchown((shared / "work").c_str(), c.linkOwner, c.linkOwner), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    auto underDir = [&](const std::string &path) {
      return path.starts_with('/') ? (dir.Path() / path.substr(1)).string() : path;
    };
    const std::string out = underDir(c.out);
    std::set<std::string> expected = trevok_test::NamesUnder(dir.Path());
    const WorkingFolder working(dir.Path() / c.cwd);

    if (c.link == nullptr) {
      EXPECT_EQ(CheckMessage(out), "");
      EXPECT_EQ(ReplaceWholeFile(out, AsBytes("new")), 0);
      EXPECT_EQ(trevok_test::ReadHostFile(dir.Path() / c.written), "new");
      expected.insert(c.written);
    } else {
      EXPECT_EQ(CheckMessage(out), out + ": cannot be written (it leads through " + underDir(c.link) +
                                       ", another user's link in a sticky folder others may write: not followed)");
      EXPECT_EQ(ReplaceWholeFile(out, AsBytes("new")), EACCES);
      EXPECT_EQ(trevok_test::ReadHostFile(victim / "keep.bin"), "keep");
      EXPECT_EQ(trevok_test::ReadHostFile(victim / "deeper" / "keep.bin"), "keep");
    }
    EXPECT_EQ(fs::read_symlink(shared / "work"), "../victim");
    EXPECT_EQ(trevok_test::NamesUnder(dir.Path()), expected);
  }
}

// A folder along OUT's path swapped for another user's link in a shared
// sticky folder after the check (while the inputs are read) is judged where
// the write follows the path: refused, and nothing is written behind it.
TEST(OutputFile, RefusesAFolderSwappedForAnotherUsersLinkAfterTheCheck) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of another user";
  const trevok_test::TempDirectory dir("swapped-folder");
  const fs::path shared = dir.Path() / "shared", out = shared / "work" / "keep.bin";
  trevok_test::WriteHostFile(out, "old");
  trevok_test::WriteHostFile(dir.Path() / "victim" / "keep.bin", "keep");
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  EXPECT_EQ(CheckMessage(out), "");
  fs::remove_all(shared / "work");
  fs::create_symlink("../victim", shared / "work");
  ASSERT_EQ(lchown((shared / "work").c_str(), 65534, 65534), 0);
  EXPECT_EQ(ReplaceWholeFile(out, AsBytes("new")), EACCES);
  EXPECT_EQ(trevok_test::ReadHostFile(dir.Path() / "victim" / "keep.bin"), "keep");
  EXPECT_EQ(trevok_test::NamesUnder(dir.Path()),
            (std::set<std::string>{"shared", "shared/work", "victim", "victim/keep.bin"}));
}

// The path leads where the system would lead it: ".." after a link to a
// folder is taken from the link's target, ".." and "." of plain folders as
// usual, and /proc/self/cwd is the working folder.
TEST(OutputFile, TakesDotsAndMagicLinksAsTheSystemDoes) {
  const trevok_test::TempDirectory dir("dots");
  fs::create_directories(dir.Path() / "deep" / "a");
  fs::create_symlink("deep/a", dir.Path() / "lk");
  const WorkingFolder working(dir.Path());
  const struct {
    const char *out, *written;
  } cases[] = {
      {"lk/../x.bin", "deep/x.bin"},
      {"deep/a/./../../y.bin", "y.bin"},
      {"/proc/self/cwd/z.bin", "z.bin"},
      {"/proc/self/cwd/lk/../../w.bin", "w.bin"},
  };
  std::set<std::string> expected = trevok_test::NamesUnder(dir.Path());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(CheckMessage(c.out), "");
    EXPECT_EQ(ReplaceWholeFile(c.out, AsBytes(c.out)), 0);
    EXPECT_EQ(trevok_test::ReadHostFile(dir.Path() / c.written), c.out);
    expected.insert(c.written);
  }
  EXPECT_EQ(trevok_test::NamesUnder(dir.Path()), expected);
}

// A link of /proc leads to what it holds, as the system follows it, never to
// the text it reads as: a folder removed while held open reads as "DIR
// (deleted)", which may name another folder, yet takes no file; ".." from it
// is the folder that held it; a folder held open under one this user cannot
// search is written in. A path longer than PATH_MAX once its links are
// followed is written too, as the system writes it.
TEST(OutputFile, FollowsProcLinksToWhatTheyHold) {
  enum class Working { caseFolder, removed, unsearchable };
  const struct {
    const char *what;
    const char *out;
    Working cwd;
    bool asNobody;
    const char *written;  // under the case's folder; nullptr: refused, the removed folder named
  } cases[] = {
      {"a removed folder held open, a name in the folder named like it", "/dev/fd/{G}/keep.bin", Working::caseFolder,
       false, nullptr},
      {"a removed folder held open, a new name", "/dev/fd/{G}/new.bin", Working::caseFolder, false, nullptr},
      {"a removed folder held open, by /proc/self/fd", "/proc/self/fd/{G}/keep.bin", Working::caseFolder, false,
       nullptr},
      {"a removed working folder", "/proc/self/cwd/x.bin", Working::removed, false, nullptr},
      {"'..' of a removed working folder", "/proc/self/cwd/../new.bin", Working::removed, false, "new.bin"},
      {"a path past PATH_MAX once its link is followed", "{dir}/long/{D}/{D}/x.bin", Working::caseFolder, false,
       "{deep}/{D}/{D}/x.bin"},
      {"a working folder under one this user cannot search", "/proc/self/cwd/y.bin", Working::unsearchable, true,
       "priv/work/y.bin"},
      {"a folder held open under one this user cannot search", "/dev/fd/{W}/z.bin", Working::caseFolder, true,
       "priv/work/z.bin"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asNobody && geteuid() != 0) continue;  // needs root to become another user
    const trevok_test::TempDirectory dir(c.what);
    fs::create_directories(dir.Path() / "gone");
    trevok_test::WriteHostFile(dir.Path() / "gone (deleted)" / "keep.bin", "keep");
    fs::create_directories(dir.Path() / "priv" / "work");
    ASSERT_EQ(chmod((dir.Path() / "priv" / "work").c_str(), 0777), 0);
    const std::string many(250, 'L'), D(250, 'D');
    fs::path deep = dir.Path() / "deep";
    while (deep.native().size() < PATH_MAX - 350) deep /= many;
    fs::create_directories(deep);
    fs::create_symlink(deep, dir.Path() / "long");
    fs::create_directories(dir.Path() / "long" / D / D);
    const int here = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int gone = open((dir.Path() / "gone").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int work = open((dir.Path() / "priv" / "work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_TRUE(here >= 0 && gone >= 0 && work >= 0);
    fs::remove(dir.Path() / "gone");
    ASSERT_EQ(chmod((dir.Path() / "priv").c_str(), 0700), 0);
    const std::vector<std::pair<std::string, std::string>> values = {
        {"G", std::to_string(gone)}, {"W", std::to_string(work)}, {"dir", dir.Path().string()}, {"D", D}};
    const std::string out = Filled(c.out, values);
    std::set<std::string> expected = trevok_test::NamesUnder(dir.Path());
    {
      const WorkingFolder working(c.cwd == Working::removed ? gone : c.cwd == Working::unsearchable ? work : here);
      auto write = [&] { return CheckMessage(out).empty() ? ReplaceWholeFile(out, AsBytes("new")) : 200; };
      if (c.written != nullptr) {
        EXPECT_EQ(c.asNobody ? AsNobody(write) : write(), 0);
      } else {
        EXPECT_EQ(CheckMessage(out), out + ": cannot be written (its folder " +
                                         (dir.Path() / "gone (deleted)").string() +
                                         ": No such file or directory; it was removed while held open)");
        EXPECT_EQ(ReplaceWholeFile(out, AsBytes("new")), ENOENT);
      }
    }
    if (c.written != nullptr) {
      // Read through the link, as the file's own path is too long to open.
      EXPECT_EQ(trevok_test::ReadHostFile(dir.Path() / Filled(c.written, {{"deep", "long"}, {"D", D}})), "new");
      expected.insert(Filled(c.written, {{"deep", deep.lexically_relative(dir.Path()).string()}, {"D", D}}));
    }
    EXPECT_EQ(trevok_test::ReadHostFile(dir.Path() / "gone (deleted)" / "keep.bin"), "keep");
    EXPECT_EQ(trevok_test::NamesUnder(dir.Path()), expected);
    for (const int fd : {here, gone, work}) close(fd);
  }
}

// Whether an input is OUT is told from the file the check found: the same
// file under any name the system reads it by (a link, a hard link, a /proc
// link of its folder), never another file, and no input for a new OUT.
TEST(OutputFile, TellsWhetherAnInputIsTheFileItFound) {
  const trevok_test::TempDirectory dir("is-input");
  trevok_test::WriteHostFile(dir.Path() / "out.bin", "out");
  trevok_test::WriteHostFile(dir.Path() / "other.bin", "other");
  fs::create_symlink("out.bin", dir.Path() / "link.bin");
  fs::create_hard_link(dir.Path() / "out.bin", dir.Path() / "hard.bin");
  const int held = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const std::string heldOut = "/dev/fd/" + std::to_string(held) + "/out.bin";
  const struct {
    fs::path input;
    bool replaced;
  } inputs[] = {
      {dir.Path() / "out.bin", true},  {dir.Path() / "link.bin", true},   {dir.Path() / "hard.bin", true},
      {heldOut, true},                 {dir.Path() / "other.bin", false}, {dir.Path() / "new.bin", false},
  };
  for (const fs::path &out : {dir.Path() / "out.bin", fs::path(heldOut), dir.Path() / "link.bin"}) {
    const input_files::CheckedOutput checked = CheckOutputFile(out);
    for (const auto &c : inputs) EXPECT_EQ(checked.Replaces(c.input), c.replaced) << out << " and " << c.input;
  }
  const input_files::CheckedOutput fresh = CheckOutputFile(dir.Path() / "new.bin");
  for (const auto &c : inputs) EXPECT_FALSE(fresh.Replaces(c.input)) << c.input;
  close(held);
}

// A link to a file that no folder names (/proc/self/fd/N or /dev/fd/N of a
// deleted file, of a memfd) has a text that reads as a name ("/x/f
// (deleted)", "/memfd:name (deleted)") but leads to none: refused, naming
// it, and nothing is made anywhere. The same link to a file that has a name
// is written through.
TEST(OutputFile, RefusesALinkToAFileThatNoFolderNames) {
  const trevok_test::TempDirectory dir("no-name");
  const fs::path deletedFile = dir.Path() / "deleted.bin", namedFile = dir.Path() / "named.bin";
  trevok_test::WriteHostFile(deletedFile, "gone");
  trevok_test::WriteHostFile(namedFile, "named");
  const int deleted = open(deletedFile.c_str(), O_RDWR | O_CLOEXEC);
  const int named = open(namedFile.c_str(), O_RDONLY | O_CLOEXEC);
  const int memory = memfd_create("trevok-out", MFD_CLOEXEC);
  ASSERT_TRUE(deleted >= 0 && named >= 0 && memory >= 0);
  fs::remove(deletedFile);
  const std::string deletedFd = std::to_string(deleted), memoryFd = std::to_string(memory);

  for (const std::string &path : {"/proc/self/fd/" + deletedFd, "/dev/fd/" + deletedFd, "/proc/self/fd/" + memoryFd}) {
    SCOPED_TRACE(path);
    try {
      CheckOutputFile(path);
      ADD_FAILURE() << "accepted";
    } catch (const InputFileError &error) {
      EXPECT_EQ(std::string(error.what()),
                path + ": cannot be written (it leads to a file that no folder names: a deleted file, or one never "
                       "named)");
    }
    EXPECT_EQ(ReplaceWholeFile(path, AsBytes("new")), ENOENT);
  }
  EXPECT_EQ(trevok_test::NamesUnder(dir.Path()), std::set<std::string>{"named.bin"});
  EXPECT_FALSE(fs::exists("/memfd:trevok-out (deleted)"));

  const std::string namedLink = "/proc/self/fd/" + std::to_string(named);
  EXPECT_NO_THROW(CheckOutputFile(namedLink));
  EXPECT_EQ(ReplaceWholeFile(namedLink, AsBytes("new")), 0);
  EXPECT_EQ(trevok_test::ReadHostFile(namedFile), "new");
  EXPECT_EQ(trevok_test::NamesUnder(dir.Path()), std::set<std::string>{"named.bin"});
  for (const int fd : {deleted, named, memory}) close(fd);
}

// A folder this user may write and search but not list (someone else's,
// rwx-wx-wx) takes a new file and replaces this user's own, which stays
// theirs; nothing else is left in it.
TEST(OutputFile, WritesIntoAFolderItMayNotList) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of one user and files of another";
  const trevok_test::TempDirectory dir("drop");
  const fs::path drop = dir.Path();
  trevok_test::WriteHostFile(drop / "old.bin", "old");
  ASSERT_EQ(chown((drop / "old.bin").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(drop.c_str(), 0733), 0);
  EXPECT_EQ(AsNobody([&] {
              for (const char *name : {"new.bin", "old.bin"}) {
                try {
                  CheckOutputFile(drop / name);
                } catch (const InputFileError &) {
                  return 200;
                }
                if (const int error = ReplaceWholeFile(drop / name, AsBytes("mine"))) return error;
              }
              return 0;
            }),
            0);
  EXPECT_EQ(trevok_test::NamesUnder(drop), (std::set<std::string>{"new.bin", "old.bin"}));
  for (const char *name : {"new.bin", "old.bin"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(trevok_test::ReadHostFile(drop / name), "mine");
    struct stat status {};
    ASSERT_EQ(stat((drop / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
  }
}

// The file a name or a chain of links leads to is written, a new one too, the
// links staying links; a relative target is taken from its link's folder; a
// name as long as the file system takes is written (the temporary's name
// does not grow with it). Nothing else is left in the folder.
TEST(OutputFile, WritesTheFileANameOrLinkLeadsTo) {
  const std::string longName(255, 'n');
  const struct {
    const char *what;
    std::vector<std::pair<std::string, std::string>> links;  // link, target
    std::string out;
    std::string written;
  } cases[] = {
      {"an existing file", {}, "data/old.bin", "data/old.bin"},
      {"a new file", {}, "new.bin", "new.bin"},
      {"a name of 255 characters", {}, longName, longName},
      {"a link to an existing file", {{"link.bin", "data/old.bin"}}, "link.bin", "data/old.bin"},
      {"a dangling link", {{"link.bin", "data/target.bin"}}, "link.bin", "data/target.bin"},
      {"a chain of relative links",
       {{"link.bin", "links/second.bin"}, {"links/second.bin", "../data/target.bin"}},
       "link.bin",
       "data/target.bin"},
  };
  const std::string bytes(3000, 'w');
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const trevok_test::TempDirectory dir(c.what);
    trevok_test::WriteHostFile(dir.Path() / "data" / "old.bin", "old");
    fs::create_directory(dir.Path() / "links");
    for (const auto &[link, target] : c.links) fs::create_symlink(target, dir.Path() / link);
    std::set<std::string> expected = trevok_test::NamesUnder(dir.Path());
    expected.insert(c.written);

    EXPECT_NO_THROW(CheckOutputFile(dir.Path() / c.out));
    ASSERT_EQ(ReplaceWholeFile(dir.Path() / c.out, AsBytes(bytes)), 0);
    EXPECT_EQ(trevok_test::ReadHostFile(dir.Path() / c.written), bytes);
    for (const auto &[link, target] : c.links) EXPECT_TRUE(fs::is_symlink(dir.Path() / link)) << link;
    EXPECT_EQ(trevok_test::NamesUnder(dir.Path()), expected);
  }
}

// A failure after the temporary was made (a file-size limit cutting the
// write short, a rename the system refuses) returns the errno and leaves OUT
// as it was and nothing behind. The write runs in a child with SIGXFSZ at
// its default, which would kill it were the signal not ignored.
TEST(OutputFile, FailsAfterTheTemporaryExistsLeavingAllAsItWas) {
  const struct {
    const char *what;
    const char *old;  // OUT's contents; nullptr: a folder with a file in it
    rlim_t limit;     // RLIM_INFINITY: none
    int error;
  } cases[] = {
      {"file-size limit, existing OUT", "old", 1000, EFBIG},
      {"file-size limit, new OUT", "", 1000, EFBIG},
      {"rename onto a folder", nullptr, RLIM_INFINITY, EISDIR},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const trevok_test::TempDirectory dir(c.what);
    const fs::path out = dir.Path() / "out.bin";
    if (c.old == nullptr)
      trevok_test::WriteHostFile(out / "inside.bin", "inside");
    else if (*c.old != '\0')
      trevok_test::WriteHostFile(out, c.old);
    const std::set<std::string> before = trevok_test::NamesUnder(dir.Path());

    EXPECT_EQ(InChild([&] {
                signal(SIGXFSZ, SIG_DFL);
                struct rlimit limit {};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = c.limit;
                setrlimit(RLIMIT_FSIZE, &limit);
                return ReplaceWholeFile(out, AsBytes(std::string(5000, 'n')));
              }),
              c.error);
    EXPECT_EQ(trevok_test::NamesUnder(dir.Path()), before);
    if (c.old == nullptr)
      EXPECT_EQ(trevok_test::ReadHostFile(out / "inside.bin"), "inside");
    else if (*c.old != '\0')
      EXPECT_EQ(trevok_test::ReadHostFile(out), c.old);
  }
}

// An existing file keeps its permission bits (root may replace a read-only
// one); a new one gets what the umask leaves of rw-rw-rw-.
TEST(OutputFile, GivesTheNewFileTheOldOnesPermissions) {
  const struct {
    const char *what;
    mode_t old;  // 0: no file yet
    mode_t mask;
    mode_t expected;
  } cases[] = {
      {"private", 0640, 022, 0640},   {"read-only", 0444, 022, 0444}, {"executable", 0755, 077, 0755},
      {"new, umask 022", 0, 022, 0644}, {"new, umask 027", 0, 027, 0640},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const trevok_test::TempDirectory dir(c.what);
    const fs::path out = dir.Path() / "out.bin";
    if (c.old != 0) {
      trevok_test::WriteHostFile(out, "old");
      ASSERT_EQ(chmod(out.c_str(), c.old), 0);
    }
    const Umask mask(c.mask);
    ASSERT_EQ(ReplaceWholeFile(out, AsBytes("new")), 0);
    struct stat status {};
    ASSERT_EQ(stat(out.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.expected);
    EXPECT_EQ(trevok_test::ReadHostFile(out), "new");
  }
}

// Root replacing another user's file gives it back to that user and group.
TEST(OutputFile, KeepsTheOwnerOfTheFileItReplaces) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const trevok_test::TempDirectory dir("owner");
  const fs::path out = dir.Path() / "out.bin";
  trevok_test::WriteHostFile(out, "old");
  ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(out.c_str(), 0640), 0);
  ASSERT_EQ(ReplaceWholeFile(out, AsBytes("new")), 0);
  struct stat status {};
  ASSERT_EQ(stat(out.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(trevok_test::ReadHostFile(out), "new");
}

}  // namespace
