// What trevok-sim changes on the terminal (raw key input, the painted
// screen's colours and cursor), undone on every way out: by the code that
// made the change when it ends normally, and by a handler of the interrupt
// and termination signals, which undoes both and then lets the signal end
// the process as it would have.
#pragma once

#include <termios.h>

#include <string_view>

namespace simtool {

// Standard input is in raw mode; `saved` is the mode to go back to.
void NoteRawInput(const termios &saved);
// Restores standard input's mode when raw (safe to call at any time).
void RestoreInputMode();

// On a signal, `text` goes to `fd` (the sequences that reset the colours,
// show the cursor and move it below the screen). Up to 255 bytes.
void NoteScreenRestore(int fd, std::string_view text);
void ForgetScreenRestore();

}  // namespace simtool
