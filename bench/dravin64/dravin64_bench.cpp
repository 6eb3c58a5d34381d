// A whole dravin64 run against the simulated EC: read the image, erase,
// blank-check, write and verify, up to the shutdown command. The target is
// about one second of CPU for a 256 KiB image.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "sim_machine.h"

namespace {

void WholeRun(benchmark::State& state) {
  const size_t image_size = static_cast<size_t>(state.range(0));
  ec_test::TempDir dir;
  const std::string path = dir.Write("ec.bin", ec_test::MakeImage(image_size));
  for (auto _ : state) {
    state.PauseTiming();
    auto sim = std::make_unique<sim_ec::EcMachine>(4);
    state.ResumeTiming();
    const ec_test::RunResult run = ec_test::RunDravin64(*sim, {"-f", path});
    if (run.exit_code != 0 || run.out.find("Verfied success") == std::string::npos) {
      state.SkipWithError("the run did not verify");
      break;
    }
    benchmark::DoNotOptimize(run);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image_size));
}

BENCHMARK(WholeRun)->Arg(256 * 1024)->Arg(65537)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
