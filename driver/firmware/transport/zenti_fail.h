// The failing exit of the ZENTI function wrappers and the operations above
// them: the exit reasons they share and the trace of the exit.
#pragma once

#include "base/log.h"
#include "uefi/base.h"

inline constexpr const CHAR16 *kZentiInputNull = u"Input buffer is NULL";
inline constexpr const CHAR16 *kZentiCallDriverFailed = u"Call driver failed";
inline constexpr const CHAR16 *kZentiNotSuccess = u"BIOS return not success";
inline constexpr const CHAR16 *kZentiFailed = u"ZENTI failed";

// Traces the exit with Reason and answers FALSE.
inline BOOLEAN ZentiFail(const CHAR8 *Name, const CHAR16 *Reason) {
  TraceExit(Name, Reason);
  return FALSE;
}
