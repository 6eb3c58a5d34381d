#include "firmware/images/nrx_image.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"

namespace {

constexpr UINT32 kLoggedHeaderBytes = 84;
constexpr UINT32 kLoggedBisBytes = 28;
constexpr UINT32 kReflectedPolynomial = 0xEDB88320;  // 04C11DB7h, bits reversed

struct CrcTable {
  UINT32 Entry[256];
};

constexpr CrcTable MakeCrcTable() {
  CrcTable Table = {};
  for (UINT32 i = 0; i < 256; ++i) {
    UINT32 Crc = i;
    for (UINT32 Bit = 0; Bit < 8; ++Bit) Crc = (Crc & 1) != 0 ? (Crc >> 1) ^ kReflectedPolynomial : Crc >> 1;
    Table.Entry[i] = Crc;
  }
  return Table;
}

constexpr CrcTable kCrcTable = MakeCrcTable();

// The NRX state: the file last parsed and where its FD lies. FdSize 0 with
// the flag set: the file's sizes do not fit in it.
UINT8 NrxParsed = 0;
const UINT8 *FdBuffer = NULL;
UINT32 FdSize = 0;

UINT32 Smaller(UINT32 A, UINT32 B) { return A < B ? A : B; }

// The FD of a file with its sizes checked; FALSE when it does not fit.
BOOLEAN PlaceFd(const UINT8 *File, UINT32 Size) {
  const UINT32 HeaderLength = File[4];
  if (static_cast<UINT64>(HeaderLength) + sizeof(NrxBisHead) <= Size &&
      AreBuffersEqual(File + HeaderLength, "$BIS", 4)) {
    LogMessage(LogLevelKey, u"===== QUOR Server Info =====\r\n");
    DumpHexData(File + HeaderLength, Smaller(kLoggedBisBytes, Size - HeaderLength));
    NrxBisHead Bis = {};
    CopyBuffer(&Bis, File + HeaderLength, sizeof(Bis));
    const UINT64 FdStart = static_cast<UINT64>(HeaderLength) + Bis.BlockLength;
    if (FdStart + sizeof(NrxTrailer) > Size) return FALSE;
    FdSize = static_cast<UINT32>(Size - FdStart - sizeof(NrxTrailer));
    LogMessage(LogLevelKey, u" NRX FD\r\n-----+------\r\n file  0x%X\r\n  raw  0x%X\r\n", Size, FdSize);
    const UINT32 Remainder = FdSize % NRX_FD_ALIGNMENT;
    // The FD moves back over the certificate; it must not start before the file.
    if (Remainder > FdStart) return FALSE;
    FdBuffer = File + FdStart - Remainder;
    if (Remainder != 0)
      LogMessage(LogLevelKey, u" NRX secure FD\r\n-----+------\r\n  cer  0x%X\r\n  raw  0x%X\r\n", Remainder, FdSize);
    return TRUE;
  }
  if (static_cast<UINT64>(HeaderLength) + sizeof(NrxTrailer) > Size) return FALSE;
  FdBuffer = File + HeaderLength;
  FdSize = Size - HeaderLength - static_cast<UINT32>(sizeof(NrxTrailer));
  LogMessage(LogLevelKey, u" NRX FD\r\n-----+------\r\n file  0x%X\r\n  raw  0x%X\r\n", Size, FdSize);
  return TRUE;
}

}  // namespace

BOOLEAN ParseNrxImage(const UINT8 *File, UINT32 Size) {
  // Each file replaces the state of the one before: an FD pointer into an
  // image already released must not outlive it.
  NrxParsed = 0;
  FdBuffer = NULL;
  FdSize = 0;
  if (File == NULL || Size < sizeof(NrxHeadStart) || !AreBuffersEqual(File, "$NRX", 4)) return FALSE;
  LogMessage(LogLevelKey, u"===== NRX Info =====\r\n");
  DumpHexData(File, Smaller(kLoggedHeaderBytes, Size));
  NrxParsed = 1;
  if (!PlaceFd(File, Size)) {
    LogMessage(LogLevelKey, u" NRX sizes do not fit the file (0x%X)\r\n", Size);
    FdBuffer = NULL;
    FdSize = 0;
  }
  return TRUE;
}

UINT8 IsNrxImage() { return NrxParsed; }
const UINT8 *GetNrxFdBuffer() { return FdBuffer; }
UINT32 GetNrxFdSize() { return FdSize; }

UINT32 CalculateNrxCrc(const VOID *Data, UINT32 Length) {
  if (Data == NULL || Length == 0) return 0;
  const UINT8 *Bytes = static_cast<const UINT8 *>(Data);
  UINT32 Crc = 0xFFFFFFFF;
  for (UINT32 i = 0; i < Length; ++i) Crc = (Crc >> 8) ^ kCrcTable.Entry[(Crc ^ Bytes[i]) & 0xFF];
  return Crc;
}

BOOLEAN CheckNrxImageChecksum(const UINT8 *File, UINT32 Size) {
  TraceEnter("CheckNrxImageChecksum");
  // The state must be this file's, with an FD that fits in it.
  if (!NrxParsed || FdBuffer == NULL || File == NULL || FdBuffer < File || FdBuffer + FdSize > File + Size) {
    PrintScreenMessage(u"NRX image checksum fail!\r\n");
    TraceExit("CheckNrxImageChecksum", u"Invalid NRX image");
    return FALSE;
  }
  // The entire checksum is the file's last four bytes (it covers all the
  // others), so the trailer is the file's last eight, also where a "$BIS"
  // certificate moved the FD back.
  const UINT32 TrailerAt = Size - static_cast<UINT32>(sizeof(NrxTrailer));
  NrxTrailer Trailer = {};
  CopyBuffer(&Trailer, File + TrailerAt, sizeof(Trailer));
  LogMessage(LogLevelKey, u" NRX Checksum: FD (0x%X), Entire (0x%X)\r\n", Trailer.FdChecksum, Trailer.EntireChecksum);
  // The FD's checksum runs from the end of the header (a "$BIS" block
  // included) up to the trailer.
  const UINT32 HeaderLength = File[4];
  const BOOLEAN EntireRight = CalculateNrxCrc(File, Size - 4) == Trailer.EntireChecksum;
  const BOOLEAN FdRight = CalculateNrxCrc(File + HeaderLength, TrailerAt - HeaderLength) == Trailer.FdChecksum;
  if (!EntireRight || !FdRight) {
    PrintScreenMessage(u"NRX image checksum fail!\r\n");
    TraceExit("CheckNrxImageChecksum", EntireRight ? u"FD checksum incorrect" : u"Entire checksum incorrect");
    return FALSE;
  }
  TraceExit("CheckNrxImageChecksum");
  return TRUE;
}

VOID ResetNrxImageAtLoad() {
  NrxParsed = 0;
  FdBuffer = NULL;
  FdSize = 0;
}
