#include "dravin64/run.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "dravin64/ec_port.h"
#include "dravin64/flash_commands.h"
#include "dravin64/flash_geometry.h"
#include "dravin64/options.h"

namespace dravin64 {
namespace {

constexpr uint16_t kFirstPort = 0x60;  // 60h to 67h: the pairs 60h/64h and 62h/66h
constexpr uint16_t kPortCount = 8;
constexpr const char* kShutdownCommand = "sudo shutdown -h now";

void ReportPortRefusal(Context& ctx, int error) {
  std::fprintf(ctx.err, "ioperm: %s\n", std::strerror(error));
}

// Opens a regular file for reading, or gives nullptr. Anything else (a
// directory, a device, a FIFO or a socket) has no size to take, and a FIFO
// would block the open or the read for ever: it is checked before the open,
// the open never waits, and what was opened is checked again.
std::FILE* OpenRegularFile(const char* file_name) {
  struct stat status {};
  if (stat(file_name, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  const int fd = open(file_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  std::FILE* file = nullptr;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

// Reads the whole image file. False (after its message) when it cannot be
// opened as a regular file, is empty or larger than the flash, or cannot be
// read whole.
bool ReadImage(Context& ctx, const char* file_name, std::vector<uint8_t>& image) {
  if (file_name == nullptr) {
    Print(ctx, "Error in opening file (no -f or --filename given)");
    return false;
  }
  std::FILE* file = OpenRegularFile(file_name);
  if (file == nullptr) {
    Print(ctx, "Error in opening file %s", file_name);
    return false;
  }
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  Print(ctx, "\n\rfile size = %ld bytes\n\r", size);
  bool ok = size > 0 && size <= static_cast<long>(kMaxImageSize);
  if (!ok) {
    Print(ctx, "Error: the image must hold 1 to %u bytes (at most %u blocks of 64 KB)\n",
          kMaxImageSize, kMaxBlocks);
  } else {
    image.resize(static_cast<size_t>(size));
    ok = std::fread(image.data(), 1, image.size(), file) == image.size();
    if (!ok) Print(ctx, "Error in reading file %s\n", file_name);
  }
  std::fclose(file);
  return ok;
}

// The pairs 68h/6Ch and 6Ah/6Eh lie outside the ports asked for at start.
int RequestSelectedPair(Context& ctx) {
  const Parameter& p = ctx.gParameter;
  for (const uint8_t port : {p.data_port, p.cmd_port}) {
    if (port >= kFirstPort && port < kFirstPort + kPortCount) continue;
    if (const int error = ctx.machine.RequestPorts(port, 1); error != 0) return error;
  }
  return 0;
}

void ShowAcState(Context& ctx) {
  const uint8_t first = GetECSpace(ctx, kEcSpaceAcState);
  Print(ctx, "AC State(0x%02x)- %x", first, first & 1);
  const uint8_t second = GetECSpace(ctx, kEcSpaceAcState);
  Print(ctx, "2: AC State(0x%02x)- %x", second, second & 1);
}

// Parses -f / --filename; false after the usage line for any other option.
bool ParseFileOption(Context& ctx, int argc, char** argv, const char** file_name) {
  static const option kLongOptions[] = {{"filename", required_argument, nullptr, 'f'},
                                        {nullptr, 0, nullptr, 0}};
  optind = 0;  // glibc: full reset, so each run parses afresh
  int c;
  while ((c = getopt_long(argc, argv, "f:", kLongOptions, nullptr)) != -1) {
    if (c != 'f') {
      Print(ctx, "Usage: %s [...]\n", argv[0]);
      return false;
    }
    *file_name = optarg;
  }
  return true;
}

}  // namespace

void InitVariable(Context& ctx) {
  ctx.gParameter = Parameter{};
  SetIO_Port(ctx, 1);
  CmdEndFlashAndRun(ctx);
  CmdQuitFlashMode(ctx);
  ctx.machine.SleepSeconds(1);
  GetFlashRomSize(ctx);
}

int Dravin64Main(int argc, char** argv, Machine& machine, std::FILE* out, std::FILE* err) {
  Context ctx{machine, out, err};
  const char* file_name = nullptr;
  if (!ParseFileOption(ctx, argc, argv, &file_name)) return kExitStop;

  std::vector<uint8_t> image;
  if (!ReadImage(ctx, file_name, image)) return kExitStop;
  std::vector<uint8_t> read_back(kMaxImageSize);

  if (const int error = machine.RequestPorts(kFirstPort, kPortCount); error != 0) {
    ReportPortRefusal(ctx, error);
    return kExitStop;
  }
  InitVariable(ctx);
  if (argc > 2) {
    if (!AnalysisParameter(ctx, argc, argv, file_name)) {
      Print(ctx, "Please kindly to check your parameter.");
      return kExitStop;
    }
    if (ctx.gParameter.fetch_rom || ctx.gParameter.burn_in) return kExitStop;
    if (const int error = RequestSelectedPair(ctx); error != 0) {
      ReportPortRefusal(ctx, error);
      return kExitStop;
    }
  }
  DummyRead62_66(ctx);
  ShowAcState(ctx);
  IdentityText project{};
  IdentityText version{};
  ShowMBProjectName(ctx, project);
  ShowMBVersion(ctx, version);

  // Each step reports on the console; none of them changes the sequence.
  CmdEntryFlashMode(ctx);
  CmdReadPartID(ctx, image.size());
  CmdErallAll(ctx, image.size());
  BlankingCheck(ctx, image.size());
  CmdWriteFlashData(ctx, image);
  CmdVerifyData(ctx, image, read_back, kMaxImageSize);
  CmdEndFlashAndRun(ctx);
  CmdQuitFlashMode(ctx);
  std::vector<uint8_t>().swap(image);
  std::vector<uint8_t>().swap(read_back);

  Print(ctx, "\n\rReady to shutdown the platform..\n\r");
  std::fflush(out);
  machine.SleepSeconds(3);
  machine.RunShellCommand(kShutdownCommand);
  return kExitDone;
}

}  // namespace dravin64
