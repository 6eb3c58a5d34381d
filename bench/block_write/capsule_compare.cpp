/*
 * Runs one BIOS update twice and compares the two runs. The shell run reads BIOS.BIN and
 * platform.ini from a temporary volume; the capsule run takes the image and the same INI from the
 * slot area. Each run happens in a forked child that builds its own front end and firmware on a
 * copy of the board whose flash holds the old image. The child gathers what it saw into RunCounts
 * and sends it to the parent through a pipe. The parent prints both runs and checks that the
 * calls, the flash contents and the progress reports agree.
 */
#include "capsule_compare.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "front_end/front_end.h"
#include "sim/firmware/flash_store.h"
#include "sim/firmware/simulated_firmware.h"
#include "sim/uefi/capsule_progress.h"

namespace bench {
namespace {

// What one run left, passed from the child process that made it.
struct RunCounts {
  // The struct crosses the pipe as raw bytes, so it must keep only plain values, with no pointers
  // or owning members.
  bool result = false;
  bool flashHoldsImage = false;
  uint64_t reads = 0;     // 14h
  uint64_t writes = 0;    // 15h
  uint64_t smis = 0;      // every taken call
  uint64_t progressCalls = 0;
  uint8_t lastProgress = 0;
  // Starts true and is cleared by any figure lower than the one before it, so no reports, or only
  // one, leave it at 1.
  uint8_t progressRises = 1;  // no figure below the one before
};

RunCounts RunOnce(bool capsule, const sim::Board &board, const std::vector<uint8_t> &old,
                  const std::vector<uint8_t> &image) {
  RunCounts counts;
  front_end::FrontEnd front([](const std::string &message) { std::fprintf(stderr, "front end: %s\n", message.c_str()); });
  // A copy, so the caller's board is left untouched; only the copy's flash is loaded with the old
  // image.
  sim::Board served = board;
  served.flash.contents = old;
  sim::SimulatedFirmware firmware(front.Platform(), served);
  // Named by the child's pid, so each child gets its own directory; it is removed again at the end
  // of RunOnce.
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("trevok-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  sim::Volume &volume = front.AddVolume(directory);

  image_slots::SlotArea slots;
  const std::string ini = "[FlashComplete]\nAction=2\n";
  // Only the capsule run installs the progress protocol, and the figures read below come from that
  // protocol.
  if (capsule) {
    slots.setData(image_slots::SlotId::Bios, image);
    slots.setData(image_slots::SlotId::Ini, std::vector<uint8_t>(ini.begin(), ini.end()));
    front.Platform().InstallCapsuleProgress();
  } else {
    std::ofstream(directory / "platform.ini") << ini;
    std::ofstream(directory / "BIOS.BIN", std::ios::binary)
        .write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  // When the driver does not load, result stays false, but the flash and call counts are still
  // gathered and returned.
  if (front.LoadDriver(slots).status == EFI_SUCCESS) {
    if (capsule) {
      counts.result = front.RunCapsule();
    } else {
      front_end::ShellSetup setup;
      setup.volume = &volume;
      setup.arguments = {u"BIOS.BIN"};
      counts.result = front.RunShell(setup);
    }
  }
  const sim::Board &after = firmware.board();
  counts.reads = after.flash.counters.Smis(0x14);
  counts.writes = after.flash.counters.Smis(0x15);
  // The total of every taken call, of any function.
  counts.smis = firmware.handler().TakenFunctions().size();
  counts.flashHoldsImage = sim::FlashImage(after.flash) == image;
  if (const sim::CapsuleProgress *progress = front.Platform().Progress()) {
    const std::vector<uint8_t> &figures = progress->Calls();
    counts.progressCalls = figures.size();
    if (!figures.empty()) counts.lastProgress = figures.back();
    for (size_t i = 1; i < figures.size(); ++i)
      if (figures[i] < figures[i - 1]) counts.progressRises = 0;
  }
  std::filesystem::remove_all(directory);
  return counts;
}

// Each run in a child process: the driver's module globals start fresh, as
// after a driver load.
bool RunInChild(bool capsule, const sim::Board &board, const std::vector<uint8_t> &old,
                const std::vector<uint8_t> &image, RunCounts *counts) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return false;
  // Flushes stdio before forking so that text still buffered in the parent is not written a second
  // time by the child.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(pipeEnds[0]);
    const RunCounts result = RunOnce(capsule, board, old, image);
    // A short write makes the child exit with 1; _exit skips the exit handlers and stdio flushing
    // inherited from the parent.
    const bool sent = ::write(pipeEnds[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  const bool received = ::read(pipeEnds[0], counts, sizeof *counts) == static_cast<ssize_t>(sizeof *counts);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Fails on a short read, a child that did not exit normally, or a child whose send failed.
  return received && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Print(const char *name, const RunCounts &counts) {
  std::printf("  %-13s result %s, SMIs %llu, 14h %llu, 15h %llu, progress reports %llu (last %u)\n", name,
              counts.result ? "TRUE" : "FALSE", static_cast<unsigned long long>(counts.smis),
              static_cast<unsigned long long>(counts.reads), static_cast<unsigned long long>(counts.writes),
              static_cast<unsigned long long>(counts.progressCalls), counts.lastProgress);
}

}  // namespace

bool CompareCapsuleWithShellRun(const sim::Board &board, const std::vector<uint8_t> &old,
                                const std::vector<uint8_t> &image, uint32_t blocks) {
  std::printf("\n== the same image by a shell run and by a capsule run (fresh driver each)\n");
  RunCounts shell, capsule;
  // The shell run goes first; if it fails, the capsule run is not started and no counts are
  // printed.
  if (!RunInChild(false, board, old, image, &shell) || !RunInChild(true, board, old, image, &capsule)) {
    std::printf("  [MISSED] a run did not finish\n");
    return false;
  }
  Print("shell run", shell);
  Print("capsule run", capsule);

  // A false pass result in either run misses the comparison, even when every count matches.
  bool ok = shell.result && capsule.result;
  auto target = [&ok](bool met, const char *what) {
    std::printf("  [%s] %s\n", met ? "met" : "MISSED", what);
    ok = ok && met;
  };
  target(shell.flashHoldsImage && capsule.flashHoldsImage, "both flashes hold the image");
  target(capsule.reads == shell.reads && capsule.writes == shell.writes,
         "the capsule run's 14h and 15h equal the shell run's");
  // One figure per block of the pass, then 100 with the completion: the
  // reports go to the protocol, not through an SMI.
  target(capsule.progressCalls == uint64_t{blocks} + 1 && capsule.lastProgress == 100 && capsule.progressRises,
         "one rising progress figure per block, then 100");
  return ok;
}

}  // namespace bench
