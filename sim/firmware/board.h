// A simulated laptop as its firmware presents it: where the driver finds the
// ZENTI channel and what each ZENTI function answers. Plain data; the member
// initialisers are the default board. Tests change fields before the
// firmware is set up (platform data: channel, signature, ACPI, PCI, reserved
// memory) or at any time (answers, which are read at each call).
//
// Every firmware area is its own sub-record, so later areas (flash ROM
// contents, geometry and regions, EC, ME, device firmware, secure capsule,
// PFAT, OEM secure flash, password) are added as new members, served by new
// rows of the function table, without reworking these.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/firmware/ec_flash.h"
#include "sim/firmware/device_firmware_board.h"
#include "sim/firmware/extra_data_board.h"
#include "sim/firmware/flash_layout.h"
#include "sim/firmware/me_board.h"
#include "sim/firmware/secure_update_board.h"
#include "sim/firmware/flash_store.h"
#include "sim/firmware/variable_store.h"
#include "sim/firmware/zenti_registers.h"

namespace sim {

// The soft-SMI channel: a call is taken only when DX, AL and EBX match.
struct SmiChannel {
  uint16_t commandPort = 0xB2;  // also the FACP's SMI_CMD
  uint8_t commandValue = 0xD0;  // also the byte after "$ZENTI"
  uint32_t callerSignature = kDefaultCallerSignature;
};

// "$ZENTI" followed by the command value in the 128 KiB from E0000h.
struct ZentiSignature {
  bool present = true;
  uint32_t offset = 0xF5A0;  // from E0000h; the driver looks at multiples of 16 only
};

// The ACPI tables the driver walks: RSDP (configuration table), RSDT, FACP,
// DSDT and, when the reserved memory is named there, ZENT.
struct AcpiTables {
  bool acpi10Entry = true;  // configuration-table entries
  bool acpi20Entry = true;
  // With both entries: the ACPI 1.0 entry's RSDP leads to an RSDT without
  // entries, so a driver that takes it instead of the 2.0 one finds nothing.
  bool legacyRsdpHasEmptyRsdt = false;
  bool facpPresent = true;
  std::optional<uint32_t> smiCommandField;   // FACP SMI_CMD when not the channel's port (0: none)
  std::string dsdtSignature = "DSDT";         // 4 characters
  std::string dsdtOemId = "TRVKSM";           // 6 characters
  std::vector<std::string> otherTables = {"APIC", "HPET"};  // listed before the FACP
  bool zeroRsdtEntry = false;                 // an entry of 0 listed first
  std::optional<uint32_t> rsdtLength;         // Length field when not the real one
  uint32_t zentLength = 56;                   // the ZENT table's Length (at least 36)
};

// PCI configuration of the host bridge 00:00.0.
struct PciHostBridge {
  uint16_t subsystemVendorId = 0x7A84;  // offset 2Ch
};

// What the board's devices answer to reads that name them directly (the
// [MULTI_FD] conditions): I/O ports, byte by byte (a wider read takes the
// following ports as its higher bytes; a port not listed reads FFh), PCI
// configuration registers, and bytes of physical memory.
struct PciRegister {
  uint8_t bus;
  uint8_t device;
  uint8_t function;
  uint8_t offset;
  uint32_t value;
};
struct MemoryBytes {
  uint32_t address;  // inside the simulated memory (the legacy area E0000h-FFFFFh is)
  std::vector<uint8_t> bytes;
};
struct BoardDevices {
  std::map<uint16_t, uint8_t> ioPorts;
  std::vector<PciRegister> pciRegisters;
  std::vector<MemoryBytes> memory;
};

// 10h: may this tool flash, and which interface version.
struct FlashPermission {
  uint8_t permission = 1;              // AH; 1 allows
  uint16_t interfaceVersion = 0x1600;  // CX
  uint32_t help1 = 0;
  uint32_t help2 = 0;
};

// 10h: AC adapter and battery.
struct PowerState {
  bool acPresent = true;
  bool batteryPresent = true;  // false answers a charge of 0
  uint8_t batteryBound = 20;   // DC bound
  uint8_t batteryPercent = 80; // DC life, sent as it stands (101 is possible)
};

// 10h: "$BIOSCHK" structure at answer offset 13.
struct BiosCheck {
  bool present = true;
  uint32_t structureSize = 13;  // counted from the tag
  uint8_t checkBvdt = 1;        // 0: no image check wanted
};

// 10h: "$CMDFILT" block, anywhere in the 1024-byte answer.
struct CommandFilter {
  bool present = false;
  uint32_t offset = 26;                 // in the answer; cut at the answer's end
  std::vector<uint8_t> mask;            // one byte per group
  std::optional<uint32_t> declaredSize; // size field when not 12 + mask bytes
};

// The eight flags of 11h as the driver derives them from AH (S) and ECX (E).
struct BiosSwitches {
  bool checkModelName = false;         // S bit 0
  bool checkModelVersion = false;      // S bit 1
  bool displayModelName = true;        // S bit 4 clear
  bool displayModelVersion = true;     // S bit 5 clear
  bool allowSameVersionUpdate = false; // S bit 2
  bool compareBeforeWrite = true;      // S bit 6 clear
  bool verifyFileChecksum = false;     // S bit 3
  bool allowAlpCommand = false;        // S bit 7 and E bit 0
};

// Who the platform is: vendor ID (10h), model, BIOS version and switches (11h).
struct Identity {
  uint16_t vendorId = 0x7A84;
  std::u16string modelName = u"TRV Simulated 14";  // 32 characters answered at most
  std::u16string biosVersion = u"1.00.00";         // 128 characters answered at most
  uint8_t biosSwitch = 0;     // AH of 11h
  uint32_t extendSwitch = 0;  // ECX of 11h

  void SetSwitches(const BiosSwitches &switches);  // encodes biosSwitch and extendSwitch
};

// 1Ch: Intel Anti-Theft state, answered in CL.
struct AntiTheft {
  bool present = false;      // bit 7
  bool enrolled = false;     // bit 0
  bool stolen = false;       // bit 1 clear
  bool timerEnough = true;   // bit 2
  bool flashAllowed = true;  // bit 6

  uint8_t EncodeCl() const;
};

// One region of the whole ROM map (1Eh).
struct RomRegion {
  uint8_t type;
  uint32_t start;  // physical address
  uint32_t size;
  uint32_t attributes = 0;
};

// The BIOS flash. The whole ROM map is kept as given: changing the size does
// not move the regions.
struct FlashRom {
  uint32_t size = 0x1000000;
  std::vector<RomRegion> wholeRomMap;  // default: a layout filling the default size

  // The layout that 12h, 13h and 17h answer (flash_layout.h). The erase
  // blocks go from Base() up; none listed: blocks of kDefaultFlashBlockSize
  // over the whole size (BlockGroupsOf, FlashBlockAt in flash_geometry.h).
  FlashPartIdentity part;
  std::vector<FlashBlockGroup> blockGroups;
  std::vector<PrivateRegion> privateRegions;
  std::vector<ProtectRegion> protectRegions;
  std::vector<DescriptorRegion> descriptorMap;       // the board's; empty: no descriptor
  std::vector<DescriptorRegion> imageDescriptorMap;  // answered for an offered image

  // Bytes from Base(); where they end (empty at first) the flash reads
  // erased, FFh. 14h and 15h reach them (flash_store.h).
  std::vector<uint8_t> contents;
  FlashFaults faults;
  FlashCounters counters;
  FlashCostModel cost;

  uint32_t Base() const { return static_cast<uint32_t>(0x100000000ull - size); }
};

// Memory the firmware reserves for the tool's command buffers (and an image
// buffer): answered by 83h, or named by the ACPI ZENT table when 83h answers
// EFh, or not at all (83h answers EFh and there is no ZENT table).
struct ReservedMemory {
  enum class Source { Zenti83h, ZentTable, None };
  Source source = Source::Zenti83h;
  uint32_t commandSize = 0x30000;
  uint32_t imageSize = 0;
  // 0: placed in the arena (platform pages) when the firmware is set up.
  uint32_t commandAddress = 0;
  uint32_t imageAddress = 0;
};

// 00h and 01h beyond the store.
struct VariableOptions {
  // A variable larger than the room of a read answers 02h with its size. When
  // set, it answers 00h with its size and no data instead (a firmware that
  // leaves the check to the caller).
  bool oversizeReadSucceeds = false;
};

// 1Fh: what the firmware answers in EDI, and what it was told.
struct HookPoints {
  std::map<uint32_t, uint32_t> results;  // hook point -> EDI; absent: EDI left alone
  std::vector<uint32_t> received;        // every hook point, in order
};

// 16h: one completion request as received.
struct CompletionRequest {
  uint8_t clearCmos;  // CH
  uint8_t action;     // CL
  uint8_t status;     // record byte 12
  bool operator==(const CompletionRequest &) const = default;
};

// 1Ah: what the tool told the firmware about a BIOS update (CL, CH).
struct OemOdmReport {
  uint8_t action;  // 1 the update begins, 2 it ended
  uint8_t status;  // with action 2: 1 success, 2 failure
  bool operator==(const OemOdmReport &) const = default;
};

// 49h: the factory-copy restore ("$RDI" request of type 04h FEh).
struct FactoryCopy {
  bool typeRecognised = true;  // false: the answer sets flags bit 15
  uint32_t restores = 0;       // requests carried out
};

// 43h: the system password. The firmware keeps its own password and judges
// the one a check hands over; of a check it records only the verdict.
struct SystemPassword {
  bool supported = true;     // false: 43h answers EFh
  uint8_t statusAnswer = 0;  // to "is a password set": 0 none, 1 or 2 set, others undefined
  std::string password;      // the right one
  // Answered to a check in place of the verdict (an undefined answer).
  std::optional<uint8_t> checkAnswer;
  uint32_t statusQueries = 0;
  std::vector<bool> checks;  // each check: true when the password was right
};

// 1Bh: one piece of an image the firmware checked (EDI, ECX, the bytes).
struct ImagePiece {
  uint32_t address;  // flash address, or the offset of an EC piece
  uint32_t size;
  std::vector<uint8_t> data;
};

// 1Bh: the firmware checks an image that the tool hands over piece by
// piece. It asks for the next piece (28h) until it holds piecesWanted
// pieces, then answers its verdict to every call. A call that repeats the
// last piece (same address and bytes, the tool's retry) is no new piece.
struct ImageCheck {
  uint32_t piecesWanted = 1;
  uint8_t verdict = 0x00;  // 00h accepts; any other status refuses
  std::vector<ImagePiece> received;  // distinct pieces, in order
};

// 19h: the tool's parameter words. ECX = 1, EDI = a 100-byte list: each
// word ended by NUL, FFh after the last (an empty list is NUL, FFh). The
// firmware answers a list of its own, in the same form, over it.
struct ParameterWords {
  // The words answered (cut where the 100 bytes are full); none: the list is
  // left as it came.
  std::optional<std::vector<std::string>> answer;
  std::vector<std::vector<std::string>> received;  // the words of each list taken, in order
};

// 1Dh: the settings the tool passes on. ESI = 12 bytes {u32 section table,
// u32 key-name table, u32 value table}; each table holds up to 4096 bytes of
// entries "[text]", closed by "[55AA]", entry n of the three together.
struct SettingsTables {
  std::vector<std::string> sections;
  std::vector<std::string> keys;
  std::vector<std::string> values;
  bool closed = false;  // every table ended with "[55AA]" (not at a NUL)
  bool operator==(const SettingsTables &) const = default;
};
// The tables as entries "[section] key=value", for test messages.
void PrintTo(const SettingsTables &tables, std::ostream *out);

// 44h: one common-flash request as the firmware read it: the seven items of
// buffer 1 (ESI) and the switch words of buffer 2 (EDI).
struct CommonFlashRequest {
  uint8_t acPresent = 0;       // tag 01h
  uint8_t batteryPresent = 0;  // tag 02h
  uint8_t batteryPercent = 0;  // tag 03h
  std::string currentVersion;  // tag 04h
  std::string newVersion;      // tag 05h
  std::string currentModelName;  // tag 06h
  std::string newModelName;      // tag 07h
  std::vector<std::string> switches;
  bool operator==(const CommonFlashRequest &) const = default;
};

// 44h: the firmware's decision on a flash, answered in the first 6 bytes of
// buffer 2: u16 permit (1 permits), u16 message number, u16 after-flash
// action (1 return to the OS, 2 or 3 shut down, others keep the setting).
struct CommonFlash {
  uint16_t permit = 1;
  uint16_t messageNumber = 0;
  uint16_t action = 0;
  std::vector<CommonFlashRequest> received;  // each request taken, in order
};

// 48h: one capsule piece as a call listed it (an offset when the capsule is
// taken from the EFI system partition).
struct CapsulePieceRecord {
  uint64_t size;
  uint64_t address;
  bool operator==(const CapsulePieceRecord &) const = default;
};

// 48h: one call as received.
struct SecureCapsuleCall {
  uint32_t capsuleSize;  // ECX: the whole capsule; 0 for the support probe
  uint8_t flags;         // of the "$EXT" block; bit 0 asks for the ESP method
  std::vector<CapsulePieceRecord> pieces;
};

// 48h: one capsule the firmware received whole and what it made of it.
struct ReceivedCapsule {
  std::vector<uint8_t> bytes;
  bool fromEsp = false;  // read from the capsule file on a system partition
  bool accepted = false;
};

// 48h: a secure board takes signed capsules. The pieces of a call are read
// in order and added to what earlier calls of the same capsule sent, until
// they add up to ECX (the whole capsule in one call, or one chunk a call).
// A legacy board does not know 48h.
// Where the driver leaves a capsule on a system partition, as a volume path.
inline constexpr const char *kEspCapsuleFile = "EFI\\Pelmor\\torvane.bin";

struct SecureFlash {
  bool supported = false;
  bool espMethod = false;  // answers "$EXO" with bit 0: takes capsules from the ESP
  // The capsule whose signature checks; empty: any capsule that begins with
  // the capsule signature "$QTW".
  std::vector<uint8_t> signedCapsule;
  uint8_t afterFlashAction = 1;  // CL after an accepted capsule
  uint8_t refusal = 0x12;        // AL for a capsule that does not check
  std::vector<SecureCapsuleCall> calls;
  std::vector<ReceivedCapsule> capsules;
  std::vector<uint8_t> pending;  // a capsule still arriving in chunks
};

struct Board {
  Board();  // the default board: layout and variables below

  SmiChannel smi;
  ZentiSignature zentiSignature;
  AcpiTables acpi;
  PciHostBridge pci;
  BoardDevices devices;

  FlashPermission permission;
  PowerState power;
  BiosCheck biosCheck;
  CommandFilter commandFilter;
  Identity identity;
  AntiTheft antiTheft;
  FlashRom flash;
  EcFlash ec;
  ConditionalData conditionalData;
  ReservedMemory reservedMemory;

  VariableStore variables;  // default: "SetupMode" present (secure-boot capable)
  VariableOptions variableOptions;

  HookPoints hookPoints;
  std::vector<CompletionRequest> completions;

  std::vector<OemOdmReport> oemOdmReports;
  FactoryCopy factoryCopy;
  ImageCheck imageCheck;
  SystemPassword systemPassword;

  ParameterWords parameterWords;
  std::vector<SettingsTables> settingsReceived;  // each 1Dh call's tables, in order

  CommonFlash commonFlash;
  ExtraData extraData;  // 41h, 42h
  DeviceFirmwareBoard deviceFirmware;  // 23h-25h
  MeFirmware me;                       // 32h
  SecureFlash secureFlash;
  FirmwareVerdict firmwareVerdict;     // 4Dh
  PfatFirmware pfat;                   // PFAT blocks through 41h, 42h
  OemSecureFlash oemSecureFlash;       // 4Ch
};

// The default whole ROM map for a ROM of the given size below 4 GiB.
std::vector<RomRegion> DefaultWholeRomMap(uint32_t romSize);

// The regions of a laptop flash divided by a descriptor: the descriptor in
// the first 4 KiB, GbE and platform data after it, then ME, and the BIOS in
// the top half (for a ROM of at least 2 MiB; a smaller ROM holds the
// descriptor and the BIOS only).
std::vector<DescriptorRegion> DescriptorLayout(uint32_t romSize);

}  // namespace sim
