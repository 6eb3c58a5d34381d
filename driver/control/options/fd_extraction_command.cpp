// The "-extrfd" query command.
#include "control/output/banner.h"
#include "base/console.h"
#include "control/options/fd_extraction.h"
#include "base/log.h"
#include "firmware/images/packages.h"

// Only a package carries images to extract; the pack readers that write
// them out are not in place yet, so a package stops here too.
VOID ExtractFdFromPackage() {
  TraceEnter("ExtractFdFromPackage");
  ShowUtilityBanner(0);
  if (!IsPackage()) {
    PrintScreenMessage(u"\r\n\r\n       Error:\r\n       command -extrFD supports in package mode ONLY.\r\n\r\n\r\n");
    TraceExit("ExtractFdFromPackage", u"Not package mode");
    return;
  }
  TraceExit("ExtractFdFromPackage", u"Pack readers not available");
}
