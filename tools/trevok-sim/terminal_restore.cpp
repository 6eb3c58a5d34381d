/*
 * Keeps what the signal handler needs in plain globals, so on a signal it only reads that data and
 * makes system calls. NoteRawInput and NoteScreenRestore install the handlers on first use and
 * record what to undo. RestoreInputMode and ForgetScreenRestore clear that record when the normal
 * path has undone the change, so a later signal undoes nothing twice.
 */
#include "terminal_restore.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace simtool {

namespace {

// Read by the signal handler: plain data only.
termios savedInput{};
// Set only by NoteRawInput and cleared by RestoreInputMode, so savedInput is applied only while it
// holds a mode.
volatile sig_atomic_t inputRaw = 0;
char screenText[256];
// Zero means there is no screen text to write. It is set last, after the bytes are copied.
volatile sig_atomic_t screenTextSize = 0;
volatile sig_atomic_t screenFd = -1;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Undoes both changes, then puts back the default action and raises the same signal again, so the
// process ends with that signal's usual status.
void OnSignal(int signal) {
  RestoreInputMode();
  if (screenTextSize > 0 && screenFd >= 0) {
    [[maybe_unused]] const ssize_t written = write(screenFd, screenText, static_cast<size_t>(screenTextSize));
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  // Set before the loop, so a second Note call does not install the handlers again.
  installed = true;
  for (const int signal : kSignals) {
    // A signal ignored when the program started (nohup) stays ignored.
    if (std::signal(signal, OnSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
}

}  // namespace

void NoteRawInput(const termios &saved) {
  InstallHandlers();
  savedInput = saved;
  inputRaw = 1;
}

void RestoreInputMode() {
  if (inputRaw) tcsetattr(STDIN_FILENO, TCSANOW, &savedInput);
  inputRaw = 0;
}

void NoteScreenRestore(int fd, std::string_view text) {
  InstallHandlers();
  // Cleared before the copy, so a signal that comes during the copy writes nothing half-copied.
  screenTextSize = 0;
  // Keeps one byte less than the buffer. For example, a 300-byte text is cut to 255.
  const size_t size = text.size() < sizeof screenText ? text.size() : sizeof screenText - 1;
  std::memcpy(screenText, text.data(), size);
  screenFd = fd;
  screenTextSize = static_cast<sig_atomic_t>(size);
}

void ForgetScreenRestore() { screenTextSize = 0; }

}  // namespace simtool
