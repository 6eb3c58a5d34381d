#include "control/shell_flash.h"

// No update route exists yet: the run does not finish.
BOOLEAN EFIAPI ShellFlashMain() { return FALSE; }
