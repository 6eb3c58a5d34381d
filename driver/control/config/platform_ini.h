// The platform.ini text: comment removal and line normalisation, the one
// installed copy with its lower-case twin, key lookups and typed getters,
// message overrides, in-place edits, the tables of keys passed on to the
// firmware, and the note of where the text came from.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 INI_VALUE_BUFFER_SIZE = 1024;  // a value holds at most 1023 characters
inline constexpr UINT32 INI_SECTION_PATTERN_MAX = 127; // '[section]'
inline constexpr UINT32 INI_KEY_PATTERN_MAX = 63;      // 'key='

// IniSource bits: where the settings of the driver's life came from.
inline constexpr UINT8 INI_SOURCE_CAPSULE = 0x01;   // driver INI slot or a secure image's INI record
inline constexpr UINT8 INI_SOURCE_EXTERNAL = 0x02;  // "platform.ini" in the current directory
inline constexpr UINT8 INI_SOURCE_PACKAGE = 0x04;   // INI pack of the front-end file
inline constexpr UINT8 INI_SOURCE_VARIABLE = 0x08;  // override variable FlashINISettings

// PassToBiosTables: section names, key names and values, one 4096-byte
// table each, one after the other; entries in square brackets, closed by
// "[55AA]".
inline constexpr UINT32 PASS_TO_BIOS_TABLE_SIZE = 4096;
inline constexpr UINT32 PASS_TO_BIOS_TABLES_SIZE = 3 * PASS_TO_BIOS_TABLE_SIZE;

// Cleans Text in place (comment lines dropped; *Size updated), installs a
// normalised copy and loads the settings from it: only
// [SecurityFlashFactoryUpdate] when FactoryOnly is set, else every section
// ([MULTI_FD] when ReadMultiFdSection is set) and the command filter.
void LoadConfig(CHAR8 *Text, UINT32 *Size, UINT8 ReadMultiFdSection, UINT8 FactoryOnly);

// Drops the lines that begin with ';'. Returns how many LF-terminated lines
// did; *Size becomes the length of the kept text. Never grows the text.
UINT32 RemoveCommentLines(CHAR8 *Text, UINT32 *Size);
// Per line: leading and trailing blanks removed (tabs and CR stay), blanks
// around '=' dropped, each line ended by one LF. The text can grow by one
// LF; Capacity is the buffer size: a last LF that does not fit is left out.
void NormalizeIniLines(CHAR8 *Text, UINT32 *Size, UINT32 Capacity);

// Installs Text (a pool block of Length + 1 bytes ending in NUL; ownership
// passes) in place of the previous text and builds its lower-case copy;
// FALSE when the copy cannot be allocated (the text is then installed alone
// and every lookup finds nothing).
BOOLEAN SetIniBuffer(CHAR8 *Text, UINT32 Length);
// The installed text (not the lower-case copy) and its length; each optional.
void GetIniBuffer(CHAR8 **Text, UINT32 *Length);

// The lookup core: the value of Key in [Section] of the installed text into
// Value (ValueSize bytes, terminated). An empty value counts as missing.
// With Record set, a found key is appended to the pass-to-firmware tables.
BOOLEAN ReadIniKey(const CHAR8 *Section, const CHAR8 *Key, CHAR8 *Value, UINT32 ValueSize, UINT8 Record);
// Always writes Value (the empty text when the key is missing).
BOOLEAN GetIniString(const CHAR8 *Section, const CHAR8 *Key, CHAR8 *Value, UINT32 ValueSize, UINT8 Record);
UINT32 GetIniDecimal(const CHAR8 *Section, const CHAR8 *Key, UINT32 Default, UINT8 Record);
UINT32 GetIniHex(const CHAR8 *Section, const CHAR8 *Key, UINT32 Default, UINT8 Record);
// TRUE exactly when the decimal value (or the default) is 1.
BOOLEAN GetIniBoolean(const CHAR8 *Section, const CHAR8 *Key, UINT8 Default, UINT8 Record);

// TRUE when '[Name]' (any case) stands in Text; NULL Text means the
// installed one.
BOOLEAN IsIniSectionPresent(const CHAR8 *Name, const CHAR8 *Text, UINT32 Length);
// In place: blanks and tabs at both ends, then one pair of enclosing quotes.
void TrimBlanksAndQuotes(CHAR8 *Text);

// The [MessageStringTable] text of Key as a new UTF-16 text (caller frees),
// or Default itself when there is none; NULL when memory runs out.
const CHAR16 *GetMessageString(const CHAR8 *Key, const CHAR16 *Default);
// Prints that text (as an argument, never as the format) and frees it.
VOID PrintMessageString(const CHAR8 *Key, const CHAR16 *Default);

// Sets Key=Value in [Section] of the installed text (adds the section or
// the key when missing). FALSE when memory runs out; the text is then as it was.
BOOLEAN SetProfileString(const CHAR8 *Section, const CHAR8 *Key, const CHAR8 *Value);

void ClearIniRecordBuffers();
void CloseIniRecordBuffers();
// Start of the three tables (PASS_TO_BIOS_TABLES_SIZE bytes).
const CHAR8 *GetIniConfigForBios();
// Appends one [section] [key] [value] entry when it fits in all three
// tables with room left for "[55AA]"; FALSE otherwise.
BOOLEAN AppendIniRecord(const CHAR8 *Section, UINT32 SectionLength, const CHAR8 *Key, UINT32 KeyLength,
                        const CHAR8 *Value);

void SetIniSourceFlag(UINT8 Bit);
UINT8 GetIniSource();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetPassToBiosTablesAtLoad();
