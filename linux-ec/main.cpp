// dravin64: reprograms the EC flash from an image file and shuts the machine
// down. Runs as root on the real hardware only.
#include <cstdio>

#include "dravin64/run.h"
#include "linux_machine.h"

int main(int argc, char** argv) {
  dravin64::LinuxMachine machine;
  return dravin64::Dravin64Main(argc, argv, machine, stdout, stderr);
}
