/*
 * Formats text with a printf-style format and writes it to the run's output stream, ctx.out.
 */
#include "dravin64/context.h"

#include <cstdarg>

namespace dravin64 {

void Print(Context& ctx, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(ctx.out, format, args);
  va_end(args);
}

}  // namespace dravin64
