// The checks of a shell run between the firmware channel and the settings:
// the platform's command filter, the options that exclude each other, and
// what stays for a second run of the same driver load.
#include <algorithm>

#include "control/config/platform_ini.h"
#include "firmware/images/packages.h"
#include "firmware/transport/smi_buffers.h"
#include "shell_run_fixture.h"

namespace shell_run_test {
namespace {

constexpr const char *kOptionsBanner = "\r\n\r\n                Pelmor KESTRO Flash Utility Version 2.06\r\n";

struct FilterCase {
  const char *name;
  std::vector<uint8_t> mask;  // one byte per group; the group count is its size
  std::vector<std::u16string> arguments;
  const char *refused;  // the token shown, nullptr when all pass
};
void PrintTo(const FilterCase &c, std::ostream *out) { *out << c.name; }

const FilterCase kFilterCases[] = {
    {"NoGroupRefusesEvenHelp", {}, {u"-h"}, "-h"},
    {"AllowedQueryPasses", {0, 0, 0, 0, 0, 0, 0x80 | 0x01}, {u"-h", u"-dc"}, nullptr},
    {"SlashAndCaseAreTheSame", {0x01}, {u"BIOS.BIN", u"/ALL", u"-pw"}, "-pw"},
    {"SecondOptionRefused", {0x01, 0, 0, 0, 0, 0, 0x01}, {u"BIOS.BIN", u"-all", u"-u"}, "-u"},
    {"GroupBeyondTheCount", {0xFF, 0xFF}, {u"BIOS.BIN", u"-bios"}, "-bios"},
    {"UnlistedOptionRefused", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {u"BIOS.BIN", u"-nopause"},
     "-nopause"},
    {"ValueOptionLookedUpByItsWord", {0x00, 0x08}, {u"BIOS.BIN", u"-e:0,1000,FFF00000", u"-pwd:secret"},
     "-pwd:******"},
};

class CommandFilter : public ShellRunTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(CommandFilter, RefusesTheFirstBarredOption) {
  const FilterCase &c = GetParam();
  board.commandFilter.present = true;
  board.commandFilter.mask = c.mask;
  WriteFile("BIOS.BIN", std::string(16, 'x'));
  Start();
  fe.Keys().PushText(u"    ");
  const bool result = Run(c.arguments);
  const std::string console = Console();
  if (c.refused == nullptr) {
    EXPECT_TRUE(result);
    EXPECT_EQ(console.find("Not supports on current platform"), std::string::npos) << console;
    return;
  }
  EXPECT_FALSE(result);
  EXPECT_NE(console.find(kOptionsBanner + std::string("      Copyright (c) Pelmor. All rights reserved.\r\n\r\n\r\n") +
                         "Error command: " + c.refused + " (Not supports on current platform)\r\n\r\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(console.find("secret"), std::string::npos);
  ASSERT_EQ(live().completions.size(), 1u);
  EXPECT_EQ(live().completions[0], (sim::CompletionRequest{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Table, CommandFilter, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase> &info) { return info.param.name; });

TEST_F(ShellRunTest, EobExcludesEcbEvenWithoutEcbp) {
  WriteFile("BIOS.BIN", std::string(16, 'x'));
  WriteFile("platform.ini", "[FlashComplete]\nAction=2\n");
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN", u"-eob", u"-ecb"}));
  EXPECT_NE(Console().find("Warning!\r\nThe command /ecbp and /eob mutually exclusive\r\n\r\n"), std::string::npos);
  EXPECT_EQ(GetIniSource(), 0) << "refused before the settings";
  EXPECT_EQ(live().completions[0], (sim::CompletionRequest{0, 0, 0}));
}

struct AlpCase {
  const char *name;
  bool firmwareAllows;
  uint16_t hostBridgeVendor;
  bool refused;
};
void PrintTo(const AlpCase &c, std::ostream *out) { *out << c.name; }

const AlpCase kAlpCases[] = {
    {"RefusedByDefault", false, 0x7A84, true},
    {"AllowedByTheFirmware", true, 0x7A84, false},
    {"AllowedOnTheAlwaysVendor", false, 0x7A62, false},
};

class AlpOption : public ShellRunTest, public ::testing::WithParamInterface<AlpCase> {};

TEST_P(AlpOption, NeedsTheFirmwareOrTheHostBridgeVendor) {
  const AlpCase &c = GetParam();
  sim::BiosSwitches switches;
  switches.allowAlpCommand = c.firmwareAllows;
  board.identity.SetSwitches(switches);
  board.pci.subsystemVendorId = c.hostBridgeVendor;
  WriteFile("BIOS.BIN", std::string(16, 'x'));
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN", u"-alp"}));  // refused, or stopped by the update body
  const bool shown = Console().find("Error command: -alp (Invalid command)\r\n") != std::string::npos;
  EXPECT_EQ(shown, c.refused);
}

INSTANTIATE_TEST_SUITE_P(Table, AlpOption, ::testing::ValuesIn(kAlpCases),
                         [](const ::testing::TestParamInfo<AlpCase> &info) { return info.param.name; });

TEST_F(ShellRunTest, RefusedArgumentEndsTheRunBeforeTheFirmware) {
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN", u"-nosuchoption"}));
  EXPECT_TRUE(Taken().empty());
  EXPECT_FALSE(IsWorkBufferHeld());
}

// One driver load, two runs: the channel, its reserved memory and the
// answers kept for the driver's life stay; each run opens with its own hook
// point, deletes the override variables and ends with its own completion.
TEST_F(ShellRunTest, SecondRunOfOneLoadUsesTheReservedMemory) {
  WriteFile("BIOS.BIN", std::string(16, 'x'));
  Start();
  EXPECT_TRUE(Run({u"-pw"}));
  ASSERT_TRUE(IsUsingBiosReservedMemory());
  UINT32 base = 0;
  UINT32 size = 0;
  ASSERT_TRUE(GetReservedMemoryArea(&base, &size));
  const uint64_t pagesAfterFirstRun = fe.Platform().Memory().PagesInUse();
  const size_t firstRunCalls = Taken().size();
  const size_t firstRunRecords = handler().Calls().size();

  EXPECT_FALSE(Run({u"BIOS.BIN"}));

  const std::vector<TakenCall> second = TakenFrom(firstRunCalls);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.front(), Hook(0x01)) << "83h, 10h, 11h, 1Eh and 1Ch are kept from the first run";
  for (uint8_t kept : {0x83, 0x10, 0x11, 0x1E, 0x1C}) EXPECT_EQ(CountTaken(kept), 1u) << std::hex << int(kept);
  // The flash part is asked once per run: the second run reads it afresh.
  EXPECT_EQ(CountTaken(0x13), 2u);
  EXPECT_EQ(TakenFrom(Taken().size() - 2), (std::vector<TakenCall>{Hook(0x00), Call(0x16)}));
  EXPECT_EQ(live().completions.size(), 2u);
  // Every request of the second run travelled through the reserved area.
  for (size_t i = firstRunRecords; i < handler().Calls().size(); ++i)
    for (const sim::BufferAccess &access : handler().Calls()[i].reads)
      EXPECT_TRUE(access.address >= base && access.address < base + size) << std::hex << access.address;
  EXPECT_EQ(fe.Platform().Memory().PagesInUse(), pagesAfterFirstRun);
  EXPECT_TRUE(IsWorkBufferHeld());
}

// A force-flash option holds for its own run only: the next run of the same
// load keeps the protection region the option had let the first one write.
TEST_F(ShellRunTest, ForceOptionOfAnEarlierRunDoesNotForceTheNext) {
  constexpr uint32_t kRomSize = 0x100000;
  constexpr uint32_t kVariableAt = 0x40000;
  constexpr uint32_t kVariableSize = 0x4000;
  board.flash.size = kRomSize;
  board.flash.wholeRomMap = sim::DefaultWholeRomMap(kRomSize);
  board.flash.protectRegions = {{0x02, board.flash.Base() + kVariableAt, kVariableSize}};
  board.flash.contents.assign(kRomSize, 0x11);
  WriteFile("BIOS.BIN", RomWithBvdt(kRomSize, '\x77'));
  Start();
  EXPECT_TRUE(Run({u"-pw", u"-fv"}));

  EXPECT_TRUE(Run({u"BIOS.BIN"}));
  const std::vector<uint8_t> &flash = live().flash.contents;
  ASSERT_EQ(flash.size(), kRomSize);
  EXPECT_EQ(flash[0], 0x77) << "the update ran";
  EXPECT_TRUE(std::all_of(flash.begin() + kVariableAt, flash.begin() + kVariableAt + kVariableSize,
                          [](uint8_t b) { return b == 0x11; }));
}

struct ApplicationCase {
  const char16_t *argument0;
  const char16_t *name;
};

TEST(FrontEndFileName, KeepsTheBaseNameWithEfi) {
  const ApplicationCase cases[] = {
      {u"fs0:\\tools\\KESTRO.efi", u"KESTRO.efi"},
      {u"\\tools\\Flash", u"Flash.efi"},
      {u"FLASH.EFI", u"FLASH.EFI.efi"},  // the extension is looked for as written
      {u"fs1:Flash.efi", u"Flash.efi"},
  };
  for (const ApplicationCase &c : cases) {
    SetApplication(c.argument0);
    ASSERT_NE(GetApplicationName(), nullptr);
    EXPECT_EQ(std::u16string(GetApplicationName()), c.name);
  }
  SetApplication(u"");
  EXPECT_EQ(std::u16string(GetApplicationName()), u"Flash.efi") << "an empty name changes nothing";
  std::u16string longName(600, u'a');
  SetApplication(longName.c_str());
  EXPECT_EQ(std::u16string(GetApplicationName()).size(), APPLICATION_FILE_NAME_CHARS - 1);
}

}  // namespace
}  // namespace shell_run_test
