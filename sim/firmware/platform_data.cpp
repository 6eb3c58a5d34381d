/*
 * Writes the board's state into the simulated platform. Reserved memory is placed first so the
 * ZENT table can carry its command address. Then comes the "$ZENTI" signature, the ACPI tables
 * laid out in one platform-page area with both RSDPs installed as configuration tables, the
 * subsystem vendor ID, and the board's devices. addresses_ records where each piece went. The
 * signature address outlives each table rewrite, so the next WriteSignature can erase the old
 * bytes.
 */
#include "sim/firmware/platform_data.h"

#include <algorithm>
#include <string>

#include "sim/firmware/acpi_tables.h"
#include "sim/firmware/record_bytes.h"
#include "sim/uefi/failure.h"
#include "sim/uefi/platform.h"
#include "uefi/protocols/acpi.h"

namespace sim {
namespace {

constexpr uint64_t kSignatureArea = 0x20000;  // scanned from E0000h
constexpr size_t kSignatureSize = 7;          // "$ZENTI" and the command value
constexpr uint32_t kLargestZent = 0x1000;
constexpr uint64_t kTableAlignment = 16;

// Rounds up to a multiple of 16: 36 becomes 48, 48 stays 48.
uint64_t AlignUp(uint64_t value) { return (value + kTableAlignment - 1) / kTableAlignment * kTableAlignment; }

}  // namespace

PlatformData::PlatformData(Platform &platform, Board &board) : platform_(platform), board_(board) { Rewrite(); }

void PlatformData::Rewrite() {
  PlaceReservedMemory();
  WriteSignature();
  WriteAcpiTables();
  platform_.Pci().SetSubsystemVendorId(board_.pci.subsystemVendorId);
  InstallDevices();
}

void PlatformData::InstallDevices() {
  const BoardDevices &devices = board_.devices;
  for (const PciRegister &r : devices.pciRegisters) platform_.Pci().Write32(r.bus, r.device, r.function, r.offset, r.value);
  for (const MemoryBytes &m : devices.memory) {
    // Bytes that fall outside the arena are reported and skipped, and the remaining entries are
    // still written.
    if (!Arena::Contains(m.address, m.bytes.size())) {
      ReportFailure("board memory bytes at " + std::to_string(m.address) + " lie outside the simulated memory");
      continue;
    }
    platform_.Memory().Write(m.address, m.bytes);
  }
  // Each port gets a 1-byte handler. Every read looks up the board's current map byte by byte, so
  // later changes to ioPorts are seen. A byte with no entry reads FFh: a 2-byte read at a port
  // holding 12h whose neighbour is unset gives FF12h. Writes are dropped, and board must outlive
  // the registration.
  for (const auto &[port, value] : devices.ioPorts) {
    (void)value;
    Board &board = board_;
    platform_.Io().Register(port, 1,
                            {[&board](uint16_t at, uint8_t width) -> uint32_t {
                               uint32_t answer = 0;
                               for (uint8_t i = 0; i < width; ++i) {
                                 auto found = board.devices.ioPorts.find(static_cast<uint16_t>(at + i));
                                 answer |= uint32_t{found != board.devices.ioPorts.end() ? found->second : uint8_t{0xFF}}
                                           << (8 * i);
                               }
                               return answer;
                             },
                             [](uint16_t, uint8_t, uint32_t) {}});
  }
}

void PlatformData::PlaceReservedMemory() {
  ReservedMemory &reserved = board_.reservedMemory;
  // Only empty addresses with a non-zero size are filled, so a rewrite keeps memory already
  // placed.
  if (reserved.source == ReservedMemory::Source::None) return;
  if (reserved.commandAddress == 0 && reserved.commandSize != 0)
    reserved.commandAddress = static_cast<uint32_t>(platform_.Memory().AllocatePlatformPages(reserved.commandSize));
  if (reserved.imageAddress == 0 && reserved.imageSize != 0)
    reserved.imageAddress = static_cast<uint32_t>(platform_.Memory().AllocatePlatformPages(reserved.imageSize));
}

void PlatformData::WriteSignature() {
  // The previous 7 bytes are zeroed first, so a moved or removed signature leaves no stale copy
  // behind.
  if (addresses_.signature != 0) {
    platform_.Memory().Write(addresses_.signature, std::vector<uint8_t>(kSignatureSize, 0));
    addresses_.signature = 0;
  }
  if (!board_.zentiSignature.present) return;
  // The 7 bytes must end inside the 20000h area, so the largest offset allowed is 1FFF9h.
  if (board_.zentiSignature.offset > kSignatureArea - kSignatureSize) {
    ReportFailure("simulated firmware: \"$ZENTI\" at offset " + std::to_string(board_.zentiSignature.offset) +
                  " does not fit the area from E0000h");
    return;
  }
  std::vector<uint8_t> signature(kSignatureSize);
  bytes::PutAscii(signature, 0, "$ZENTI");
  signature[6] = board_.smi.commandValue;
  addresses_.signature = kLegacyBase + board_.zentiSignature.offset;
  platform_.Memory().Write(addresses_.signature, signature);
}

uint64_t PlatformData::Put(const std::vector<uint8_t> &table) {
  // Writes at the fill point and moves it to the next 16-byte boundary: a 36-byte table at 0 puts
  // the next one at 48.
  uint64_t at = acpiArea_ + acpiUsed_;
  platform_.Memory().Write(at, table);
  acpiUsed_ = AlignUp(acpiUsed_ + table.size());
  return at;
}

void PlatformData::WriteAcpiTables() {
  const AcpiTables &acpi = board_.acpi;
  uint32_t zentLength = acpi.zentLength;
  if (zentLength > kLargestZent) {
    ReportFailure("simulated firmware: a ZENT table of " + std::to_string(zentLength) + " bytes is not simulated");
    zentLength = kLargestZent;
  }
  const bool zent = board_.reservedMemory.source == ReservedMemory::Source::ZentTable;

  // Room for every table, each aligned; a larger layout gets a new area.
  const uint64_t needed = AlignUp(36) * 4 + AlignUp(acpi::kHeaderSize + 4 * (acpi.otherTables.size() + 3)) +
                          AlignUp(acpi::kFacpSize) + AlignUp(std::max<uint64_t>(zentLength, acpi::kHeaderSize)) + AlignUp(36) * acpi.otherTables.size();
  // The area is replaced only when the layout grows. If allocation fails, capacity drops to 0 and
  // no tables or configuration entries are written.
  if (needed > acpiCapacity_) {
    acpiArea_ = platform_.Memory().AllocatePlatformPages(needed);
    acpiCapacity_ = acpiArea_ == 0 ? 0 : needed;
    if (acpiArea_ == 0) return;
  }
  // The area is refilled from its start, and every address except the signature is cleared, since
  // the signature belongs to WriteSignature.
  acpiUsed_ = 0;
  const uint64_t signature = addresses_.signature;
  addresses_ = Addresses{};
  addresses_.signature = signature;

  std::vector<uint32_t> entries;
  // A zero entry, when asked for, comes first in the RSDT.
  if (acpi.zeroRsdtEntry) entries.push_back(0);
  for (const std::string &signature : acpi.otherTables) {
    uint64_t at = Put(acpi::Table(signature, acpi::kHeaderSize));
    addresses_.otherTables.push_back(at);
    entries.push_back(static_cast<uint32_t>(at));
  }
  // The DSDT goes before the FACP because the FACP carries its address.
  addresses_.dsdt = Put(acpi::Table(acpi.dsdtSignature, acpi::kHeaderSize, acpi.dsdtOemId));
  if (acpi.facpPresent) {
    // smiCommandField, when set, overrides the board's command port.
    uint32_t smiCommand = acpi.smiCommandField ? *acpi.smiCommandField : board_.smi.commandPort;
    addresses_.facp = Put(acpi::Facp(static_cast<uint32_t>(addresses_.dsdt), smiCommand));
    entries.push_back(static_cast<uint32_t>(addresses_.facp));
  }
  if (zent) {
    addresses_.zent = Put(acpi::Zent(zentLength, board_.reservedMemory.commandSize, board_.reservedMemory.commandAddress));
    entries.push_back(static_cast<uint32_t>(addresses_.zent));
  }
  // The RSDT is written after every table it lists, since it needs their addresses.
  addresses_.rsdt = Put(acpi::Rsdt(entries, acpi.rsdtLength.value_or(0)));

  uint64_t legacyRsdt = addresses_.rsdt;
  // The ACPI 1.0 RSDP gets its own empty RSDT only when both RSDPs exist and the flag is set;
  // otherwise both point at the main RSDT.
  if (acpi.acpi10Entry && acpi.acpi20Entry && acpi.legacyRsdpHasEmptyRsdt)
    legacyRsdt = addresses_.emptyRsdt = Put(acpi::Rsdt({}));
  if (acpi.acpi20Entry) addresses_.rsdp20 = Put(acpi::Rsdp(2, static_cast<uint32_t>(addresses_.rsdt)));
  if (acpi.acpi10Entry) addresses_.rsdp10 = Put(acpi::Rsdp(0, static_cast<uint32_t>(legacyRsdt)));

  // Both installs run even when an RSDP is absent, passing its address as 0.
  platform_.InstallConfigurationTable(gEfiAcpi20TableGuid, Arena::Pointer(addresses_.rsdp20));
  platform_.InstallConfigurationTable(gEfiAcpi10TableGuid, Arena::Pointer(addresses_.rsdp10));
}

}  // namespace sim
