/*
 * Reads a board profile, a JSON text, into a BoardProfile whose board is the sim::Board the
 * simulator runs. Each record read here has a RecordFields table whose rows pair a JSON key with a
 * member, or with a function for keys that need more than a plain read (callerSignature, the flash
 * contents, the switches, the variables); EnumNames specializations give the texts that name
 * enumerators. ParseBoardProfile hands the parsed JSON and a ReadContext, holding the profile's
 * folder and the named-file check, to ReadValue, then makes the checks that need the whole profile
 * read: flash geometry, the default ROM map for a new size, and the contents' size.
 * LoadBoardProfile reads the file under a byte limit and puts its path in front of any error.
 */
#include "board_profile.h"

#include "flash_limits.h"
#include "input_files/input_files.h"
#include "profile_json.h"
#include "uefi/base.h"

namespace simtool {

namespace {

// A UEFI variable as a profile gives it; "guid" defaults to the UEFI global
// variable GUID, and "text" stands for the bytes of an ASCII text.
struct VariableEntry {
  // Empty picks sim::kEfiGlobalVariableGuid in ApplyVariables; any other text must pass ParseGuid,
  // or the profile is refused.
  std::string guid;
  // The variable's name, passed as it is to Set or SetText.
  std::u16string name;
  // The value stored when text is absent; ignored otherwise.
  std::vector<uint8_t> bytes;
  // Optional so that absence and an empty text differ: any present text, an empty one too, goes
  // through SetText instead of bytes.
  std::optional<std::string> text;
};

// Turns the text form of a GUID into an EFI_GUID, or nullopt when the shape or a digit group is
// wrong. The first three groups become Data1, Data2 and Data3 as numbers; the last two groups
// together give Data4's eight bytes in the order written. For example
// "12345678-9abc-def0-1122-334455667788" gives Data1 0x12345678, Data2 0x9abc, Data3 0xdef0 and
// Data4 11 22 33 44 55 66 77 88.
std::optional<EFI_GUID> ParseGuid(std::string_view text) {
  // 8-4-4-4-12 hex digits.
  static constexpr size_t kDashes[] = {8, 13, 18, 23};
  // Exactly 36 characters, so the dash positions below exist and the digits they leave can be cut
  // into groups without a range check.
  if (text.size() != 36) return std::nullopt;
  std::string digits;
  // Each position must be a dash exactly when it is one of the four dash positions: a missing dash
  // or a dash elsewhere refuses the text, so digits ends with exactly 32 characters.
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == kDashes[0] || i == kDashes[1] || i == kDashes[2] || i == kDashes[3];
    if (dash != (text[i] == '-')) return std::nullopt;
    if (!dash) digits += text[i];
  }
  // A group of digits is read by ParseUnsigned with a 0x prefix; whatever it refuses comes back
  // empty and refuses the whole GUID.
  auto hex = [&](size_t at, size_t count) { return ParseUnsigned("0x" + digits.substr(at, count)); };
  EFI_GUID guid{};
  auto d1 = hex(0, 8), d2 = hex(8, 4), d3 = hex(12, 4);
  if (!d1 || !d2 || !d3) return std::nullopt;
  // The groups have at most 8, 4 and 4 hex digits, so each value fits its field and these casts
  // cut nothing.
  guid.Data1 = static_cast<UINT32>(*d1);
  guid.Data2 = static_cast<UINT16>(*d2);
  guid.Data3 = static_cast<UINT16>(*d3);
  // Digits 16 to 31, two per byte: Data4[0] comes from digits 16 and 17, Data4[7] from 30 and 31.
  for (size_t i = 0; i < 8; ++i) {
    auto byte = hex(16 + 2 * i, 2);
    if (!byte) return std::nullopt;
    guid.Data4[i] = static_cast<UINT8>(*byte);
  }
  return guid;
}

// Replaces the board's variable store with the profile's list, entry by entry in list order, each
// under its GUID and name.
void ApplyVariables(sim::Board &board, const std::vector<VariableEntry> &entries, ReadContext &context) {
  // Cleared first, so a variable that was in the store before, the default SetupMode among them,
  // is kept only if the list names it again; an empty list leaves no variables at all.
  board.variables.Clear();
  for (const VariableEntry &entry : entries) {
    EFI_GUID guid = sim::kEfiGlobalVariableGuid;
    // An entry without a GUID keeps the global variable GUID set just above.
    if (!entry.guid.empty()) {
      std::optional<EFI_GUID> parsed = ParseGuid(entry.guid);
      if (!parsed) context.Fail("variable GUID \"" + entry.guid + "\" is not 8-4-4-4-12 hex digits");
      guid = *parsed;
    }
    if (entry.text)
      board.variables.SetText(guid, entry.name, *entry.text);
    else
      board.variables.Set(guid, entry.name, entry.bytes);
  }
}

// Four ASCII characters (first in BL), or a number.
FieldRow<sim::SmiChannel> CallerSignatureRow() {
  // A string of exactly four characters is packed by sim::CallerSignature, its first character
  // passed first; any other value, a string of another length included, goes to ReadValue for the
  // member's own type, which decides whether it is taken.
  return {"callerSignature", [](sim::SmiChannel &smi, const Json &json, ReadContext &context) {
            if (json.is_string() && json.get<std::string>().size() == 4) {
              const std::string text = json.get<std::string>();
              smi.callerSignature = sim::CallerSignature(text[0], text[1], text[2], text[3]);
              return;
            }
            ReadValue(smi.callerSignature, json, context);
          }};
}

// The flash's bytes from Base(): a file, relative to the profile, of at most
// the ROM size (the rest reads erased; the size is checked once the whole
// profile is read).
FieldRow<sim::FlashRom> ContentsRow() {
  // Resolves the name through context.NamedFile and reads the whole file into flash.contents,
  // capped at kMaxFlashSize. A read error (a missing file, a directory, a FIFO, a file over the
  // cap) is reported through context.Fail with ReadInputFile's own "PATH: reason" text.
  return {"contents", [](sim::FlashRom &flash, const Json &json, ReadContext &context) {
            std::string name;
            ReadValue(name, json, context);
            // Refused in the profile's own words before NamedFile makes a path of it.
            if (name.empty()) context.Fail("empty file name");
            try {
              // The cap only bounds the read; a file larger than flash.size but within the cap is
              // refused later, in ParseBoardProfile.
              flash.contents = input_files::ReadInputFile(context.NamedFile(name), kMaxFlashSize);
            } catch (const input_files::InputFileError &error) {
              context.Fail(error.what());
            }
          }};
}

}  // namespace

// ---- one table per record: a new member of the board is one new row ----

template <>
struct RecordFields<sim::SmiChannel> {
  // A function-local static: built on the first call, once even when threads race, as C++
  // guarantees, and kept until exit, so the reference returned stays valid; every table below is
  // made the same way.
  static const FieldTable<sim::SmiChannel> &Table() {
    using R = sim::SmiChannel;
    // Rows pair a key with a member; callerSignature's row carries its own reading function
    // instead.
    static const FieldTable<R> table = {
        Field("commandPort", &R::commandPort),
        Field("commandValue", &R::commandValue),
        CallerSignatureRow(),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::ZentiSignature> {
  static const FieldTable<sim::ZentiSignature> &Table() {
    using R = sim::ZentiSignature;
    static const FieldTable<R> table = {
        Field("present", &R::present),
        Field("offset", &R::offset),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::AcpiTables> {
  static const FieldTable<sim::AcpiTables> &Table() {
    using R = sim::AcpiTables;
    // A key's text and its member's name are written apart: renaming a member leaves profiles as
    // they are, while renaming a key makes existing profiles stop matching it.
    static const FieldTable<R> table = {
        Field("acpi10Entry", &R::acpi10Entry),
        Field("acpi20Entry", &R::acpi20Entry),
        Field("legacyRsdpHasEmptyRsdt", &R::legacyRsdpHasEmptyRsdt),
        Field("facpPresent", &R::facpPresent),
        Field("smiCommandField", &R::smiCommandField),
        Field("dsdtSignature", &R::dsdtSignature),
        Field("dsdtOemId", &R::dsdtOemId),
        Field("otherTables", &R::otherTables),
        Field("zeroRsdtEntry", &R::zeroRsdtEntry),
        Field("rsdtLength", &R::rsdtLength),
        Field("zentLength", &R::zentLength),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::PciHostBridge> {
  static const FieldTable<sim::PciHostBridge> &Table() {
    using R = sim::PciHostBridge;
    static const FieldTable<R> table = {
        Field("subsystemVendorId", &R::subsystemVendorId),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::FlashPermission> {
  static const FieldTable<sim::FlashPermission> &Table() {
    using R = sim::FlashPermission;
    static const FieldTable<R> table = {
        Field("permission", &R::permission),
        Field("interfaceVersion", &R::interfaceVersion),
        Field("help1", &R::help1),
        Field("help2", &R::help2),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::PowerState> {
  static const FieldTable<sim::PowerState> &Table() {
    using R = sim::PowerState;
    static const FieldTable<R> table = {
        Field("acPresent", &R::acPresent),
        Field("batteryPresent", &R::batteryPresent),
        Field("batteryBound", &R::batteryBound),
        Field("batteryPercent", &R::batteryPercent),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::BiosCheck> {
  static const FieldTable<sim::BiosCheck> &Table() {
    using R = sim::BiosCheck;
    static const FieldTable<R> table = {
        Field("present", &R::present),
        Field("structureSize", &R::structureSize),
        Field("checkBvdt", &R::checkBvdt),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::CommandFilter> {
  static const FieldTable<sim::CommandFilter> &Table() {
    using R = sim::CommandFilter;
    static const FieldTable<R> table = {
        Field("present", &R::present),
        Field("offset", &R::offset),
        Field("mask", &R::mask),
        Field("declaredSize", &R::declaredSize),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::BiosSwitches> {
  // Read only through Identity's switches row; the board table has no key of its own for this
  // record.
  static const FieldTable<sim::BiosSwitches> &Table() {
    using R = sim::BiosSwitches;
    static const FieldTable<R> table = {
        Field("checkModelName", &R::checkModelName),
        Field("checkModelVersion", &R::checkModelVersion),
        Field("displayModelName", &R::displayModelName),
        Field("displayModelVersion", &R::displayModelVersion),
        Field("allowSameVersionUpdate", &R::allowSameVersionUpdate),
        Field("compareBeforeWrite", &R::compareBeforeWrite),
        Field("verifyFileChecksum", &R::verifyFileChecksum),
        Field("allowAlpCommand", &R::allowAlpCommand),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::Identity> {
  static const FieldTable<sim::Identity> &Table() {
    using R = sim::Identity;
    static const FieldTable<R> table = {
        Field("vendorId", &R::vendorId),
        Field("modelName", &R::modelName),
        Field("biosVersion", &R::biosVersion),
        Field("biosSwitch", &R::biosSwitch),
        Field("extendSwitch", &R::extendSwitch),
        // The eight flags by name, from their defaults; encodes biosSwitch.
        Applied<sim::BiosSwitches, R>("switches", [](R &identity, const sim::BiosSwitches &switches) {
          identity.SetSwitches(switches);
        }),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::AntiTheft> {
  static const FieldTable<sim::AntiTheft> &Table() {
    using R = sim::AntiTheft;
    static const FieldTable<R> table = {
        Field("present", &R::present),
        Field("enrolled", &R::enrolled),
        Field("stolen", &R::stolen),
        Field("timerEnough", &R::timerEnough),
        Field("flashAllowed", &R::flashAllowed),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::RomRegion> {
  static const FieldTable<sim::RomRegion> &Table() {
    using R = sim::RomRegion;
    static const FieldTable<R> table = {
        Field("type", &R::type),
        Field("start", &R::start),
        Field("size", &R::size),
        Field("attributes", &R::attributes),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::FlashPartIdentity> {
  static const FieldTable<sim::FlashPartIdentity> &Table() {
    using R = sim::FlashPartIdentity;
    static const FieldTable<R> table = {
        Field("vendor", &R::vendor),
        Field("partName", &R::partName),
        Field("deviceId", &R::deviceId),
        Field("sizeIndex", &R::sizeIndex),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::FlashBlockGroup> {
  static const FieldTable<sim::FlashBlockGroup> &Table() {
    using R = sim::FlashBlockGroup;
    static const FieldTable<R> table = {
        Field("blockSize", &R::blockSize),
        Field("count", &R::count),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::PrivateRegion> {
  static const FieldTable<sim::PrivateRegion> &Table() {
    using R = sim::PrivateRegion;
    static const FieldTable<R> table = {
        Field("start", &R::start),
        Field("size", &R::size),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::ProtectRegion> {
  static const FieldTable<sim::ProtectRegion> &Table() {
    using R = sim::ProtectRegion;
    static const FieldTable<R> table = {
        Field("type", &R::type),
        Field("start", &R::start),
        Field("size", &R::size),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::DescriptorRegion> {
  static const FieldTable<sim::DescriptorRegion> &Table() {
    using R = sim::DescriptorRegion;
    static const FieldTable<R> table = {
        Field("type", &R::type),
        Field("offset", &R::offset),
        Field("size", &R::size),
        Field("access", &R::access),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::FlashRange> {
  static const FieldTable<sim::FlashRange> &Table() {
    using R = sim::FlashRange;
    static const FieldTable<R> table = {
        Field("start", &R::start),
        Field("size", &R::size),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::LockedMeRange> {
  static const FieldTable<sim::LockedMeRange> &Table() {
    using R = sim::LockedMeRange;
    static const FieldTable<R> table = {
        Field("range", &R::range),
        Field("unlocksOnRetry", &R::unlocksOnRetry),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::LostWrites> {
  static const FieldTable<sim::LostWrites> &Table() {
    using R = sim::LostWrites;
    static const FieldTable<R> table = {
        Field("range", &R::range),
        Field("count", &R::count),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::FlashFaults> {
  static const FieldTable<sim::FlashFaults> &Table() {
    using R = sim::FlashFaults;
    static const FieldTable<R> table = {
        Field("lockedMe", &R::lockedMe),
        Field("declinedWrites", &R::declinedWrites),
        Field("lostWrites", &R::lostWrites),
        Field("readStatuses", &R::readStatuses),
        Field("writeStatuses", &R::writeStatuses),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::FlashCostModel> {
  static const FieldTable<sim::FlashCostModel> &Table() {
    using R = sim::FlashCostModel;
    static const FieldTable<R> table = {
        Field("perSmiNs", &R::perSmiNs),
        Field("perByteReadNs", &R::perByteReadNs),
        Field("perEraseBlockNs", &R::perEraseBlockNs),
        Field("perByteProgrammedNs", &R::perByteProgrammedNs),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::FlashRom> {
  // size is read through a plain row here, but the checks that depend on it (geometry, the default
  // map, the contents' size) are made only by ParseBoardProfile, after every key is read.
  static const FieldTable<sim::FlashRom> &Table() {
    using R = sim::FlashRom;
    static const FieldTable<R> table = {
        Field("size", &R::size),
        Field("wholeRomMap", &R::wholeRomMap),
        Field("part", &R::part),
        Field("blockGroups", &R::blockGroups),
        Field("privateRegions", &R::privateRegions),
        Field("protectRegions", &R::protectRegions),
        Field("descriptorMap", &R::descriptorMap),
        Field("imageDescriptorMap", &R::imageDescriptorMap),
        ContentsRow(),
        Field("faults", &R::faults),
        Field("cost", &R::cost),
    };
    return table;
  }
};

// The EC flash as it starts; its writes are run state.
template <>
struct RecordFields<sim::EcFlash> {
  static const FieldTable<sim::EcFlash> &Table() {
    using R = sim::EcFlash;
    static const FieldTable<R> table = {
        Field("present", &R::present),
        Field("parts", &R::parts),
        Field("listParts", &R::listParts),
        Field("listSignature", &R::listSignature),
    };
    return table;
  }
};

// What 45h answers; the checks received are run state.
template <>
struct RecordFields<sim::ConditionalData> {
  static const FieldTable<sim::ConditionalData> &Table() {
    using R = sim::ConditionalData;
    static const FieldTable<R> table = {
        Field("supported", &R::supported),
        Field("knownTypes", &R::knownTypes),
        Field("pass", &R::pass),
        Field("extraValue", &R::extraValue),
        Field("ecVersion", &R::ecVersion),
        Field("lowestBiosVersion", &R::lowestBiosVersion),
    };
    return table;
  }
};

template <>
struct EnumNames<sim::ReservedMemory::Source> {
  // The one text a profile writes for each Source; an enumerator without a pair here cannot be
  // named in a profile.
  static const std::vector<std::pair<std::string_view, sim::ReservedMemory::Source>> &Names() {
    using S = sim::ReservedMemory::Source;
    static const std::vector<std::pair<std::string_view, S>> names = {
        {"83h", S::Zenti83h}, {"ZENT", S::ZentTable}, {"none", S::None}};
    return names;
  }
};

template <>
struct RecordFields<sim::ReservedMemory> {
  static const FieldTable<sim::ReservedMemory> &Table() {
    using R = sim::ReservedMemory;
    static const FieldTable<R> table = {
        Field("source", &R::source),
        Field("commandSize", &R::commandSize),
        Field("imageSize", &R::imageSize),
        Field("commandAddress", &R::commandAddress),
        Field("imageAddress", &R::imageAddress),
    };
    return table;
  }
};

template <>
struct RecordFields<VariableEntry> {
  // The keys of one entry in the variables list; ApplyVariables gives an empty guid and an absent
  // text their meaning.
  static const FieldTable<VariableEntry> &Table() {
    using R = VariableEntry;
    static const FieldTable<R> table = {
        Field("guid", &R::guid),
        Field("name", &R::name),
        Field("bytes", &R::bytes),
        Field("text", &R::text),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::VariableOptions> {
  static const FieldTable<sim::VariableOptions> &Table() {
    using R = sim::VariableOptions;
    static const FieldTable<R> table = {
        Field("oversizeReadSucceeds", &R::oversizeReadSucceeds),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::HookPoints> {
  static const FieldTable<sim::HookPoints> &Table() {
    using R = sim::HookPoints;
    static const FieldTable<R> table = {
        Field("results", &R::results),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::FactoryCopy> {
  static const FieldTable<sim::FactoryCopy> &Table() {
    using R = sim::FactoryCopy;
    static const FieldTable<R> table = {
        Field("typeRecognised", &R::typeRecognised),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::ImageCheck> {
  static const FieldTable<sim::ImageCheck> &Table() {
    using R = sim::ImageCheck;
    static const FieldTable<R> table = {
        Field("piecesWanted", &R::piecesWanted),
        Field("verdict", &R::verdict),
    };
    return table;
  }
};

// What 43h answers; the checks made are run state.
template <>
struct RecordFields<sim::SystemPassword> {
  static const FieldTable<sim::SystemPassword> &Table() {
    using R = sim::SystemPassword;
    static const FieldTable<R> table = {
        Field("supported", &R::supported),
        Field("statusAnswer", &R::statusAnswer),
        Field("password", &R::password),
        Field("checkAnswer", &R::checkAnswer),
    };
    return table;
  }
};

// What 19h answers; the words received are run state.
template <>
struct RecordFields<sim::ParameterWords> {
  static const FieldTable<sim::ParameterWords> &Table() {
    using R = sim::ParameterWords;
    static const FieldTable<R> table = {
        Field("answer", &R::answer),
    };
    return table;
  }
};

// What 44h answers; the requests received are run state.
template <>
struct RecordFields<sim::CommonFlash> {
  static const FieldTable<sim::CommonFlash> &Table() {
    using R = sim::CommonFlash;
    static const FieldTable<R> table = {
        Field("permit", &R::permit),
        Field("messageNumber", &R::messageNumber),
        Field("action", &R::action),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::ExtraData> {
  static const FieldTable<sim::ExtraData> &Table() {
    using R = sim::ExtraData;
    static const FieldTable<R> table = {
        Field("pfatSupported", &R::pfatSupported),
    };
    return table;
  }
};

template <>
struct EnumNames<sim::FirmwareVerdict::Mode> {
  static const std::vector<std::pair<std::string_view, sim::FirmwareVerdict::Mode>> &Names() {
    using M = sim::FirmwareVerdict::Mode;
    // One text per Mode enumerator, in the camel case of the profile's keys.
    static const std::vector<std::pair<std::string_view, M>> names = {
        {"allow", M::Allow}, {"verdict", M::Verdict}, {"notSupported", M::NotSupported}};
    return names;
  }
};

template <>
struct RecordFields<sim::VerdictPieceAsk> {
  static const FieldTable<sim::VerdictPieceAsk> &Table() {
    using R = sim::VerdictPieceAsk;
    static const FieldTable<R> table = {
        Field("address", &R::address),
        Field("size", &R::size),
    };
    return table;
  }
};

// What 4Dh answers; the pieces received are run state.
template <>
struct RecordFields<sim::FirmwareVerdict> {
  static const FieldTable<sim::FirmwareVerdict> &Table() {
    using R = sim::FirmwareVerdict;
    static const FieldTable<R> table = {
        Field("mode", &R::mode),
        Field("asks", &R::asks),
        Field("verdictBits", &R::verdictBits),
    };
    return table;
  }
};

// What the PFAT blocks draw; the blocks received are run state.
template <>
struct RecordFields<sim::PfatFirmware> {
  static const FieldTable<sim::PfatFirmware> &Table() {
    using R = sim::PfatFirmware;
    static const FieldTable<R> table = {
        Field("signingKey", &R::signingKey),
        Field("largestBlock", &R::largestBlock),
        Field("refuseBlock", &R::refuseBlock),
        Field("refuseCode", &R::refuseCode),
    };
    return table;
  }
};

// What 4Ch answers; the calls received are run state.
template <>
struct RecordFields<sim::OemSecureFlash> {
  static const FieldTable<sim::OemSecureFlash> &Table() {
    using R = sim::OemSecureFlash;
    static const FieldTable<R> table = {
        Field("supported", &R::supported),
        Field("signatureValid", &R::signatureValid),
        Field("allowFdRoute", &R::allowFdRoute),
        Field("flashDone", &R::flashDone),
        Field("afterFlashAction", &R::afterFlashAction),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::SimDevice> {
  static const FieldTable<sim::SimDevice> &Table() {
    using R = sim::SimDevice;
    static const FieldTable<R> table = {
        Field("type", &R::type),
        Field("description", &R::description),
        Field("descriptionUnterminated", &R::descriptionUnterminated),
        Field("romPartSize", &R::romPartSize),
        Field("blockSize", &R::blockSize),
        Field("blockCount", &R::blockCount),
        Field("resetRequired", &R::resetRequired),
        Field("convertRequired", &R::convertRequired),
        Field("skip", &R::skip),
        Field("convertKey", &R::convertKey),
        Field("readBackDiffers", &R::readBackDiffers),
        Field("readSizeAnswer", &R::readSizeAnswer),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::DeviceFirmwareBoard> {
  static const FieldTable<sim::DeviceFirmwareBoard> &Table() {
    using R = sim::DeviceFirmwareBoard;
    static const FieldTable<R> table = {
        Field("devices", &R::devices),
    };
    return table;
  }
};

template <>
struct RecordFields<sim::MeProgressStep> {
  static const FieldTable<sim::MeProgressStep> &Table() {
    using R = sim::MeProgressStep;
    static const FieldTable<R> table = {
        Field("percent", &R::percent),
        Field("biosStatus", &R::biosStatus),
    };
    return table;
  }
};

// What 32h answers; the images received are run state.
template <>
struct RecordFields<sim::MeFirmware> {
  static const FieldTable<sim::MeFirmware> &Table() {
    using R = sim::MeFirmware;
    static const FieldTable<R> table = {
        Field("progress", &R::progress),
        Field("imageBiosStatus", &R::imageBiosStatus),
    };
    return table;
  }
};

// How 48h answers; the calls and capsules received are run state.
template <>
struct RecordFields<sim::SecureFlash> {
  static const FieldTable<sim::SecureFlash> &Table() {
    using R = sim::SecureFlash;
    static const FieldTable<R> table = {
        Field("supported", &R::supported),
        Field("espMethod", &R::espMethod),
        Field("afterFlashAction", &R::afterFlashAction),
        Field("refusal", &R::refusal),
    };
    return table;
  }
};

template <>
struct RecordFields<BoardProfile> {
  // description is the profile's own; every other row takes two member pointers, reaching through
  // profile.board to one sim::Board member, and the variables row reads its list and rebuilds the
  // store through ApplyVariables.
  static const FieldTable<BoardProfile> &Table() {
    using P = BoardProfile;
    using B = sim::Board;
    static const FieldTable<P> table = {
        Field("description", &P::description),
        Field("smi", &P::board, &B::smi),
        Field("zentiSignature", &P::board, &B::zentiSignature),
        Field("acpi", &P::board, &B::acpi),
        Field("pci", &P::board, &B::pci),
        Field("permission", &P::board, &B::permission),
        Field("power", &P::board, &B::power),
        Field("biosCheck", &P::board, &B::biosCheck),
        Field("commandFilter", &P::board, &B::commandFilter),
        Field("identity", &P::board, &B::identity),
        Field("antiTheft", &P::board, &B::antiTheft),
        Field("flash", &P::board, &B::flash),
        Field("ec", &P::board, &B::ec),
        Field("conditionalData", &P::board, &B::conditionalData),
        Field("reservedMemory", &P::board, &B::reservedMemory),
        // The whole store: the default "SetupMode" goes unless listed.
        {"variables",
         [](P &profile, const Json &json, ReadContext &context) {
           // Read into a local list first, so the store is changed only after the whole list has
           // been read.
           std::vector<VariableEntry> entries;
           ReadValue(entries, json, context);
           ApplyVariables(profile.board, entries, context);
         }},
        Field("variableOptions", &P::board, &B::variableOptions),
        Field("hookPoints", &P::board, &B::hookPoints),
        Field("factoryCopy", &P::board, &B::factoryCopy),
        Field("imageCheck", &P::board, &B::imageCheck),
        Field("parameterWords", &P::board, &B::parameterWords),
        Field("systemPassword", &P::board, &B::systemPassword),
        Field("commonFlash", &P::board, &B::commonFlash),
        Field("extraData", &P::board, &B::extraData),
        Field("deviceFirmware", &P::board, &B::deviceFirmware),
        Field("me", &P::board, &B::me),
        Field("secureFlash", &P::board, &B::secureFlash),
        Field("firmwareVerdict", &P::board, &B::firmwareVerdict),
        Field("pfat", &P::board, &B::pfat),
        Field("oemSecureFlash", &P::board, &B::oemSecureFlash),
    };
    return table;
  }
};

// Builds a BoardProfile from a profile's text; baseDirectory is where named files such as
// flash.contents are looked for. A ProfileError from here carries no profile path;
// LoadBoardProfile adds it.
BoardProfile ParseBoardProfile(std::string_view text, const std::filesystem::path &baseDirectory,
                               const NamedFileCheck &checkNamedFile) {
  const Json json = ParseProfileJson(text);
  ReadContext context(baseDirectory, checkNamedFile);
  BoardProfile profile;
  // Starts from a default-constructed BoardProfile, which the JSON's keys then fill.
  ReadValue(profile, json, context);
  // A new size without a map of its own gets the default layout of that size.
  // Checked before the map is made and before anything of that size is
  // allocated.
  if (const std::optional<std::string> fault = FlashGeometryFault(profile.board.flash)) throw ProfileError(*fault);
  // contains is asked before operator[], so the const lookup only ever meets a key that is there.
  const Json *flash = json.contains("flash") ? &json["flash"] : nullptr;
  // Only a size given in the profile with no wholeRomMap of its own takes the default map; a
  // profile without a size keeps the board's map as it was.
  if (flash != nullptr && flash->contains("size") && !flash->contains("wholeRomMap"))
    profile.board.flash.wholeRomMap = sim::DefaultWholeRomMap(profile.board.flash.size);
  // Equal sizes pass: with flash.size 0x800000, a file of 0x800000 bytes fills the ROM exactly,
  // 0x800001 bytes is refused, and a shorter one leaves the rest erased.
  if (profile.board.flash.contents.size() > profile.board.flash.size)
    throw ProfileError("flash.contents: the file is larger than flash.size");
  return profile;
}

// Reads the profile file itself, at most kMaxProfileBytes, with the same checks as any input: an
// empty name, a directory or a FIFO is refused before anything is parsed. Named files are looked
// for beside the profile, in path.parent_path().
BoardProfile LoadBoardProfile(const std::filesystem::path &path, const NamedFileCheck &checkNamedFile) {
  std::vector<uint8_t> bytes;
  try {
    bytes = input_files::ReadInputFile(path, kMaxProfileBytes);
  } catch (const input_files::InputFileError &error) {
    // The message already starts with the path, so it is passed on unchanged.
    throw ProfileError(error.what());
  }
  try {
    // The view borrows bytes without a copy; bytes outlives the call.
    return ParseBoardProfile(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
                             path.parent_path(), checkNamedFile);
  } catch (const ProfileError &error) {
    // Every error from parsing, the checks after ReadValue included, gets the profile's path in
    // front, as read errors already have it.
    throw ProfileError(path.string() + ": " + error.what());
  }
}

}  // namespace simtool
