// trevok-sim's own command line. Its options all begin with "--" and come
// first; "--" or the first argument that does not begin with "--" starts the
// driver's command line (the driver's options begin with '-' or '/').
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "image_slots/slot_table.h"
#include "sim/uefi/volume.h"
#include "uefi/protocols/simple_text_in.h"

namespace simtool {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Display { Auto, Screen, Plain, None };

struct ToolOptions {
  std::optional<std::filesystem::path> board;  // none: the default board
  std::filesystem::path directory = ".";       // the volume the front end runs from
  std::vector<std::pair<image_slots::SlotId, std::filesystem::path>> slotFiles;
  std::vector<EFI_INPUT_KEY> keys;
  bool readStandardInput = true;  // for keys past the scripted ones
  std::optional<EFI_INPUT_KEY> defaultKey;  // once both are used up
  Display display = Display::Auto;
  bool summary = true;
  std::u16string frontEndName = u"TrevokFlash.efi";
  bool frontEndGiven = false;  // named by --front-end: its file must be on the volume
  sim::DeviceKind device = sim::DeviceKind::Usb;
  // Further volumes, after the front end's own, in this order.
  std::vector<std::pair<sim::DeviceKind, std::filesystem::path>> extraVolumes;
  std::vector<std::string> driverArguments;
  // Capsule mode: UefrUzuviMain with the slots given, no argument list; the
  // firmware offers its capsule update progress protocol unless told not to.
  bool capsule = false;
  bool progressProtocol = true;
  bool help = false;
};

// Throws UsageError for an unknown option, a missing value or a bad one.
ToolOptions ParseToolOptions(const std::vector<std::string> &arguments);
std::string ToolUsage();

// Whether the argument is one of trevok-sim's options ("--board", "--dir=D").
bool IsToolOption(const std::string &argument);

}  // namespace simtool
