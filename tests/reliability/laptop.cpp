#include "reliability/laptop.h"

namespace reliability_test {

Laptop::Laptop() : dir_("laptop"), fe_([this](const std::string &message) { problems_.push_back("front end: " + message); }) {
  sim::SetFailureHandler([this](const std::string &message) { problems_.push_back("simulated platform: " + message); });
}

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
  if (fe_.LoadDriver(slots).status != EFI_SUCCESS) problems_.push_back("the driver did not load");
}

bool Laptop::RunShell(std::vector<std::u16string> arguments) {
  front_end::ShellSetup setup;
  setup.volume = volume_;
  setup.arguments = std::move(arguments);
  return fe_.RunShell(setup);
}

}  // namespace reliability_test
