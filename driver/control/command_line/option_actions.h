// What a matched option does: the action of its record, shared by the
// argument parser and the override command.
#pragma once

#include "control/command_line/option_record.h"
#include "uefi/base.h"

// Applies the record's action. Token is the whole token, Value what follows
// the matched word. NULL on success, else the reason it was refused.
const CHAR16 *ApplyOptionAction(const OptionRecord &Record, const CHAR16 *Token, const CHAR16 *Value);
