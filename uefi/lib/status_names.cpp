// The names %r prints for status codes.
#include "uefi/print.h"

namespace {

// Indexed by the status code without its error bit.
constexpr const CHAR8 *kWarningNames[] = {
    "Success",                 // 0
    "Warning Unknown Glyph",   // 1
    "Warning Delete Failure",  // 2
    "Warning Write Failure",   // 3
    "Warning Buffer Too Small",
    "Warning Stale Data",
    "Warning File System",
    "Warning Reset Required",
};

// The index is the code with the error bit cleared, e.g. an error status whose low number is 14
// gives "Not Found"; only codes 1 to 35 have names.
constexpr const CHAR8 *kErrorNames[] = {
    nullptr,  // an error code of 0 has no name
    "Load Error",
    "Invalid Parameter",
    "Unsupported",
    "Bad Buffer Size",
    "Buffer Too Small",
    "Not Ready",
    "Device Error",
    "Write Protected",
    "Out of Resources",
    "Volume Corrupt",  // 10
    "Volume Full",
    "No Media",
    "Media changed",
    "Not Found",
    "Access Denied",  // 15
    "No Response",
    "No mapping",
    "Time out",
    "Not started",
    "Already started",  // 20
    "Aborted",
    "ICMP Error",
    "TFTP Error",
    "Protocol Error",
    "Incompatible Version",  // 25
    "Security Violation",
    "CRC Error",
    "End of Media",
    "Reserved (29)",
    "Reserved (30)",  // 30
    "End of File",
    "Invalid Language",
    "Compromised Data",
    "IP Address Conflict",
    "HTTP Error",  // 35
};

}  // namespace

const CHAR8 *EfiStatusName(EFI_STATUS Status) {
  // Clearing the error bit lets one small number index either table.
  UINTN code = Status & ~EFI_ERROR_BIT;
  // Out-of-range codes, such as warning 8 with its eight warning names, and error code 0 give
  // nullptr, which FormatStatus prints as eight hex digits.
  if (EFI_ERROR(Status)) return code < ARRAY_SIZE(kErrorNames) ? kErrorNames[code] : nullptr;
  return code < ARRAY_SIZE(kWarningNames) ? kWarningNames[code] : nullptr;
}
