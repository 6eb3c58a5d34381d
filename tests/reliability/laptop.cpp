/*
 * Gives a test one simulated laptop: a temporary directory for its files, a front end, and, after
 * Start(), the simulated firmware and the loaded driver. Problems from the front end and from the
 * simulated platform's global failure handler are collected in problems_ rather than failing the
 * test. Start() records the memory counts that PagesLeftBehind() and PoolBlocksLeftBehind()
 * compare against after Unload().
 */
#include "reliability/laptop.h"

namespace reliability_test {

// Members are built in declaration order, so problems_ already exists when fe_ takes a lambda that
// appends to it.
Laptop::Laptop() : dir_("laptop"), fe_([this](const std::string &message) { problems_.push_back("front end: " + message); }) {
  sim::SetFailureHandler([this](const std::string &message) { problems_.push_back("simulated platform: " + message); });
}

// The failure handler is global. Clearing it stops it from calling into a destroyed Laptop, and it
// also removes any handler installed after this one.
Laptop::~Laptop() { sim::SetFailureHandler({}); }

void Laptop::WriteFile(const std::string &name, const Bytes &bytes) {
  trevok_test::WriteHostFile(dir_.Path() / name, std::string(bytes.begin(), bytes.end()));
}

void Laptop::WriteFile(const std::string &name, const std::string &text) {
  trevok_test::WriteHostFile(dir_.Path() / name, text);
}

std::optional<std::string> Laptop::ReadFile(const std::string &name) { return trevok_test::ReadHostFile(dir_.Path() / name); }

void Laptop::Start() {
  firmware_.emplace(fe_.Platform(), board);
  volume_ = &fe_.AddVolume(dir_.Path());
  // The counts are taken after the firmware and volume are set up but before LoadDriver. That way
  // only what the load and the later runs allocate counts as left behind.
  pagesBeforeLoad_ = platform().Memory().PagesInUse();
  poolBlocksBeforeLoad_ = platform().Memory().PoolBlocksInUse();
  const sim::LoadResult load = fe_.LoadDriver(slots);
  if (load.status != EFI_SUCCESS) problems_.push_back("the driver did not load");
  driver_ = load.handle;
}

EFI_STATUS Laptop::Unload() { return platform().UnloadImage(driver_); }

uint64_t Laptop::PagesLeftBehind() {
  const uint64_t now = platform().Memory().PagesInUse();
  // The subtraction is clamped at zero: with 10 pages before and 8 now, the result is 0, not a
  // wrapped unsigned value.
  return now > pagesBeforeLoad_ ? now - pagesBeforeLoad_ : 0;
}

uint64_t Laptop::PoolBlocksLeftBehind() {
  const uint64_t now = platform().Memory().PoolBlocksInUse();
  return now > poolBlocksBeforeLoad_ ? now - poolBlocksBeforeLoad_ : 0;
}

bool Laptop::RunShell(std::vector<std::u16string> arguments) {
  front_end::ShellSetup setup;
  setup.volume = volume_;
  setup.arguments = std::move(arguments);
  return fe_.RunShell(setup);
}

}  // namespace reliability_test
