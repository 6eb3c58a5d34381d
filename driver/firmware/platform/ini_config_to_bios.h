// The pass-to-firmware settings (the three tables of section names, key
// names and values) handed to the firmware with ZENTI 1Dh.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
// Buffer 1 of a 1Dh call: where the three tables lie in buffer 2.
struct PassToBiosAddresses {
  UINT32 SectionTable;
  UINT32 KeyNameTable;
  UINT32 ValueTable;
};
static_assert(sizeof(PassToBiosAddresses) == 12);
#pragma pack(pop)

// One 1Dh call; the status goes to *Status when given. FALSE for a NULL
// record, no SMI, or a status other than 00h.
BOOLEAN Zenti_1Dh(PassToBiosAddresses *Addresses, UINT8 *Status);
// Logs the three tables and sends them with 1Dh; the run goes on whatever
// it answers.
BOOLEAN SMI_PassIniConfigToBios();
