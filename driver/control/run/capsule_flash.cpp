#include "control/run/capsule_flash.h"

// No update route exists yet: the run does not finish.
BOOLEAN EFIAPI UefrUzuviMain() { return FALSE; }
