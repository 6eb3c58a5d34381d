#include "image_slots/slots_tool.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

#include "image_slots/pe_image.h"

namespace image_slots {
namespace {

constexpr std::string_view kTool = "trevok-slots";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void printUsage(std::ostream& out) {
  out << "usage: " << kTool << " IN.efi OUT.efi [--SLOT FILE]... [--omit SLOT]... [--room SLOT=BYTES]...\n"
      << "\n"
      << "Writes OUT.efi: the driver IN.efi with its image slots as a last section.\n"
      << "Every slot is present and empty unless an option says otherwise; a slot\n"
      << "section already in IN.efi is replaced. IN and OUT may be the same file.\n"
      << "\n"
      << "  --SLOT FILE         put the bytes of FILE into the slot\n"
      << "  --omit SLOT         leave the slot out\n"
      << "  --room SLOT=BYTES   reserve BYTES of room for the slot's data (decimal\n"
      << "                      or 0x hex; at least the data's size)\n"
      << "  -h, --help          show this text\n"
      << "\n"
      << "SLOT is one of:";
  for (const SlotInfo& slot : kSlots) out << ' ' << slot.name;
  out << "\n";
}

// Only a regular file is opened: a FIFO or a device would block the read.
Bytes readFile(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) throw FileError("cannot open " + path);
  if (!S_ISREG(status.st_mode)) throw FileError("cannot open " + path + ": not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError("cannot open " + path);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw FileError("cannot read " + path);
  return bytes;
}

// Written next to the target and renamed, so a failed run leaves OUT as it was.
void writeFile(const std::string& path, const Bytes& bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      throw FileError("cannot write " + temporary);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    throw FileError("cannot write " + path + ": " + ec.message());
  }
}

SlotId slotNamed(std::string_view name) {
  if (auto id = slotByName(name)) return *id;
  throw UsageError("unknown slot '" + std::string(name) + "'");
}

std::uint32_t parseBytes(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    throw UsageError("'" + std::string(text) + "' is not a byte count");
  }
  return value;
}

struct Request {
  std::vector<std::string> paths;  // IN, OUT
  SlotArea area;
};

Request parseArguments(std::span<const std::string_view> args) {
  Request request;
  std::set<SlotId> filled;
  std::set<SlotId> omitted;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (!arg.starts_with("--") || arg == "--") {
      if (arg.starts_with("-") && arg.size() > 1) throw UsageError("unknown option '" + std::string(arg) + "'");
      request.paths.emplace_back(arg);
      continue;
    }
    std::string_view option = arg.substr(2);
    std::string_view value;
    bool hasValue = false;
    if (auto eq = option.find('='); eq != std::string_view::npos) {
      value = option.substr(eq + 1);
      option = option.substr(0, eq);
      hasValue = true;
    }
    const bool isKnown = option == "omit" || option == "room" || slotByName(option).has_value();
    if (!isKnown) throw UsageError("unknown option '--" + std::string(option) + "'");
    if (!hasValue) {
      if (i + 1 >= args.size()) throw UsageError("option '--" + std::string(option) + "' needs a value");
      value = args[++i];
    }
    if (option == "omit") {
      omitted.insert(slotNamed(value));
    } else if (option == "room") {
      const auto eq = value.find('=');
      if (eq == std::string_view::npos) throw UsageError("--room wants SLOT=BYTES, not '" + std::string(value) + "'");
      request.area.setRoom(slotNamed(value.substr(0, eq)), parseBytes(value.substr(eq + 1)));
    } else {
      const SlotId id = *slotByName(option);
      if (!filled.insert(id).second) throw UsageError("slot '" + std::string(option) + "' given twice");
      request.area.setData(id, readFile(std::string(value)));
    }
  }
  for (SlotId id : omitted) {
    if (filled.contains(id)) {
      throw UsageError("slot '" + std::string(slotInfo(id).name) + "' is both filled and omitted");
    }
    request.area.omit(id);
  }
  if (request.paths.size() != 2) throw UsageError("expected IN.efi and OUT.efi");
  return request;
}

}  // namespace

int runSlotsTool(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  for (std::string_view arg : args) {
    if (arg == "-h" || arg == "--help") {
      printUsage(out);
      return 0;
    }
  }
  try {
    Request request = parseArguments(args);
    const Bytes input = readFile(request.paths[0]);
    const Bytes area = request.area.build();
    Bytes output;
    try {
      output = withSlotSection(input, area);
    } catch (const PeError& e) {
      throw FileError(request.paths[0] + ": " + e.what());
    }
    writeFile(request.paths[1], output);
    return 0;
  } catch (const UsageError& e) {
    err << kTool << ": " << e.what() << "\n(" << kTool << " --help shows the usage)\n";
    return 2;
  } catch (const std::invalid_argument& e) {
    err << kTool << ": " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << kTool << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace image_slots
