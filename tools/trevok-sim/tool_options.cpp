/*
 * Parses trevok-sim's command line against one static table of rows. Each row gives an option's
 * name, its value's name, its help line, and a setter that fills ToolOptions. ParseToolOptions
 * walks the leading "--" arguments and looks each one up by the part before '='. It takes the
 * value from after '=' or from the next argument, and stops at "--" or at the first argument not
 * starting with "--". Everything after that becomes the driver's arguments. ToolUsage builds the
 * help from the same table, so each row is both accepted and listed.
 */
#include "tool_options.h"

#include <functional>
#include <string_view>

#include "image_slots/slots_tool.h"
#include "key_input.h"
#include "sim/uefi/utf.h"
#include "usage_lines.h"

namespace simtool {

namespace {

// When value is empty, the option is a flag: ParseToolOptions refuses "=..." for it and passes an
// empty string to apply.
struct OptionRow {
  std::string_view name;
  std::string_view value;  // empty: takes no value
  std::string_view help;
  std::function<void(ToolOptions &, const std::string &)> apply;
};

// Matches the whole name exactly and with case: "usb" is found, but "USB" or "us" throws. The
// error names the option that was passed in.
sim::DeviceKind DeviceKindOf(const std::string &option, const std::string &name) {
  static const std::pair<std::string_view, sim::DeviceKind> kKinds[] = {
      {"usb", sim::DeviceKind::Usb},     {"nvme", sim::DeviceKind::Nvme}, {"sata", sim::DeviceKind::Sata},
      {"atapi", sim::DeviceKind::Atapi}, {"emmc", sim::DeviceKind::Emmc}};
  for (const auto &[text, kind] : kKinds)
    if (name == text) return kind;
  throw UsageError(option + ": unknown kind \"" + name + "\"");
}

// "bios, ini, ec, ..." as --slot takes them.
std::string SlotNames() {
  std::string names;
  for (const image_slots::SlotInfo &slot : image_slots::kSlots)
    names += (names.empty() ? "" : ", ") + std::string(slot.name);
  return names;
}

// Appends rather than replaces, so files given for a slot stay in command-line order.
void AddSlot(ToolOptions &options, image_slots::SlotId id, const std::string &file) {
  options.slotFiles.emplace_back(id, file);
}

const std::vector<OptionRow> &OptionTable() {
  using O = ToolOptions;
  using image_slots::SlotId;
  // Built once, on the first call. FindOption returns pointers into this static vector, and those
  // pointers stay valid for the whole run.
  static const std::vector<OptionRow> rows = {
      {"--board", "FILE", "board profile (JSON); default: the built-in board",
       [](O &o, const std::string &v) { o.board = v; }},
      {"--dir", "DIR", "the volume's directory (platform.ini, images); default: the current one",
       [](O &o, const std::string &v) { o.directory = v; }},
      {"--capsule", "", "run in capsule mode (UefrUzuviMain) with the slots given; no driver arguments",
       [](O &o, const std::string &) { o.capsule = true; }},
      {"--no-progress", "", "capsule mode: the firmware offers no capsule update progress protocol",
       [](O &o, const std::string &) { o.progressProtocol = false; }},
      {"--bios", "FILE", "put FILE into the driver's BIOS slot",
       [](O &o, const std::string &v) { AddSlot(o, SlotId::Bios, v); }},
      {"--ini", "FILE", "put FILE into the driver's INI slot",
       [](O &o, const std::string &v) { AddSlot(o, SlotId::Ini, v); }},
      {"--slot", "NAME=FILE", "put FILE into any slot (bios, ini, ec, me, ...)",
       [](O &o, const std::string &v) {
         // Splits at the first '=', so the file name may itself hold '='. For example, "ec=a=b"
         // gives slot "ec" and file "a=b".
         const size_t equals = v.find('=');
         std::optional<SlotId> id = image_slots::slotByName(v.substr(0, equals));
         // Without '=', substr(0, npos) is the whole value, and it may still name a slot ("bios").
         // The npos test refuses it anyway.
         if (equals == std::string::npos || !id)
           throw UsageError("--slot wants NAME=FILE with a known slot name: " + SlotNames());
         AddSlot(o, *id, v.substr(equals + 1));
       }},
      {"--keys", "LIST", "the keys for the prompts first, e.g. y or n,enter",
       [](O &o, const std::string &v) {
         try {
           std::vector<EFI_INPUT_KEY> keys = ParseKeyList(v);
           // Appended, so "--keys y --keys n,enter" gives the three keys y, n, enter in that
           // order.
           o.keys.insert(o.keys.end(), keys.begin(), keys.end());
         } catch (const std::invalid_argument &error) {
           throw UsageError(std::string("--keys: ") + error.what());
         }
       }},
      {"--default-key", "KEY", "the key for every prompt once the list and standard input are used up",
       [](O &o, const std::string &v) {
         try {
           const std::vector<EFI_INPUT_KEY> keys = ParseKeyList(v);
           // A list such as "y,n" parses, but it is refused here, so the default is always exactly
           // one key.
           if (keys.size() != 1) throw std::invalid_argument("one key, not a list");
           o.defaultKey = keys[0];
         } catch (const std::invalid_argument &error) {
           throw UsageError(std::string("--default-key: ") + error.what());
         }
       }},
      {"--no-input", "", "never read keys from standard input",
       [](O &o, const std::string &) { o.readStandardInput = false; }},
      {"--screen", "", "paint the 80x25 screen with ANSI sequences (default on a terminal of 80x24 or more)",
       [](O &o, const std::string &) { o.display = Display::Screen; }},
      {"--plain", "", "the console's text line by line, each as it stands when it ends (default elsewhere)",
       [](O &o, const std::string &) { o.display = Display::Plain; }},
      {"--quiet", "", "do not show the console", [](O &o, const std::string &) { o.display = Display::None; }},
      {"--no-summary", "", "leave out the summary", [](O &o, const std::string &) { o.summary = false; }},
      {"--front-end", "NAME", "the front end's file on the volume (argument 0); default: TrevokFlash.efi",
       [](O &o, const std::string &v) {
         o.frontEndName = sim::Utf16(v);
         // Marks the name as given even when it equals the default. RunTrevokSim checks the front
         // end's file on the volume only when this flag is set.
         o.frontEndGiven = true;
       }},
      {"--device", "KIND", "the volume's device: usb (default), nvme, sata, atapi, emmc",
       [](O &o, const std::string &v) { o.device = DeviceKindOf("--device", v); }},
      {"--volume", "KIND=DIR", "another volume (a system partition with an EFI folder)",
       [](O &o, const std::string &v) {
         const size_t equals = v.find('=');
         if (equals == std::string::npos) throw UsageError("--volume wants KIND=DIR");
         // Splits at the first '=', so the directory may hold '='. The kind before it goes through
         // the same check as --device.
         o.extraVolumes.emplace_back(DeviceKindOf("--volume", v.substr(0, equals)), v.substr(equals + 1));
       }},
      {"--help", "", "this text", [](O &o, const std::string &) { o.help = true; }},
  };
  return rows;
}

const OptionRow *FindOption(const std::string &name) {
  for (const OptionRow &row : OptionTable())
    if (row.name == name) return &row;
  return nullptr;
}

}  // namespace

// Looks up only the part before '=', so "--dir=x" counts as a tool option, while "--dirx" and "-q"
// do not.
bool IsToolOption(const std::string &argument) { return FindOption(argument.substr(0, argument.find('='))) != nullptr; }

ToolOptions ParseToolOptions(const std::vector<std::string> &arguments) {
  ToolOptions options;
  size_t i = 0;
  for (; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    // "--" is consumed and ends the options, so driver arguments that begin with "--" can follow
    // it.
    if (argument == "--") {
      ++i;
      break;
    }
    // The first argument that is not an option ends the options. For example, "img.bin --quiet"
    // passes both words to the driver.
    if (!argument.starts_with("--")) break;
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionRow *row = FindOption(name);
    if (row == nullptr) throw UsageError("unknown option " + name + " (see --help)");
    std::string value;
    // A value comes from "--dir=x" or from the next argument. In "--dir --quiet", "--quiet" is
    // taken as the directory; a value option given last with no value throws.
    if (!row->value.empty()) {
      if (equals != std::string::npos)
        value = argument.substr(equals + 1);
      else if (i + 1 < arguments.size())
        value = arguments[++i];
      else
        throw UsageError(name + " needs " + std::string(row->value));
    } else if (equals != std::string::npos) {
      // Even "--capsule=" with nothing after the '=' is refused.
      throw UsageError(name + " takes no value");
    }
    row->apply(options, value);
  }
  // i is now the first driver argument: the word after "--", the first non-option word, or the end
  // of the list.
  options.driverArguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  // Checked after the whole loop, so the order of --capsule and the words does not matter.
  if (options.capsule && !options.driverArguments.empty())
    throw UsageError("--capsule takes no driver arguments: a capsule run reads none");
  return options;
}

std::string ToolUsage() {
  std::string text =
      "usage: trevok-sim [OPTION ...] [--] [DRIVER ARGUMENT ...]\n"
      "\n"
      "Runs the flash driver in shell mode as its front end does, against a simulated\n"
      "laptop: loads the driver, hands over the image handle, current directory and\n"
      "arguments, calls ShellFlashMain and EndProgram, shows the console, and ends\n"
      "with a summary of the ZENTI calls, the flash writes and the completion.\n"
      "With --capsule it runs UefrUzuviMain instead, as the firmware does after a\n"
      "reboot: no arguments, everything from the driver's slots (--bios, --ini,\n"
      "--slot); the summary adds the progress the firmware saw and the override\n"
      "variables before and after the run.\n"
      "\n"
      "Options:\n";
  std::vector<UsageRow> rows;
  for (const OptionRow &row : OptionTable())
    rows.push_back({"  " + std::string(row.name) + (row.value.empty() ? "" : " " + std::string(row.value)), row.help});
  text += UsageLines(rows, 24);
  // The limit is shown in whole MiB, and the shift drops any remainder below one MiB.
  text +=
      "\n"
      "A slot file (--bios, --ini, --slot) holds at most " + std::to_string(image_slots::kMaxSlotBytes >> 20) +
      " MiB.\n"
      "\n"
      "Exit status: 0 when the run (ShellFlashMain, or UefrUzuviMain with --capsule)\n"
      "returned TRUE, 1 when FALSE, 2 for a bad command line, profile or file, 3 when\n"
      "a prompt had no key left or the simulated platform reported misuse.\n";
  return text;
}

}  // namespace simtool
