/*
 * Builds byte images of ACPI tables. Table writes the common 36-byte header, each specific builder
 * fills its body fields, and the checksum is recomputed last because every later write changes the
 * sum. FixTableChecksum sums only as many bytes as the header's Length says, capped at the
 * vector's size.
 */
#include "sim/firmware/acpi_tables.h"

#include <algorithm>

#include "sim/firmware/record_bytes.h"

namespace sim::acpi {
namespace {

constexpr size_t kLengthOffset = 4;
constexpr size_t kChecksumOffset = 9;
constexpr size_t kOemIdOffset = 10;
constexpr size_t kRsdtEntriesOffset = 36;

void PutPadded(Bytes &data, size_t offset, std::string_view text, size_t width) {
  // Text longer than width is cut; shorter text is padded with spaces.
  for (size_t i = 0; i < width; ++i) data[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

void FixTableChecksum(Bytes &table) {
  // A Length beyond the data sums only the bytes present; a smaller Length leaves the tail out of
  // the sum.
  FixChecksum(table, kChecksumOffset, std::min<size_t>(table.size(), bytes::Get32(table, kLengthOffset)));
}

}  // namespace

void FixChecksum(Bytes &table, size_t checksumOffset, size_t length) {
  // Zeroed first so the old checksum does not count; if the other bytes sum to 30h, D0h is stored.
  table[checksumOffset] = 0;
  uint8_t sum = 0;
  for (size_t i = 0; i < length && i < table.size(); ++i) sum = static_cast<uint8_t>(sum + table[i]);
  table[checksumOffset] = static_cast<uint8_t>(0 - sum);
}

Bytes Rsdp(uint8_t revision, uint32_t rsdtAddress) {
  // Any revision below 2 gets the 20-byte layout.
  Bytes rsdp(revision >= 2 ? 36 : 20, 0);
  bytes::PutAscii(rsdp, 0, "RSD PTR ");
  PutPadded(rsdp, 9, "TRVKSM", 6);
  rsdp[15] = revision;
  bytes::Put32(rsdp, 16, rsdtAddress);
  // The 20-byte checksum must be set before the extended one at byte 32, which covers byte 8 as
  // well; the XSDT address at 24 stays zero.
  FixChecksum(rsdp, 8, 20);
  if (revision >= 2) {
    bytes::Put32(rsdp, 20, 36);
    FixChecksum(rsdp, 32, 36);
  }
  return rsdp;
}

Bytes Table(std::string_view signature, uint32_t length, std::string_view oemId) {
  // The vector is never shorter than the header, but Length keeps the given value: Table(sig, 20)
  // is 36 bytes with Length 20, checksummed over 20.
  Bytes table(std::max<size_t>(length, kHeaderSize), 0);
  PutPadded(table, 0, signature, 4);
  bytes::Put32(table, kLengthOffset, length);
  table[8] = 1;  // revision
  PutPadded(table, kOemIdOffset, oemId, 6);
  PutPadded(table, 16, "TRVKTBL", 8);  // OEM table ID
  bytes::Put32(table, 24, 1);          // OEM revision
  PutPadded(table, 28, "TRVK", 4);     // creator ID
  bytes::Put32(table, 32, 1);          // creator revision
  FixTableChecksum(table);
  return table;
}

Bytes Rsdt(const std::vector<uint32_t> &entries, uint32_t lengthField) {
  // 36 bytes plus 4 per entry: 3 entries give 48.
  const uint32_t length = static_cast<uint32_t>(kHeaderSize + 4 * entries.size());
  Bytes rsdt = Table("RSDT", length);
  for (size_t i = 0; i < entries.size(); ++i) bytes::Put32(rsdt, kRsdtEntriesOffset + 4 * i, entries[i]);
  // The override comes after the entries are written, and the checksum is redone over the smaller
  // of it and the real size.
  if (lengthField != 0) bytes::Put32(rsdt, kLengthOffset, lengthField);
  FixTableChecksum(rsdt);
  return rsdt;
}

Bytes Facp(uint32_t dsdtAddress, uint32_t smiCommand) {
  Bytes facp = Table("FACP", kFacpSize);
  // Overwrites Table's revision, so the checksum must be fixed again below.
  facp[8] = 3;  // revision of the 244-byte layout
  bytes::Put32(facp, kFacpDsdtOffset, dsdtAddress);
  bytes::Put32(facp, kFacpSmiCommandOffset, smiCommand);
  bytes::Put64(facp, 140, dsdtAddress);  // X_DSDT
  FixTableChecksum(facp);
  return facp;
}

Bytes Zent(uint32_t length, uint32_t commandSize, uint32_t commandAddress) {
  // Built at least to the end of the address field (52 bytes) so both fields can be written, then
  // cut to `length`: with 44, the size at 40 survives and the address at 48 is lost.
  Bytes zent = Table("ZENT", std::max<uint32_t>(length, kZentCommandAddressOffset + 4));
  bytes::Put32(zent, kZentCommandSizeOffset, commandSize);
  bytes::Put32(zent, kZentCommandAddressOffset, commandAddress);
  bytes::Put32(zent, kLengthOffset, length);
  zent.resize(std::max<size_t>(length, kHeaderSize));
  FixTableChecksum(zent);
  return zent;
}

}  // namespace sim::acpi
