// The screen and the log as printers, for code that writes the same lines to
// either: a map shown on request and logged otherwise.
#pragma once

#include "base/console.h"
#include "base/log.h"

struct ScreenPrinter {
  template <typename... Arguments>
  VOID operator()(const CHAR16 *Format, Arguments... Values) const {
    PrintScreenMessage(Format, Values...);
  }
};

struct LogPrinter {
  UINT8 Level;
  template <typename... Arguments>
  VOID operator()(const CHAR16 *Format, Arguments... Values) const {
    LogMessage(Level, Format, Values...);
  }
};
