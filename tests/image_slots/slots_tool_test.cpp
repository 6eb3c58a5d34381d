#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "image_slots/pe_image.h"
#include "image_slots/slots_tool.h"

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

  Bytes read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Runs the tool; names ending in ".efi" or ".bin" (also after "--SLOT=")
  // are taken as files in the test directory.
  int run(const std::vector<std::string>& args) {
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
    const std::vector<std::string_view> views(owned.begin(), owned.end());
    out_.str("");
    err_.str("");
    return runSlotsTool(views, out_, err_);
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
  ASSERT_EQ(run({"in.efi", "in.efi", "--ini", "ini.bin"}), 0) << err_.str();
  const Bytes out = read("in.efi");
  EXPECT_EQ(parsePe(out).file.NumberOfSections, 2);
  const std::vector<FoundSlot> found = scanSlotArea(slotSectionBytes(out));
  ASSERT_EQ(found.size(), kSlotCount);
  EXPECT_EQ(found[1].dataSize, 10u);
  EXPECT_FALSE(fs::exists(path("in.efi.tmp")));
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
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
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
      {{"in.efi", "out.efi", "--bios", "missing.bin"}, 1, "cannot open"},
      {{"missing.efi", "out.efi"}, 1, "cannot open"},
      {{"pipe.efi", "out.efi"}, 1, "pipe.efi: not a regular file"},
      {{"in.efi", "out.efi", "--bios", "pipe.efi"}, 1, "pipe.efi: not a regular file"},
      {{"notpe.bin", "out.efi"}, 1, "MZ"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    EXPECT_EQ(run(c.args), c.code);
    EXPECT_THAT(err_.str(), HasSubstr(c.message)) << err_.str();
    EXPECT_EQ(read("out.efi"), (Bytes{1, 2, 3}));
  }
}

}  // namespace
}  // namespace image_slots
