// ZENTI 48h: a secure capsule handed to the firmware, referenced where it
// lies (the piece table) or copied chunk by chunk through the reserved
// memory, and the support probe (capsule size 0).
#pragma once

#include "firmware/update/capsule_block_table.h"
#include "uefi/base.h"

// One call with the capsule referenced in place; a capsule of more than 512
// pieces is refused before any SMI.
BOOLEAN Zenti_48h(const SecureCapsuleRequest *Request, SecureCapsuleAnswer *Answer);
// The chunked form: one call per chunk of the capsule buffer's size, in
// capsule order, stopping at the first refusal. Needs the capsule's bytes.
BOOLEAN Zenti_48hMulti(const SecureCapsuleRequest *Request, SecureCapsuleAnswer *Answer);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetSecureCapsuleTransferAtLoad();
