// The installed platform.ini text shared by the lookup and edit code.
#pragma once

#include "control/config/platform_ini.h"

// Where each '[' and each '=' stands in the lower-case copy, in ascending
// order, and the '=' chained by the two characters before them (Heads: the
// first of each chain, Next: the following one, both indices into Equals).
// One block. Not Built: lookups search the text.
inline constexpr UINT32 INI_INDEX_CHAINS = 256;
inline constexpr UINT32 INI_INDEX_NONE = 0xFFFFFFFF;
struct IniTextIndex {
  UINT32 *Opens;
  UINT32 OpenCount;
  UINT32 *Equals;
  UINT32 EqualCount;
  UINT32 *Next;
  UINT32 *Heads;
  BOOLEAN Built;
  // The section header of the last lookup and where its body lies: the keys
  // of a section are read one after another. Gone with the index.
  CHAR8 LastSection[INI_SECTION_PATTERN_MAX + 1];
  BOOLEAN LastFound;
  UINT32 LastHeader;
  UINT32 LastBodyStart;
  UINT32 LastBodyEnd;
};

// IniText: the installed text (NUL after its last byte), its copy with only
// A-Z lower-cased (searched instead of the text), its length and the index
// of the copy.
struct IniTextState {
  CHAR8 *Text;
  CHAR8 *Lower;
  UINT32 Length;
  IniTextIndex Index;
};
extern IniTextState IniText;

// The one value buffer the getters clear and fill.
extern CHAR8 IniValueBuffer[INI_VALUE_BUFFER_SIZE];

// Open, Name, Close lower-cased into Pattern (terminated); a 0 Open or Close
// is left out. FALSE when that takes more than Max characters.
BOOLEAN FormIniPattern(CHAR8 *Pattern, UINT32 Max, CHAR8 Open, const CHAR8 *Name, CHAR8 Close);
// (Re)builds the index after the lower-case copy changed; FALSE when memory
// runs out (the text is then searched).
BOOLEAN BuildIniTextIndex();
void FreeIniTextIndex();
// A pattern that begins with '[' or ends with '=' is looked up through the
// index, with the same first match a search would give.
enum class IniIndexResult : UINT8 { Unanswered, Found, Missing };
IniIndexResult FindInIniIndex(const CHAR8 *Pattern, UINT32 Length, UINT32 Start, UINT32 End, UINT32 *Offset);

// First Pattern in the lower-case copy within [Start, End).
BOOLEAN FindInIniText(const CHAR8 *Pattern, UINT32 Start, UINT32 End, UINT32 *Offset);
// '[Section]' in the installed text: where the header stands and the body
// that follows it up to the next '[' or the end.
BOOLEAN FindIniSectionBody(const CHAR8 *Section, UINT32 *Header, UINT32 *BodyStart, UINT32 *BodyEnd);

// Message text in the value buffer's style: the escapes \r and \n made CR
// and LF, quotes at both ends dropped (Text, its owner's buffer, changes),
// then a new UTF-16 copy the caller frees; NULL when memory runs out.
CHAR16 *WidenMessageText(CHAR8 *Text);

// Back to the values the driver image holds at load (ResetLoadState), one
// per file of this module.
VOID ResetIniLookupAtLoad();
VOID ResetIniTextAtLoad();
