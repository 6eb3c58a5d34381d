#include "sim/uefi/platform.h"
