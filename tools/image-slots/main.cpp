/*
 * Passes the command-line arguments, without the program name, to runSlotsTool and returns its
 * exit code.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "image_slots/slots_tool.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return image_slots::runSlotsTool(args, std::cout, std::cerr);
}
