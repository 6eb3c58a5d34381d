// The writer follows OUT's path as the system does: in many small generated
// trees of folders, files and links (relative, absolute, dangling, chains,
// loops, ".." in targets, /proc/self/cwd, /dev/fd/N of a folder held open and
// of one removed while held), a path is written once by the system's own
// open() and once, in an identical copy of the tree, by the writer. Both must
// change the same file, and nothing else, or both must refuse.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "filled.h"
#include "input_files/input_files.h"
#include "input_files/output_file.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;

// One thing in a tree. In a path or a link's target "{root}" stands for the
// copy's top folder, "{H}" and "{HP}" for its folder "h" held open (as
// /dev/fd/N and /proc/self/fd/N), "{G}" for its folder "g", held open and
// then removed: beside it stands a folder named as /proc shows that one.
struct Entry {
  enum Kind { folder, file, link } kind;
  std::string path;    // from the top folder
  std::string target;  // a link's
};

struct Tree {
  std::vector<Entry> entries;
  std::vector<std::string> paths;  // to write, from the top folder as the working one
};

// The trees and paths, from a fixed seed so that a failure repeats.
class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  Tree Make() {
    Tree tree;
    tree.entries.push_back({Entry::folder, "h", ""});
    tree.entries.push_back({Entry::folder, "g", ""});
    std::vector<std::string> folders = {"", "h"};
    for (size_t i = 0; i < folders.size(); ++i) {
      const std::string folder = folders[i];
      for (const char *name : {"a", "b", "c"}) {
        const std::string path = folder.empty() ? name : folder + "/" + name;
        const int roll = Pick(100);
        if (roll < 20 && std::count(path.begin(), path.end(), '/') < 2) {
          tree.entries.push_back({Entry::folder, path, ""});
          folders.push_back(path);
        } else if (roll < 45) {
          tree.entries.push_back({Entry::file, path, ""});
        } else if (roll < 85) {
          tree.entries.push_back({Entry::link, path, Path()});
        }
      }
    }
    for (int i = 0; i < 8; ++i) tree.paths.push_back(Path());
    return tree;
  }

 private:
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

  // A path or a link's target: where it starts, one to three names, at
  // most two of them "..", sometimes a '/' at the end.
  std::string Path() {
    static const char *const kStarts[] = {"", "", "", "{root}/", "/proc/self/cwd/", "{H}/", "{HP}/", "{G}/"};
    static const char *const kNames[] = {"a", "b", "c", "h", "g", "g (deleted)", "x", ".", ".."};
    std::string path = kStarts[Pick(std::size(kStarts))];
    int ups = 0;
    for (int count = 1 + Pick(3), i = 0; i < count; ++i) {
      std::string name = kNames[Pick(std::size(kNames))];
      if (name == ".." && ++ups > 2) name = "x";
      path += (i == 0 ? "" : "/") + name;
    }
    if (Pick(10) == 0) path += "/";
    return path;
  }

  std::mt19937 random_;
};

// Each copy's top folder lies this deep in the part of the copy that is
// compared, where a climb past the top is seen; and that part this deep in
// a folder of its own, so that no path climbs out of that into the other
// copy or out of the test's folder: a path and each link's target climb two
// folders at most, and a path follows at most 40 links.
constexpr int kNesting = 8;
constexpr int kGuard = 90;

// The folder under which a copy is made, kGuard folders down.
fs::path GuardedFolder(fs::path folder) {
  for (int i = 0; i < kGuard; ++i) folder /= "g";
  fs::create_directories(folder);
  return folder;
}

// One copy of a tree, made on disk, its held folders open.
class Copy {
 public:
  Copy(const fs::path &base, const Tree &tree) : base_(base), top_(base) {
    for (int i = 0; i < kNesting; ++i) top_ /= "n";
    fs::create_directories(top_);
    for (const Entry &entry : tree.entries) {
      if (entry.kind == Entry::folder) fs::create_directory(top_ / entry.path);
    }
    held_ = open((top_ / "h").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    removed_ = open((top_ / "g").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fs::remove(top_ / "g");
    trevok_test::WriteHostFile(top_ / "g (deleted)" / "a", "decoy");
    for (const Entry &entry : tree.entries) {
      if (entry.kind == Entry::file) trevok_test::WriteHostFile(top_ / entry.path, "old");
      if (entry.kind == Entry::link) fs::create_symlink(Filled(entry.target), top_ / entry.path);
    }
  }
  ~Copy() {
    close(held_);
    close(removed_);
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }
  Copy(const Copy &) = delete;
  Copy &operator=(const Copy &) = delete;

  const fs::path &Top() const { return top_; }

  // The path or target as this copy spells it.
  std::string Filled(const std::string &text) const {
    return input_files_test::Filled(text, {{"root", top_.string()},
                                           {"HP", "/proc/self/fd/" + std::to_string(held_)},
                                           {"H", "/dev/fd/" + std::to_string(held_)},
                                           {"G", "/dev/fd/" + std::to_string(removed_)}});
  }

  // Every name under the copy's own folder with what it is: a folder, a
  // link's target, a file's contents. Names are taken from the top folder,
  // so that one a climb past it reached ("../a") is not "a".
  std::map<std::string, std::string> Contents() const {
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(base_)) {
      const fs::file_status status = entry.symlink_status();
      const std::string name = entry.path().lexically_relative(top_).string();
      if (fs::is_symlink(status))
        contents[name] = "link to " + fs::read_symlink(entry.path()).string();
      else if (fs::is_directory(status))
        contents[name] = "folder";
      else
        contents[name] = "file: " + trevok_test::ReadHostFile(entry.path()).value_or("(unreadable)");
    }
    return contents;
  }

 private:
  fs::path base_;
  fs::path top_;
  int held_ = -1;
  int removed_ = -1;
};

// What changed between two listings of a copy: each name added, changed or
// gone, with what it holds now.
std::map<std::string, std::string> Changes(const std::map<std::string, std::string> &before,
                                           const std::map<std::string, std::string> &after) {
  std::map<std::string, std::string> changes;
  for (const auto &[name, now] : after)
    if (const auto old = before.find(name); old == before.end() || old->second != now) changes[name] = now;
  for (const auto &[name, old] : before)
    if (!after.contains(name)) changes[name] = "gone";
  return changes;
}

// How a write went, as one line: written or refused, and what changed.
std::string Outcome(bool written, const std::map<std::string, std::string> &changes) {
  std::ostringstream line;
  line << (written ? "written:" : "refused:");
  for (const auto &[name, now] : changes) line << " " << name << " (" << now << ")";
  return line.str();
}

std::string Describe(const Tree &tree) {
  std::ostringstream text;
  for (const Entry &entry : tree.entries) {
    text << "  " << entry.path;
    if (entry.kind == Entry::folder) text << "/";
    if (entry.kind == Entry::link) text << " -> " << entry.target;
    text << "\n";
  }
  return text.str();
}

// The system's own open of the path for writing, as a plain tool would.
bool SystemWrites(const std::string &path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  const bool written = write(fd, "new", 3) == 3;
  close(fd);
  return written;
}

// The writer, as the tools run it: checked, then replaced whole.
bool WriterWrites(const std::string &path) {
  try {
    input_files::CheckOutputFile(path);
  } catch (const input_files::InputFileError &) {
    return false;
  }
  static const uint8_t kNew[] = {'n', 'e', 'w'};
  return input_files::ReplaceWholeFile(path, kNew) == 0;
}

TEST(OutputPath, WritesTheFileTheSystemsOpenWritesOrRefusesAsItDoes) {
  const trevok_test::TempDirectory dir("generated");
  const fs::path systemCopy = GuardedFolder(dir.Path() / "system") / "copy";
  const fs::path writerCopy = GuardedFolder(dir.Path() / "writer") / "copy";
  const fs::path previous = fs::current_path();
  Generator generator(20261216);
  int written = 0, refused = 0;
  for (int treeNumber = 0; treeNumber < 300; ++treeNumber) {
    const Tree tree = generator.Make();
    const Copy system(systemCopy, tree), writer(writerCopy, tree);
    for (const std::string &path : tree.paths) {
      const auto systemBefore = system.Contents(), writerBefore = writer.Contents();
      fs::current_path(system.Top());
      const bool systemWrote = SystemWrites(system.Filled(path));
      fs::current_path(writer.Top());
      const bool writerWrote = WriterWrites(writer.Filled(path));
      fs::current_path(previous);
      const std::string expected = Outcome(systemWrote, Changes(systemBefore, system.Contents()));
      const std::string actual = Outcome(writerWrote, Changes(writerBefore, writer.Contents()));
      if (actual != expected) {
        ADD_FAILURE() << "tree " << treeNumber << ":\n"
                      << Describe(tree) << "path " << path << "\nthe system's open: " << expected
                      << "\nthe writer:        " << actual;
        break;
      }
      ++(systemWrote ? written : refused);
    }
  }
  // The trees are of use only when both outcomes are common.
  EXPECT_GT(written, 300);
  EXPECT_GT(refused, 300);
}

}  // namespace
