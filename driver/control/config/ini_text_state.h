// The installed platform.ini text shared by the lookup and edit code.
#pragma once

#include "control/config/platform_ini.h"

// IniText: the installed text (NUL after its last byte), its copy with only
// A-Z lower-cased (searched instead of the text), and its length.
struct IniTextState {
  CHAR8 *Text;
  CHAR8 *Lower;
  UINT32 Length;
};
extern IniTextState IniText;

// The one value buffer the getters clear and fill.
extern CHAR8 IniValueBuffer[INI_VALUE_BUFFER_SIZE];

// Open, Name, Close lower-cased into Pattern (terminated); a 0 Open or Close
// is left out. FALSE when that takes more than Max characters.
BOOLEAN FormIniPattern(CHAR8 *Pattern, UINT32 Max, CHAR8 Open, const CHAR8 *Name, CHAR8 Close);
// First Pattern in the lower-case copy within [Start, End).
BOOLEAN FindInIniText(const CHAR8 *Pattern, UINT32 Start, UINT32 End, UINT32 *Offset);
// '[Section]' in the installed text: where the header stands and the body
// that follows it up to the next '[' or the end.
BOOLEAN FindIniSectionBody(const CHAR8 *Section, UINT32 *Header, UINT32 *BodyStart, UINT32 *BodyEnd);

// Message text in the value buffer's style: the escapes \r and \n made CR
// and LF, quotes at both ends dropped (Text, its owner's buffer, changes),
// then a new UTF-16 copy the caller frees; NULL when memory runs out.
CHAR16 *WidenMessageText(CHAR8 *Text);
