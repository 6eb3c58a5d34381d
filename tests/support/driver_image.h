// Driver images for the loader (front_end::BuildDriverImage): a small PE32+
// file whose last section holds the slot area a test chose.
#pragma once

#include "front_end/front_end.h"

namespace trevok_test {

using front_end::BuildDriverImage;

}  // namespace trevok_test
