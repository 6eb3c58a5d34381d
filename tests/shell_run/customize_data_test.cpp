// "-edt": each command's data announced through 41h (type, byte size) and
// written through 42h, in order; the first failure ends the run's writes.
#include <gmock/gmock.h>

#include <algorithm>

#include "shell_run_fixture.h"

namespace shell_run_test {
namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<uint8_t>;

// One "-edt" run: the commands given, the data each one should leave behind in command order, and
// a piece of text the console must contain.
struct EdtCase {
  const char *name;
  std::vector<std::u16string> arguments;
  std::vector<std::pair<uint8_t, Bytes>> written;  // type, data, in order
  const char *shows;
};
void PrintTo(const EdtCase &c, std::ostream *out) { *out << c.name; }

// Widens each char to a low byte followed by a zero byte, with no terminator added: "ABC" becomes
// 41 00 42 00 43 00, six bytes. This gives UTF-16LE only for ASCII text.
Bytes Utf16(std::string_view text) {
  Bytes out;
  for (char c : text) out.insert(out.end(), {static_cast<uint8_t>(c), 0});
  return out;
}

// A word keeps only the low 16 bits of its value (0x123456 gives 56 34), and a double word is
// stored low byte first. When a command is refused or its value is empty, it writes nothing and no
// later command runs, so Completed never shows.
const EdtCase kCases[] = {
    {"String", {u"-edt4s:ABC"}, {{0x04, Utf16("ABC")}}, "Update type - 0x4  \r\n"},
    {"DoubleWord", {u"-edtAdw:12345678"}, {{0x0A, {0x78, 0x56, 0x34, 0x12}}}, "Update type - 0xA  \r\n"},
    {"Word", {u"-edt9w:0x123456"}, {{0x09, {0x56, 0x34}}}, "Update type - 0x9  \r\n"},
    {"File", {u"/EDTcf:logo.bin"}, {{0x0C, {'L', 'O', 'G', 'O'}}}, "Update type - 0xC  \r\n"},
    {"SeveralInOrder",
     {u"-edt5s:x", u"-edt6w:1"},
     {{0x05, Utf16("x")}, {0x06, {0x01, 0x00}}},
     "\r\n                           Update Progress: Completed\r\n"},
    // Not hexadecimal: refused, nothing sent, the later command not run.
    {"WordNotHex", {u"-edt9w:12G4", u"-edt5s:x"}, {}, "Value (12G4) is not hexadecimal.\r\n"},
    {"DoubleWordNotHex", {u"-edt5s:x", u"-edtbdw:0x1 2"}, {{0x05, Utf16("x")}}, "Value (0x1 2) is not hexadecimal."},
    {"MissingFile", {u"-edt7f:none.bin"}, {}, "\rLoad file (none.bin) fail.\r\n"},
    {"EmptyValue", {u"-edt7s:", u"-edt5s:x"}, {}, "Update type - 0x7  \r\n"},
};

class CustomizeData : public ShellRunTest, public ::testing::WithParamInterface<EdtCase> {};

TEST_P(CustomizeData, AnnouncesAndWritesEachCommand) {
  const EdtCase &c = GetParam();
  WriteFile("logo.bin", "LOGO");
  Start();
  // The run still succeeds when a command is refused; only the writes stop.
  EXPECT_TRUE(Run(c.arguments)) << "a query command";
  EXPECT_THAT(Console(), HasSubstr(c.shows));

  const sim::ExtraData &extra = live().extraData;
  std::vector<std::pair<uint8_t, Bytes>> written;
  for (const auto &[type, data] : extra.customizeData) written.emplace_back(type, data);
  std::vector<std::pair<uint8_t, Bytes>> expected = c.written;
  // The stored data is compared as a sorted set, while the notices below are compared in command
  // order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(written, expected);

  // The announcements: one per written command, its byte size as the value.
  std::vector<std::pair<uint8_t, uint32_t>> notices;
  for (const sim::ExtraDataNotice &n : extra.notices) notices.emplace_back(n.type, n.value);
  std::vector<std::pair<uint8_t, uint32_t>> announced;
  // Each announced value is the data's byte size: "ABC" as UTF-16 gives 6, a double word 4.
  for (const auto &[type, data] : c.written) announced.emplace_back(type, static_cast<uint32_t>(data.size()));
  EXPECT_EQ(notices, announced);
  for (const sim::ExtraDataNotice &n : extra.notices) EXPECT_EQ(n.recordSize, 14u);
  EXPECT_EQ(extra.blocks.size(), c.written.size()) << "one block each";
  const bool completed = Console().find("Update Progress: Completed") != std::string::npos;
  // Completed is printed only when every command on the line wrote its data.
  EXPECT_EQ(completed, c.written.size() == c.arguments.size());
}

INSTANTIATE_TEST_SUITE_P(Table, CustomizeData, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EdtCase> &info) { return info.param.name; });

TEST_F(ShellRunTest, AFailedCustomizeDataWriteStopsTheLaterCommands) {
  Start();
  // Every 42h call from here on answers status 03h.
  handler().SetStanding(0x42, sim::ScriptStep::Status(0x03));
  EXPECT_TRUE(Run({u"-edt4s:AB", u"-edt5s:CD"}));
  EXPECT_EQ(live().extraData.notices.size(), 1u);
  // The first command's single block is tried six times in all, and the second command never runs,
  // so only one notice goes out.
  EXPECT_EQ(CountTaken(0x42), 6u) << "one block with its tries";
  EXPECT_THAT(Console(), ::testing::Not(HasSubstr("Update type - 0x5")));
  EXPECT_THAT(Console(), ::testing::Not(HasSubstr("Update Progress: Completed")));
}

}  // namespace
}  // namespace shell_run_test
