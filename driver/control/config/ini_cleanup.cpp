// Comment removal and line normalisation of a platform.ini text, in place.
#include "control/config/platform_ini.h"

UINT32 RemoveCommentLines(CHAR8 *Text, UINT32 *Size) {
  if (Text == nullptr || Size == nullptr) return 0;
  const UINT32 Length = *Size;
  UINT32 Comments = 0;
  for (UINT32 Start = 0, i = 0; i < Length; ++i) {
    if (Text[i] != '\n') continue;
    if (Text[Start] == ';') ++Comments;
    Start = i + 1;
  }
  if (Comments == 0) return 0;

  // Kept lines move towards the front. A last line without LF gains one; by
  // then at least one comment line (two bytes or more) has gone, so the
  // text never grows.
  UINT32 Out = 0;
  for (UINT32 Start = 0; Start < Length;) {
    UINT32 End = Start;
    while (End < Length && Text[End] != '\n') ++End;
    const UINT32 LineLength = End - Start;
    if (Text[Start] != ';') {
      for (UINT32 i = 0; i < LineLength; ++i) Text[Out++] = Text[Start + i];
      Text[Out++] = '\n';
    }
    Start = End + 1;
  }
  *Size = Out;
  return Comments;
}

void NormalizeIniLines(CHAR8 *Text, UINT32 *Size, UINT32 Capacity) {
  if (Text == nullptr || Size == nullptr) return;
  const UINT32 Length = *Size < Capacity ? *Size : Capacity;
  UINT32 Out = 0;
  for (UINT32 Start = 0; Start < Length;) {
    UINT32 End = Start;
    while (End < Length && Text[End] != '\n') ++End;
    const bool HasLineEnd = End < Length;
    // Only blanks are trimmed: tabs and the CR of a CR LF line stay.
    UINT32 First = Start, Last = End;
    while (First < Last && Text[First] == ' ') ++First;
    while (Last > First && Text[Last - 1] == ' ') --Last;
    // Blanks before and after every '=' go. Out never passes First, so the
    // line is rewritten in place.
    const UINT32 LineOut = Out;
    for (UINT32 i = First; i < Last; ++i) {
      const CHAR8 C = Text[i];
      if (C == '=') {
        while (Out > LineOut && Text[Out - 1] == ' ') --Out;
      } else if (C == ' ' && Out > LineOut && Text[Out - 1] == '=') {
        continue;
      }
      Text[Out++] = C;
    }
    // Every line ends with one LF; the last line's only when it fits.
    if (HasLineEnd || Out < Capacity) Text[Out++] = '\n';
    Start = End + 1;
  }
  *Size = Out;
}
