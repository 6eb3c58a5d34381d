// State of one run: the machine, the output streams and the option and state
// record that every layer of the program reads.
#pragma once

#include <cstdint>
#include <cstdio>

#include "dravin64/machine.h"

namespace dravin64 {

// The program's parameter and state record; zeroed at the start of each run.
struct Parameter {
  uint8_t fetch_rom;           // /r given: the run stops after the options
  uint8_t cmd_port;            // command/status port of the selected pair
  uint8_t data_port;           // data port of the selected pair
  uint8_t block_count;         // 64 KB blocks of the EC flash, 1 to 4
  uint8_t burn_in;             // /bi given: the run stops after the options
  uint8_t port_select;         // the number given to SetIO_Port
  uint8_t autoload;            // /ad, /an, /af: 'd', 'n' or 'f'
  uint8_t after_flash;         // /c, /h, /w: the letter
  uint8_t after_flash_seconds; // the digit after it
};

struct Context {
  Machine& machine;
  std::FILE* out;  // standard output
  std::FILE* err;  // standard error
  Parameter gParameter{};
};

// printf to the run's standard output.
void Print(Context& ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace dravin64
