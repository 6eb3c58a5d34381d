// What each flash run starts from, whichever run of the driver load it is.
#pragma once

#include "uefi/base.h"

// No option given: the flags of an earlier run of the same driver load would
// otherwise repeat its queries or force its choices, the region types its
// force-flash options named would stay written, and its parameter words
// would go to the firmware again.
VOID ClearOptionsOfEarlierRun();
