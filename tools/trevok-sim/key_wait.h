// What trevok-sim says when the driver waits for a key that neither --keys,
// standard input nor --default-key gives: the prompt as the console shows it
// and how to answer it. The simulated console's own report speaks of a test
// script, which a person running the tool does not have.
#pragma once

#include <string>
#include <string_view>

#include "sim/uefi/console_out.h"

namespace simtool {

// The last line of text at or above the console's cursor (the prompt the
// driver waits at), without the blanks and box lines around it; empty when
// the screen holds none.
std::string ShownPrompt(const sim::ConsoleOut &console);

// The problem, for standard error and the summary. readsStandardInput is
// false under --no-input, where a terminal alone would not help.
std::string UnansweredKeyProblem(std::string_view prompt, bool readsStandardInput);

}  // namespace simtool
