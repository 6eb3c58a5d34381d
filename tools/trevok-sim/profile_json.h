// The JSON text of a board profile, parsed strictly: a fault in the text is
// reported with its line and column, and a key given twice in one object is
// refused (JSON readers would silently keep one of the two values).
#pragma once

#include <string_view>

#include "profile_fields.h"

namespace simtool {

// Comments are allowed. Throws ProfileError ("profile: ...").
Json ParseProfileJson(std::string_view text);

}  // namespace simtool
