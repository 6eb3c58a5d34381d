// A typed password goes through every path that handles it (-p= checked by
// 43h, -pwd: checked for the protect-area caller, the command line saved in
// the override variable, the override command a capsule run reads), each
// run at the highest log level on and off screen, and then nothing holds it:
// not the console, the log or any other file, a UEFI variable, a ZENTI
// request or answer, the ZENTI buffers and reserved area, or any block of
// memory the driver freed.
#include <gmock/gmock.h>

#include <filesystem>

#include "control/checks/password_check.h"
#include "firmware/transport/smi_buffers.h"
#include "image_builders/rom_image.h"
#include "image_builders/secure_capsule.h"
#include "reliability/child_runs.h"
#include "reliability/laptop.h"
#include "support/secret_scan.h"

namespace reliability_test {
namespace {

// Every path below hands this value to the driver, and Leaks searches for it in each form that
// LeakForms returns.
const std::string kPassword = "Qz7#Kw9vXb";
constexpr uint16_t kQuor = 0x7A3D;         // its runs check -p= through 43h
constexpr uint16_t kProtectArea = 0x7A51;  // the protect-area caller's -pwd:
constexpr EFI_GUID kOverrideGuid = {0x382AF2BB, 0xFFFF, 0xABCD, {0xAA, 0xEE, 0xCC, 0xE0, 0x99, 0x33, 0x88, 0x77}};
// Each path writes this as platform.ini or puts it in the Ini slot, so the run logs in full to
// screen and file while it handles the password.
constexpr const char *kFullLog = "[Log_file]\nFlag=1\nLevel=4\n";

// Each char becomes one char16_t with no UTF-8 decoding, which is enough for the ASCII text used
// here: "-p=" becomes u"-p=".
std::u16string Wide(const std::string &text) { return std::u16string(text.begin(), text.end()); }

// Fills the image with 5Ah and copies the encoded BVDT table to offset 800h. The size must be
// larger than 800h plus the table's length, or the copy runs past the end.
Bytes NewBios(size_t size) {
  Bytes image(size, 0x5A);
  const Bytes table = image_builders::encodeBvdtTable({.version = "1.01.00", .modelName = "TRV Simulated 14"});
  std::copy(table.begin(), table.end(), image.begin() + 0x800);
  return image;
}

// The vendor id picks which caller path the run takes. The board reports a password as set and
// holds kPassword, so a check with the typed value can succeed.
void PasswordBoard(Laptop &laptop, uint16_t vendor) {
  laptop.board.identity.vendorId = vendor;
  laptop.board.systemPassword.supported = true;
  laptop.board.systemPassword.statusAnswer = 1;  // a password is set
  laptop.board.systemPassword.password = kPassword;
  laptop.WriteFile("platform.ini", std::string(kFullLog));
}

struct SecretPath {
  // The name is shown through SCOPED_TRACE when a child's output is not empty.
  const char *name;
  // Runs the path; returns what shows that the password was handled ("" when it was).
  std::function<std::string(Laptop &)> run;
};

const SecretPath kPaths[] = {
    {"-p= checked through 43h",
     [](Laptop &laptop) {
       PasswordBoard(laptop, kQuor);
       // The 16-byte file only gives the shell run an image to name. The run's result is ignored;
       // the path counts as handled only when the firmware recorded exactly one check, and that
       // check passed.
       laptop.WriteFile("BIOS.BIN", std::string(16, 'x'));
       laptop.Start();
       laptop.RunShell({u"BIOS.BIN", u"-dbg", u"-sdbg", u"-p=" + Wide(kPassword)});
       return laptop.live().systemPassword.checks == std::vector<bool>{true} ? "" : "the firmware checked no password";
     }},
    {"-pwd: checked for the protect-area caller",
     [](Laptop &laptop) {
       PasswordBoard(laptop, kProtectArea);
       laptop.Start();
       front_end::ShellSetup setup;
       // ShellFlashMain and EndProgram are called one at a time here instead of through RunShell,
       // so CheckPassword can be asked for its answer while the run's state is still alive.
       setup.volume = laptop.platform().Volumes().front().get();
       setup.arguments = {u"-pw", u"-dbg", u"-sdbg", u"-pwd:" + Wide(kPassword)};
       laptop.frontEnd().PrepareShellRun(setup);
       laptop.frontEnd().Functions().ShellFlashMain();
       const bool right = CheckPassword() != FALSE;
       laptop.frontEnd().Functions().EndProgram();
       return right && laptop.live().systemPassword.checks == std::vector<bool>{true} ? "" : "the -pwd: check failed";
     }},
    {"the command line saved for the secure hand-over",
     [](Laptop &laptop) {
       // The board here has no password. The -p= value only travels inside the command line that a
       // secure capsule run stores, and the capsule's BIOS is as large as the 40000h-byte flash.
       laptop.WriteFile("platform.ini", std::string(kFullLog));
       laptop.board.flash.size = 0x40000;
       laptop.board.flash.wholeRomMap = sim::DefaultWholeRomMap(0x40000);
       laptop.board.secureFlash.supported = true;
       laptop.WriteFile("CAP.BIN", image_builders::SecureCapsuleBuilder().withDriver().bios(NewBios(0x40000)).build());
       laptop.Start();
       const bool result = laptop.RunShell({u"CAP.BIN", u"-dbg", u"-sdbg", u"-p=" + Wide(kPassword)});
       // A true run result plus at least one ZENTI 01h call is what this path counts as the
       // command being stored.
       return result && laptop.handler().CountCalls(0x01) > 0 ? "" : "no override command was stored";
     }},
    {"the override command of a capsule run",
     [](Laptop &laptop) {
       PasswordBoard(laptop, kQuor);
       laptop.board.flash.size = 0x40000;
       laptop.board.flash.wholeRomMap = sim::DefaultWholeRomMap(0x40000);
       laptop.slots.setData(image_slots::SlotId::Bios, NewBios(0x40000));
       laptop.slots.setData(image_slots::SlotId::Ini, Bytes(kFullLog, kFullLog + strlen(kFullLog)));
       Bytes command;
       // Encodes UTF-16LE, low byte first, with an explicit terminating zero: '-' (2Dh) becomes 2D
       // 00, and the command ends in 00 00.
       for (char16_t c : u"-dbg -sdbg -p=" + Wide(kPassword) + u'\0') {
         command.push_back(static_cast<uint8_t>(c));
         command.push_back(static_cast<uint8_t>(c >> 8));
       }
       // The variable is set on the board before Start(), so the firmware starts with the command
       // already stored.
       laptop.board.variables.Set(kOverrideGuid, u"FlashCommand", command);
       laptop.Start();
       laptop.RunCapsule();
       // A ZENTI 00h call counts as the read. The path passes only when the variable was read and
       // no longer exists afterwards.
       const bool read = laptop.handler().CountCalls(0x00) > 0;
       return read && !laptop.live().variables.Contains(kOverrideGuid, u"FlashCommand") ? ""
                                                                                       : "the override command was kept";
     }},
};

// Everything the run left that could hold the password.
std::vector<std::string> Leaks(Laptop &laptop) {
  const std::vector<std::string> forms = trevok_test::LeakForms(kPassword);
  std::vector<std::string> leaks;
  // Generic over string_view and span. Holds returns an empty string when none of the forms is
  // found, and a description of the find otherwise.
  auto check = [&](const std::string &where, auto bytes) {
    if (std::string leak = trevok_test::Holds(where, bytes, forms); !leak.empty()) leaks.push_back(leak);
  };
  check("the console", std::string_view(laptop.frontEnd().ConsoleText()));
  // This walks every regular file under the laptop's directory, including the platform.ini the
  // path wrote and any file the run created there.
  for (const auto &entry : std::filesystem::recursive_directory_iterator(laptop.Directory()))
    if (entry.is_regular_file())
      check("the file " + entry.path().filename().string(),
            std::string_view(trevok_test::ReadHostFile(entry.path()).value_or("")));
  for (const std::vector<uint8_t> &data : laptop.live().variables.AllData())
    check("a UEFI variable", std::span<const uint8_t>(data));
  for (const sim::ZentiCall &call : laptop.handler().Calls()) {
    for (const sim::BufferAccess &access : call.reads)
      check("a request of ZENTI " + std::to_string(call.function), std::span<const uint8_t>(access.bytes));
    // The answers of variable reads repeat the store, searched above.
    if (call.function == 0x00) continue;
    for (const sim::BufferAccess &access : call.writes)
      check("an answer of ZENTI " + std::to_string(call.function), std::span<const uint8_t>(access.bytes));
  }
  sim::Arena &memory = laptop.platform().Memory();
  trevok_test::ForEachChannelBuffer(
      memory, [&](const std::string &where, std::span<const uint8_t> bytes) { check(where, bytes); });
  // This list has content only because the test turned on KeepFreedContents before the path ran.
  for (const std::vector<uint8_t> &block : memory.FreedContents())
    check("a block the driver freed (" + std::to_string(block.size()) + " bytes)", std::span<const uint8_t>(block));
  return leaks;
}

TEST(Secrets, NothingHoldsThePasswordAfterAnyPathThatHandlesIt) {
  const size_t count = std::size(kPaths);
  // Each row runs in a child process. The first lambda returns the child's output, and the second
  // checks it in the parent.
  RunInChildren(
      count, count,
      [](size_t i) {
        std::string out;
        {
          Laptop laptop;
          laptop.platform().Memory().KeepFreedContents(true);
          // The key presses are queued before the path runs, so any key the run reads finds input.
          for (int k = 0; k < 4; ++k) laptop.frontEnd().Keys().PushChar(u' ');
          const std::string handled = kPaths[i].run(laptop);
          if (!handled.empty()) out += "not handled: " + handled + "\n";
          for (const std::string &leak : Leaks(laptop)) out += leak + "\n";
          for (const std::string &problem : laptop.Problems()) out += problem + "\n";
        }
        return out;
      },
      [](size_t i, const ChildResult &child) {
        SCOPED_TRACE(kPaths[i].name);
        EXPECT_TRUE(child.exited && child.code == 0) << "the run crashed";
        // An empty output means the path was handled, nothing held the password, and no problem
        // was reported.
        EXPECT_EQ(child.output, "");
      });
}

}  // namespace
}  // namespace reliability_test
