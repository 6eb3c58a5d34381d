// One whole run of dravin64, as main runs it: returns the exit code and never
// exits the process. getopt's state is reset at the start, so runs can follow
// each other in one process. argv may be reordered (getopt_long permutes it).
#pragma once

#include <cstdio>

#include "dravin64/context.h"

namespace dravin64 {

inline constexpr int kExitDone = 0;   // the shutdown command was issued
inline constexpr int kExitStop = 1;   // start-up failure, help, /r or /bi

// Zeroes gParameter, selects 62h/66h, resets the EC's flash state, waits a
// second and reads the flash size from EC RAM.
void InitVariable(Context& ctx);

int Dravin64Main(int argc, char** argv, Machine& machine, std::FILE* out, std::FILE* err);

}  // namespace dravin64
