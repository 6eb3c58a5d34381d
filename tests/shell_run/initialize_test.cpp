// Initialize, CallingNecessarySmi and their failures: the text each prints,
// the reason it traces, the completion EndProgram sends afterwards and the
// buffers released.
#include <algorithm>
#include <functional>

#include "firmware/components/ec_data_buffer.h"
#include "shell_run_fixture.h"

namespace shell_run_test {
namespace {

// The console text expected when 1Eh fails or returns an empty whole ROM map while the board's
// variables still mark secure boot. It is shared by two rows; with "-skipsbp" the same 1Eh failure
// prints none of it.
constexpr const char *kSecureBootNotice =
    "Flash process will be terminated!\r\n\r\nCurrent platform supports secure boot feature,\r\nit must provide NV "
    "storage location by ZENTI interface.\r\nPlease contact OEM BIOS engineer to add the feature.\r\n\r\nWithout "
    "this ZENTI interface,\r\nthe authenticate variables will be modified or cleared by flash process.\r\n\r\nIf "
    "you understand the risk and still want to flash.\r\nYou can use following command or platform.ini settings "
    "to ignore this error.\r\nCommand:\r\n        -skipsbp\r\nplatform.ini:\r\n        "
    "[EngineeringErrorDisable]\r\n        SkipSecureBootProtectionCheck=1\r\n\r\n";

// Each row sets up one way the start of a run can end. A null reason marks a row where Initialize
// gets through, and then only the board, script and options fields are used (see the early return
// at the top of the test body).
struct InitializeCase {
  const char *name;
  // Either hook may be null and is then skipped. The board hook shapes the simulated board before
  // Start; the script hook changes the handler's answers once Start has run.
  std::function<void(sim::Board &)> board;          // before the firmware is set up
  std::function<void(sim::ZentiHandler &)> script;  // after
  std::vector<std::u16string> options;              // besides "-dbg"
  std::string console;                              // "" when Initialize passes
  const char16_t *reason;                           // nullptr when Initialize passes
  // False only where the SMI port is never found. Then the test expects no firmware call at all,
  // EndProgram's included.
  bool channelOpen;                                 // the completion can be sent
  // Selects which step's exit line the log must hold. It is set for 12h and 13h, which fail in
  // CallingNecessarySmi after Initialize has returned.
  bool necessarySmi = false;                        // CallingNecessarySmi fails, not Initialize
};
void PrintTo(const InitializeCase &c, std::ostream *out) { *out << c.name; }

// A standing status answers every later call of the function, not just the next one, so retries
// are refused as well.
void Fail(sim::ZentiHandler &handler, uint8_t function, uint8_t status) {
  handler.SetStanding(function, sim::ScriptStep::Status(status));
}

// The rows follow the order the set-up asks the firmware: 10h, 11h, 1Eh, 1Ch inside Initialize,
// then 12h and 13h in CallingNecessarySmi. PlatformStatusRefuses differs from PlatformStatusFails:
// 10h answers, but with permission 0 the console gets the update-failed text before the same
// Initialize error.
const InitializeCase kCases[] = {
    {"NoFacp", [](sim::Board &b) { b.acpi.facpPresent = false; }, nullptr, {},
     "Error: FACP not found!\r\n\r\nError: Initialize\r\nFind SMI port failed.\r\n", u"Initial SMI failed", false},
    {"PlatformStatusFails", nullptr, [](sim::ZentiHandler &h) { Fail(h, 0x10, 0x01); }, {},
     "\r\nError: Initialize\r\nZENTI 10h failed.\r\n", u"Check ZENTI support failed", true},
    {"PlatformStatusRefuses", [](sim::Board &b) { b.permission.permission = 0; }, nullptr, {},
     "\r\nError: Update failed!\r\nCurrent system cannot support this version of flash utility.\r\n"
     "\r\nError: Initialize\r\nZENTI 10h failed.\r\n",
     u"Check ZENTI support failed", true},
    {"PlatformInfoFails", nullptr, [](sim::ZentiHandler &h) { Fail(h, 0x11, 0x01); }, {},
     "\r\nError: Initialize\r\nZENTI 11h failed.\r\n", u"Get platform information failed", true},
    {"WholeRomMapFailsOnSecureBootPlatform", nullptr, [](sim::ZentiHandler &h) { Fail(h, 0x1E, 0x01); }, {},
     kSecureBootNotice, u"Secure Boot Protection check failed", true},
    {"WholeRomMapEmptyOnSecureBootPlatform", [](sim::Board &b) { b.flash.wholeRomMap.clear(); }, nullptr, {},
     kSecureBootNotice, u"Secure Boot Protection check failed", true},
    {"SkipSbpPassesTheNotice", nullptr, [](sim::ZentiHandler &h) { Fail(h, 0x1E, 0x01); }, {u"-skipsbp"}, "",
     nullptr, true},
    {"WholeRomMapFailsWithoutSecureBoot", [](sim::Board &b) { b.variables.Clear(); },
     [](sim::ZentiHandler &h) { Fail(h, 0x1E, 0x01); }, {}, "", nullptr, true},
    {"NoSecureBootNoNotice",
     [](sim::Board &b) {
       // With the variables cleared the board is not secure boot capable, so the empty whole ROM
       // map stops nothing and no notice is printed.
       b.variables.Clear();
       b.flash.wholeRomMap.clear();
     },
     nullptr, {}, "", nullptr, true},
    {"AntiTheftStolen",
     [](sim::Board &b) {
       // All three flags are set so that the 1Ch answer reports stolen mode.
       b.antiTheft.present = true;
       b.antiTheft.enrolled = true;
       b.antiTheft.stolen = true;
     },
     nullptr, {},
     "The system is in stolen mode. BIOS update is aborted!\r\n\r\nError: Initialize\r\nZENTI 1Ch failed.\r\n",
     u"Get ATp information failed", true},
    {"AntiTheftStatusFails", nullptr, [](sim::ZentiHandler &h) { Fail(h, 0x1C, 0x01); }, {},
     "\r\nError: Initialize\r\nZENTI 1Ch failed.\r\n", u"Get ATp information failed", true},
    {"RomMapFails", nullptr, [](sim::ZentiHandler &h) { Fail(h, 0x12, 0x01); }, {},
     "\r\nError: Initialize\r\nZENTI 12h failed.\r\n", u"Get platform ROM map failed", true, true},
    {"FlashPartFails", nullptr, [](sim::ZentiHandler &h) { Fail(h, 0x13, 0x01); }, {},
     "\r\nError: Initialize\r\nZENTI 13h failed.\r\n", u"Get flash part information failed", true, true},
};

class InitializeFailure : public ShellRunTest, public ::testing::WithParamInterface<InitializeCase> {};

TEST_P(InitializeFailure, PrintsTracesAndEndsTheRun) {
  const InitializeCase &c = GetParam();
  if (c.board) c.board(board);
  Start();
  if (c.script) c.script(handler());
  // "-dbg" is always given so that the log file carries the exit lines checked below.
  std::vector<std::u16string> arguments = {u"BIOS.BIN", u"-dbg"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  // The EC buffer is seeded first, so that the null pointer and zero size checked at the end prove
  // the failure released it.
  const uint8_t ec[16] = {};
  ASSERT_TRUE(SetEcDataBuffer(ec, sizeof(ec)));  // as an earlier run may have left it
  const bool result = Run(arguments);
  const std::string console = Console();
  // value_or("") lets a missing log fail the find checks instead of throwing on an empty optional.
  const std::string log = ReadFile("KESTRO-Secure.Log").value_or("");

  // The passing rows only prove that Initialize reached 1Ch once and printed no error. The later
  // failure of the non-BIOS run is not checked.
  if (c.reason == nullptr) {
    // Initialize went through to the anti-theft state.
    EXPECT_EQ(CountTaken(0x1C), 1u);
    EXPECT_EQ(console.find("Flash process will be terminated!"), std::string::npos);
    EXPECT_EQ(console.find("Error: Initialize"), std::string::npos);
    EXPECT_NE(log.find("<=== Initialize\r\n"), std::string::npos);
    return;
  }
  EXPECT_FALSE(result);
  EXPECT_NE(console.find(c.console), std::string::npos) << console;
  // The reason is UTF-16. Copying each code unit into a std::string works only while the reasons
  // stay ASCII.
  std::u16string reason = c.reason;
  const std::string step = c.necessarySmi ? "CallingNecessarySmi" : "Initialize";
  EXPECT_NE(log.find("<=== " + step + " (" + std::string(reason.begin(), reason.end()) + ")\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(c.necessarySmi ? "<=== ShellFlashMain (calling necessary ZENTI failed)\r\n"
                                    : "<=== ShellFlashMain (Initialize failed)\r\n"),
            std::string::npos);
  // Initialize's exit line with a reason must be absent exactly when the failure lies in
  // CallingNecessarySmi.
  EXPECT_EQ(log.find("<=== Initialize (") == std::string::npos, c.necessarySmi);
  EXPECT_FALSE(IsWorkBufferHeld());
  EXPECT_EQ(GetEcDataBuffer(), nullptr);
  EXPECT_EQ(GetEcDataSize(), 0u);
  // Without a found port, EndProgram cannot reach the firmware either.
  if (!c.channelOpen) {
    EXPECT_TRUE(Taken().empty());  // not even EndProgram's hook point and completion
    return;
  }
  const std::vector<TakenCall> taken = Taken();
  ASSERT_GE(taken.size(), 2u);
  // With the channel open, the run ends with EndProgram's AP Terminate hook followed by the 16h
  // completion.
  EXPECT_EQ(taken[taken.size() - 2], Hook(0x00));
  EXPECT_EQ(taken.back(), Call(0x16));
  ASSERT_EQ(live().completions.size(), 1u);
  EXPECT_EQ(live().completions[0], (sim::CompletionRequest{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Table, InitializeFailure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InitializeCase> &info) { return info.param.name; });

// Without the 32 MiB the run cannot start; nothing was asked of the firmware.
TEST_F(ShellRunTest, WorkBufferMissingEndsTheSetUpFirst) {
  Start();
  // The set-up is prepared by hand and Initialize is called directly, not through Run, so it can
  // be called a second time in the same test.
  fe.PrepareShellRun(RunSetup({u"BIOS.BIN"}));
  // A zero count fails the next pool allocation. reset() lifts the limit, so that the second
  // Initialize below can get the 32 MiB.
  fe.Platform().Memory().Faults().poolAllocationsLeft = 0;
  EXPECT_FALSE(Initialize());
  fe.Platform().Memory().Faults().poolAllocationsLeft.reset();
  EXPECT_NE(Console().find("\r\nError: Initialize\r\nAllocate memory failed. (32MB)\r\n"), std::string::npos);
  EXPECT_TRUE(Taken().empty());
  // The next try allocates again.
  EXPECT_TRUE(Initialize());
  EXPECT_TRUE(IsWorkBufferHeld());
}

// Before the SMI port is known nothing can reach the firmware, not even
// EndProgram's hook point and completion.
TEST_F(ShellRunTest, PhysicalBuffersMissingEndsTheSetUpBeforeTheChannel) {
  Start();
  // Fails the physical page allocations made for the firmware channel, before any call can be
  // issued.
  fe.Platform().Memory().Faults().pageAllocationsLeft = 0;
  EXPECT_FALSE(Run({u"BIOS.BIN", u"-dbg"}));
  fe.Platform().Memory().Faults().pageAllocationsLeft.reset();
  EXPECT_NE(Console().find("Error: Allocate physical memory for ZENTI failed!\r\n"), std::string::npos) << Console();
  const std::string log = ReadFile("KESTRO-Secure.Log").value_or("");
  EXPECT_NE(log.find("<=== Initialize (Allocate physical memory for ZENTI failed)\r\n"), std::string::npos) << log;
  // The work buffer taken earlier is released again by this failure.
  EXPECT_FALSE(IsWorkBufferHeld());
  EXPECT_TRUE(Taken().empty());
}

// Without a 1Eh answer nothing asks the flash part inside Initialize: the
// set-up asks 13h right after 12h, once.
TEST_F(ShellRunTest, FlashPartIsAskedAfterTheRomMapWhenTheWholeRomMapFails) {
  // With no secure boot mark, the 1Eh failure does not end Initialize, so the run goes on to 12h.
  board.variables.Clear();  // no secure boot: the failed map stops nothing
  Start();
  Fail(handler(), 0x1E, 0x01);
  // "-pw" is a query run that returns true without an update.
  EXPECT_TRUE(Run({u"-pw"}));
  const std::vector<TakenCall> taken = Taken();
  const auto romMap = std::find(taken.begin(), taken.end(), Call(0x12));
  ASSERT_NE(romMap, taken.end());
  // Guards the dereference below when 12h is the last call taken.
  ASSERT_NE(romMap + 1, taken.end());
  EXPECT_EQ(*(romMap + 1), Call(0x13));
  EXPECT_EQ(CountTaken(0x13), 1u);
}

}  // namespace
}  // namespace shell_run_test
