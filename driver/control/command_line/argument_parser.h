// The shell-mode command line: image file name, option pre-passes, the
// joined command text and its options, token by token.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 IMAGE_FILE_NAME_CHARS = 128;  // terminator included
inline constexpr UINT32 COMMAND_TEXT_CHARS = 512;     // terminator included

// Takes the image file name (room for IMAGE_FILE_NAME_CHARS) and the joined
// command text (room for COMMAND_TEXT_CHARS) and parses every option. An
// option that is refused shows the banner and its error; FALSE.
BOOLEAN ProcessArgument(CHAR16 *FileName, CHAR16 *CommandText);

// One option token ("-all", "/ft:1C", ...); FALSE when it is refused.
BOOLEAN ProcessOneArgument(const CHAR16 *Token);
