// The one formatting engine behind every printer of print.h: output and format
// characters may each be CHAR8 or CHAR16.
#pragma once

#include "uefi/base.h"

namespace uefi_lib {

template <typename Out, typename Fmt>
UINTN FormatText(Out *Buffer, UINTN BufferSize, const Fmt *Format, va_list Args);

}  // namespace uefi_lib
