// [MULTI_FD]: each kind of condition against the board's devices, the
// names an entry gives, entries that are malformed, and the search of a
// shell run (first match wins, FD#00 never takes part, no match refuses).
#include <gmock/gmock.h>

#include "control/config/multi_fd.h"
#include "shell_run/shell_run_fixture.h"

namespace shell_run_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The address lies below 100000h, so the MEMORY rows can give it in five hex digits.
constexpr uint32_t kMemory = 0xFC000;  // in the legacy area

// Port 80h reads 5Ah (81h 00h), 00:1F.0 offset 0 reads 8086A0B1h, memory
// at FC000h holds 34 12 00 AB 00.
void AddDevices(sim::Board &board) {
  // The board reads 1234h as a little-endian word at FC000h, and 00AB0012h as a dword at FC001h.
  board.devices.ioPorts = {{0x80, 0x5A}, {0x81, 0x00}};
  board.devices.pciRegisters = {{0, 0x1F, 0, 0x00, 0x8086A0B1}};
  board.devices.memory = {{kMemory, {0x34, 0x12, 0x00, 0xAB, 0x00}}};
}

struct Read {
  uint16_t port;
  // The width in bytes of an I/O read: 1 or 2 in the table below.
  uint8_t width;
  bool operator==(const Read &) const = default;
};
void PrintTo(const Read &r, std::ostream *out) { *out << std::hex << r.port << "/" << int(r.width); }

struct EntryCase {
  const char *name;
  const char *entry;
  const char *fd;          // the FD name kept, nullptr: no match
  const char *log;         // a text the log must hold, nullptr: none asked for
  std::vector<Read> reads; // I/O reads the condition made
};
void PrintTo(const EntryCase &c, std::ostream *out) { *out << c.name; }

// kLongName is forty characters. The FdTooLong row expects the port read to still happen and the
// entry to be refused anyway.
const std::string kLongName(40, 'n');
const std::string kLongNameEntry = "IO,80,FF,5A," + kLongName;

// Worked cases: 5Ah & F0h = 50h matches; 8086A0B1h & FFh = B1h; an absent PCI device reads
// FFFFFFFFh, whose low byte FFh does not match B1h. Device 20h and function 8 are past their
// ranges, and the MPCIIO count B is past ten. In MPCIIO, sub-conditions are tested in order: when
// the PCI one holds first, no port is read. The I/O width follows the value's length, so "005A" or
// "0x5A" reads a word.
const EntryCase kEntryCases[] = {
    {"Io8Bit", "IO,80,FF,5A,x.fd", "x.fd", "IO Data |0x5A\r\n", {{0x80, 1}}},
    {"Io16BitByValueLength", "IO,80,FF,005A,x.fd", "x.fd", nullptr, {{0x80, 2}}},
    {"IoHexPrefixCountsInTheWidth", "IO,80,FFFF,0x5A,x.fd", "x.fd", nullptr, {{0x80, 2}}},
    {"IoMasked", "IO,80,F0,50,x.fd", "x.fd", " Offset(0x80) Mask(0xF0) Value(0x50)\r\n", {{0x80, 1}}},
    {"IoNoMatch", "IO,80,FF,5B,x.fd", nullptr, nullptr, {{0x80, 1}}},
    {"IoPortTooLong", "IO,0x1234,FFFF,1234,x.fd", nullptr, "IsMatch_IO() [Offset] | invalid (0x1234)\r\n", {}},
    {"IoBadMask", "IO,80,FG,5A,x.fd", nullptr, "IsMatch_IO() [mask] | invalid (FG)\r\n", {}},
    {"IoValueTooLong", "IO,80,FF,123456789,x.fd", nullptr, "IsMatch_IO() [value] | invalid (123456789)\r\n", {}},
    {"IoFieldMissing", "IO,80,FF", nullptr, "IsMatch_IO() configure format | error | IO,80,FF\r\n", {}},
    {"PciLowByte", "PCI,0,1F,0,0,FF,B1,x.fd", "x.fd", "PCI Data |0x8086A0B1\r\n", {}},
    {"PciWholeRegister", "PCI,0,1f,0,0,FFFFFFFF,8086A0B1,x.fd", "x.fd", nullptr, {}},
    {"PciNoDevice", "PCI,0,2,0,0,FF,B1,x.fd", nullptr, "PCI Data |0xFFFFFFFF\r\n", {}},
    {"PciDeviceOutOfRange", "PCI,0,20,0,0,FF,B1,x.fd", nullptr, "IsMatch_PCI() [Device] | invalid (20)\r\n", {}},
    {"PciFunctionOutOfRange", "PCI,0,1F,8,0,FF,B1,x.fd", nullptr, "IsMatch_PCI() [Function] | invalid (8)\r\n",
     {}},
    {"PciFieldMissing", "PCI,0,1F,0,0,FF", nullptr, "IsMatch_PCI() configure format | error | PCI,0,1F,0,0,FF\r\n",
     {}},
    {"MemoryByte", "MEMORY,FC000,FF,34,x.fd", "x.fd", "MEMORY Data |0x34\r\n", {}},
    {"MemoryWord", "MEMORY,FC000,FFFF,1234,x.fd", "x.fd", "MEMORY Data |0x1234\r\n", {}},
    {"MemoryDwordUnaligned", "MEMORY,FC001,FFFFFFFF,AB0012,x.fd", "x.fd", "MEMORY Data |0xAB0012\r\n", {}},
    {"MemoryAddressTooLong", "MEMORY,1000FC000,FF,34,x.fd", nullptr,
     "IsMatch_MEMORY() [Phy Addr] | invalid (1000FC000)\r\n", {}},
    {"MemoryFieldMissing", "MEMORY,FC000", nullptr, "IsMatch_MEMORY() configure format | error\r\n", {}},
    {"IdWholeNameAnyCase", "ID,trv simulated 14,x.fd", "x.fd", " Model Name (Board) [TRV Simulated 14]\r\n", {}},
    {"IdPartOfTheName", "ID,TRV Simulated,x.fd", nullptr, nullptr, {}},
    {"MpciioSecondHolds", "MPCIIO,2,PCI-0-2-0-0-FF-B1,IO-80-FF-5A,x.fd", "x.fd", "[Condition Number] | 2\r\n",
     {{0x80, 1}}},
    {"MpciioFirstHoldsLowerCase", "MPCIIO,2,pci-0-1f-0-0-ff-b1,io-80-ff-11,x.fd", "x.fd", nullptr, {}},
    {"MpciioNoneHolds", "MPCIIO,1,IO-80-FF-11,x.fd", nullptr, nullptr, {{0x80, 1}}},
    {"MpciioUnknownSubPassedOver", "MPCIIO,2,MEM-80-FF-5A,IO-80-FF-5A,x.fd", "x.fd", nullptr, {{0x80, 1}}},
    {"MpciioCountAboveTen", "MPCIIO,B,IO-80-FF-5A,x.fd", nullptr, nullptr, {}},
    {"MpciioCountZero", "MPCIIO,0,x.fd", nullptr, nullptr, {}},
    {"MpciioSubMissing", "MPCIIO,3,IO-80-FF-5A,x.fd", nullptr, "IsMatch_MPCIIO() configure format | error\r\n", {}},
    {"TypeAnyCase", "io,80,ff,5a,x-1.fd", "x-1.fd", nullptr, {{0x80, 1}}},
    {"UnknownType", "DISK,80,FF,5A,x.fd", nullptr, nullptr, {}},
    {"TypeAlone", "IO", nullptr, nullptr, {}},
    {"FdMissing", "IO,80,FF,5A", nullptr,
     "Configure type format error\r\nFD file setting NOT found\r\n\r\n\r\n[Multi_FD]\r\nIO,80,FF,5A\r\n", {{0x80, 1}}},
    {"FdEmpty", "IO,80,FF,5A,", nullptr, "FD file setting NOT found", {{0x80, 1}}},
    {"FdTooLong", kLongNameEntry.c_str(), nullptr, nullptr, {{0x80, 1}}},
    {"MeAndCfg", "IO,80,FF,5A,x.fd,me.bin,me.cfg", "x.fd", "   ME   me.bin\r\n  Cfg   me.cfg\r\n", {{0x80, 1}}},
};

class MultiFdEntry : public ShellRunTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(MultiFdEntry, TestsItsCondition) {
  const EntryCase &c = GetParam();
  AddDevices(board);
  Start();
  // Clearing the I/O log and remembering the console length make reads and log text come only from
  // ParseMultiFdEntry.
  ASSERT_TRUE(RunWithoutEnd({u"-pw", u"-sdbg"}));  // the channel is open; the log is echoed
  fe.Platform().Io().ClearLog();
  const size_t consoleBefore = Console().size();

  EXPECT_EQ(ParseMultiFdEntry(c.entry) != FALSE, c.fd != nullptr);

  const std::string log = Console().substr(consoleBefore);
  if (c.log != nullptr) EXPECT_THAT(log, HasSubstr(c.log));
  CHAR16 name[MULTI_FD_FILE_NAME_CHARS];
  GetMultiFdFileName(name);
  // The kept name is compared only for rows that expect a match.
  if (c.fd != nullptr) EXPECT_EQ(std::u16string(name), std::u16string(c.fd, c.fd + strlen(c.fd)));
  std::vector<Read> reads;
  // Port writes are skipped; only reads are compared with the row.
  for (const sim::PortAccess &a : fe.Platform().Io().Log())
    if (!a.write) reads.push_back({a.port, a.width});
  EXPECT_EQ(reads, c.reads);
}

INSTANTIATE_TEST_SUITE_P(Table, MultiFdEntry, ::testing::ValuesIn(kEntryCases),
                         [](const ::testing::TestParamInfo<EntryCase> &info) { return info.param.name; });

struct SearchCase {
  const char *name;
  const char *entries;  // the [MULTI_FD] keys
  const char *console;  // what the run shows
};
void PrintTo(const SearchCase &c, std::ostream *out) { *out << c.name; }

// In FirstMatchWins, FD#00 is not considered although its ID matches. FD#01 reads 5Ah, not 11h, so
// FD#02 wins and FD#03 is never reached. two.fd is not on the volume, so the run ends with the
// not-found message. In NoMatch, FD#99 expects 35h, but the byte at FC000h is 34h.
const SearchCase kSearchCases[] = {
    {"FirstMatchWins",
     "FD#00=ID,TRV Simulated 14,zero.fd\nFD#01=IO,80,FF,11,one.fd\nFD#02=IO,80,FF,5A,two.fd\n"
     "FD#03=ID,TRV Simulated 14,three.fd\n",
     "the FD file not found. (two.fd)"},
    {"EntryWithoutFdGoesOn", "FD#02=IO,80,FF,5A\nFD#05=IO,80,FF,5A,five.fd\n",
     "FD file setting NOT found\r\n\r\n\r\n[Multi_FD]\r\nIO,80,FF,5A\r\n"},
    {"FdZeroAloneNeverMatches", "FD#00=ID,TRV Simulated 14,zero.fd\n", "No match file in Multi-FD.\r\n"},
    {"NoMatch", "FD#01=IO,80,FF,11,one.fd\nFD#99=MEMORY,FC000,FF,35,last.fd\n", "No match file in Multi-FD.\r\n"},
};

class MultiFdSearch : public ShellRunTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(MultiFdSearch, PicksTheImageOfTheFirstEntryThatHolds) {
  const SearchCase &c = GetParam();
  AddDevices(board);
  WriteFile("platform.ini", std::string("[MULTI_FD]\nFlag=1\n") + c.entries);
  WriteFile("BIOS.BIN", std::string(16, 'x'));
  Start();
  // Every row fails the run: either nothing matched or the matched file is not on the volume.
  EXPECT_FALSE(Run({u"BIOS.BIN"}));
  EXPECT_THAT(Console(), HasSubstr(c.console));
}

INSTANTIATE_TEST_SUITE_P(Table, MultiFdSearch, ::testing::ValuesIn(kSearchCases),
                         [](const ::testing::TestParamInfo<SearchCase> &info) { return info.param.name; });

// The matched FD file is the image of the run, found in the current
// directory instead of the file named on the command line.
TEST_F(ShellRunTest, MatchedFdFileReplacesTheCommandLineImage) {
  AddDevices(board);
  WriteFile("platform.ini", "[MULTI_FD]\nFlag=1\nFD#01=IO,80,FF,5A,board.fd\n");
  Start();
  // Neither MISSING.BIN nor board.fd is written. The failure names board.fd and never mentions the
  // command-line file.
  EXPECT_FALSE(Run({u"MISSING.BIN"}));
  EXPECT_THAT(Console(), HasSubstr("the FD file not found. (board.fd)"));
  EXPECT_THAT(Console(), Not(HasSubstr("MISSING.BIN")));
}

}  // namespace
}  // namespace shell_run_test
