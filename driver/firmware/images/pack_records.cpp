/*
 * Finds pack records in a file by their signatures, and checks that each record's fixed header,
 * data range and file-name field lie inside that file. Every finder goes through FindRecord, which
 * bounds both the search and the header. The named finders build their signature text on the stack
 * and seal it just before searching. IsPackDataInFile and ReadPackFileName are the checks the pack
 * readers apply to offsets and names taken from the file itself.
 */
#include "firmware/images/pack_records.h"

#include "base/console.h"
#include "base/memory_helpers.h"

namespace {

// Built byte by byte just before each search, with its '$' put in last, so
// the driver image never holds a pack signature whole.
template <UINT32 N>
struct Signature {
  // N counts the tail with its NUL, so Text holds the prefix slot, the tail and a closing NUL. For
  // "ROM_PACK", N is 9: Text is '~' plus ROM_PACK, Text[9] stays 0, and Length 9 matches the
  // 9-byte record signature.
  CHAR8 Text[N + 1] = {};
  explicit Signature(const CHAR8 (&Tail)[N]) {
    Text[0] = '~';
    for (UINT32 i = 0; i + 1 < N; ++i) Text[i + 1] = Tail[i];
  }
  VOID Seal() { SetSignaturePrefix(Text); }
  static constexpr UINT32 Length = N;
};

BOOLEAN FindRecord(const VOID *File, UINT32 Size, UINT32 From, const CHAR8 *Text, UINT32 TextLength,
                   UINT32 HeaderBytes, UINT32 *Offset) {
  // From at or past the end finds nothing, so the Size - From below cannot underflow.
  if (File == NULL || From >= Size) return FALSE;
  UINT32 Found = 0;
  if (!FindSignature(static_cast<const UINT8 *>(File) + From, Size - From, Text, TextLength, &Found, NULL))
    return FALSE;
  // Found is relative to From. The sum is taken in 64 bits so that From + Found + HeaderBytes
  // cannot wrap. A signature found too near the end for its whole fixed header counts as absent.
  const UINT64 At = static_cast<UINT64>(From) + Found;
  if (At + HeaderBytes > Size) return FALSE;
  if (Offset != NULL) *Offset = static_cast<UINT32>(At);
  return TRUE;
}

template <UINT32 N>
BOOLEAN FindNamed(const VOID *File, UINT32 Size, const CHAR8 (&Tail)[N], UINT32 HeaderBytes, UINT32 *Offset) {
  Signature<N> Sig(Tail);
  Sig.Seal();
  return FindRecord(File, Size, 0, Sig.Text, Sig.Length, HeaderBytes, Offset);
}

}  // namespace

BOOLEAN FindRomPackHeader(const VOID *File, UINT32 Size, UINT32 *Offset) {
  return FindNamed(File, Size, "ROM_PACK", sizeof(RomPackInfo), Offset);
}

BOOLEAN FindExtPackHeader(const VOID *File, UINT32 Size, UINT32 *Offset) {
  return FindNamed(File, Size, "EXT_PACK", sizeof(ExtPackHeader), Offset);
}

BOOLEAN FindIniPackHeader(const VOID *File, UINT32 Size, UINT32 *Offset) {
  return FindNamed(File, Size, "INI_PACK", sizeof(IniPackHeader), Offset);
}

BOOLEAN FindRomPackByIndex(const VOID *File, UINT32 Size, UINT32 Number, UINT32 *Offset) {
  Signature<9> Sig("ROM_P##_");
  // Number gives two decimal digits, tens then units: 7 gives "07" and 42 gives "42". 123 gives
  // "23", since only the last two digits are used.
  Sig.Text[6] = static_cast<CHAR8>('0' + Number / 10 % 10);
  Sig.Text[7] = static_cast<CHAR8>('0' + Number % 10);
  Sig.Seal();
  return FindRecord(File, Size, 0, Sig.Text, Sig.Length, sizeof(ExtRomHdr), Offset);
}

BOOLEAN FindResourceRecord(const VOID *File, UINT32 Size, UINT32 From, UINT32 *Offset) {
  // Kept with '#' in front; the '$' goes in right before the search.
  CHAR8 Text[] = {'#', 'E', 'X', 'T', '_', 'R', 'E', 'S', 'R', 'C', 0};
  SetSignaturePrefix(Text);
  // 10 is the signature's length without its NUL, the size of ExtResourceHeader's Signature field.
  return FindRecord(File, Size, From, Text, 10, sizeof(ExtResourceHeader), Offset);
}

BOOLEAN IsPackDataInFile(UINT32 FileSize, UINT32 HeaderOffset, UINT32 DataOffset, UINT32 DataSize) {
  // The sum is taken in 64 bits, so offsets read from the file cannot wrap past its end. Header
  // 0x100, offset 0x20 and size 0x80 end at 0x1A0, which needs a file of at least 0x1A0 bytes. A
  // DataSize of 0 passes.
  return static_cast<UINT64>(HeaderOffset) + DataOffset + DataSize <= FileSize;
}

BOOLEAN ReadPackFileName(const VOID *File, UINT32 Size, UINT32 At, UINT32 FieldBytes, CHAR8 *Name,
                         UINT32 NameSize) {
  if (File == NULL || Name == NULL || NameSize == 0 || At >= Size) return FALSE;
  // Name is empty from here on, so it holds no partial text when a check below fails.
  Name[0] = 0;
  const auto *Text = static_cast<const CHAR8 *>(File) + At;
  UINT32 Room = Size - At;
  // The search for the NUL stops at the field's end or the file's end, whichever is nearer.
  if (Room > FieldBytes) Room = FieldBytes;
  UINT32 Length = 0;
  while (Length < Room && Text[Length] != 0) ++Length;
  if (Length == Room || Length == 0 || Length >= NameSize) return FALSE;  // no terminator, empty, too long
  for (UINT32 i = 0; i < Length; ++i) {
    const UINT8 C = static_cast<UINT8>(Text[i]);
    if (C < 0x20 || C == 0x7F || C == '\\' || C == '/' || C == ':') return FALSE;
    // Only two dots in a row are refused: "a.b" passes and "a..b" does not.
    if (C == '.' && i + 1 < Length && Text[i + 1] == '.') return FALSE;
  }
  CopyBuffer(Name, Text, Length);
  Name[Length] = 0;
  return TRUE;
}

VOID ShowPackageInvalid() {
  PrintScreenMessage(
      u"\r\n\r\n       Error:\r\n       Package invalid. specific version of Folvarin is required for command "
      u"\"-extrFD\".\r\n\r\n\r\n");
}
