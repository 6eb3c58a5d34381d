/*
 * Closes an owned descriptor when it is destroyed or overwritten; a moved-from descriptor holds -1
 * and closes nothing.
 */
#include "descriptor.h"

#include <unistd.h>

#include <utility>

namespace input_files {

Descriptor::~Descriptor() {
  if (fd_ >= 0) close(fd_);
}

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

}  // namespace input_files
