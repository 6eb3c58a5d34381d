// BiosParameterList: the upper-case words handed to the firmware with
// ZENTI 19h, built during a run. While it is built each word is followed by
// '#'; finished, each '#' is a NUL and FFh follows the last word.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 BIOS_PARAMETER_LIST_SIZE = 100;
inline constexpr UINT8 BIOS_PARAMETER_LIST_END = 0xFF;

// Appends Word, upper-cased, and a '#'. A word that would leave no room to
// finish the list (every '#' a NUL, then FFh) is refused: FALSE.
BOOLEAN AddBiosParameter(const CHAR8 *Word);
// Turns every '#' into NUL and writes FFh after the last word (one NUL and
// FFh when there is none).
VOID FinishBiosParameterList();
// "ECCMD" and "MFG" where the options or the images call for them, then
// FinishBiosParameterList.
VOID AddDefaultBiosParameters();
// Empties the list: each run builds its own.
VOID ResetBiosParameterList();
// The list as it stands; the 19h exchange writes the firmware's answer over
// it.
UINT8 *GetBiosParameterList();

// Length of a finished list up to and including its FFh; the whole size
// when no FFh lies within it.
UINT32 BiosParameterListLength(const UINT8 *List);

// One 19h exchange, with the own-routine retry rule: the first 100 bytes of
// List go to the firmware and its answer comes back into Answer (also after
// a failing status). FALSE when either is NULL, a copy fails or the last
// status is not 00h.
BOOLEAN Zenti_19h(const UINT8 *List, UINT8 *Answer);
// Counts the answered words (the NULs before FFh) and logs them.
BOOLEAN ProcessBiosReturnParameterString(const UINT8 *List);
// The finished parameter list through ZENTI 19h and the firmware's answer
// logged; the run goes on whatever it answers.
BOOLEAN PassParameterStringToBios();
