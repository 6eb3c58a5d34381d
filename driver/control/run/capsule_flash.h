// The capsule-mode flash run.
#pragma once

#include "uefi/base.h"

// By-name export: TRUE when the run finished.
BOOLEAN EFIAPI UefrUzuviMain();
