// Set-up and tear-down of a flash run.
#pragma once

#include "uefi/base.h"

// Releases what a run holds; safe to call any number of times.
VOID FreeResource();
// By-name export, called last by the front end: ends the run with the
// firmware.
VOID EFIAPI EndProgram();
