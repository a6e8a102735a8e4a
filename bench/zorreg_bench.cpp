// Benchmarks of zorreg's .reg import: one large value wrapped over many lines against the same
// bytes in many shorter values, and one value of 2 MiB against one of 1 MiB. Each pair is
// imported in turn in the same run; its counters give both times and their ratio beside the
// limit that a linear import keeps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/zorreg/RegFile.h"
#include "tools/zorreg/RegStore.h"

namespace {

namespace fs = std::filesystem;

// A .reg file of Count binary values of Size bytes each, as zorreg exports it (UTF-16LE,
// lines of about 80 characters).
std::string RegText(int Count, int Size) {
  std::vector<RegFile::TValue> Values;
  unsigned Seed = 12345;
  for (int I = 0; I < Count; ++I) {
    RegFile::TValue V;
    V.Name = "Value" + std::to_string(I);
    V.Type = 3;  // REG_BINARY
    V.Data.resize(static_cast<size_t>(Size));
    for (char& C : V.Data) C = static_cast<char>((Seed = Seed * 1103515245u + 12345u) >> 16);
    Values.push_back(std::move(V));
  }
  return RegFile::FileOf(RegFile::Header() + RegFile::FormatKey("HKEY_CURRENT_USER\\Software\\ZOR\\Bench", Values));
}

double SecondsToImport(const std::string& Text) {
  const auto Start = std::chrono::steady_clock::now();
  RegStore::Import(Text, "bench.reg");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

struct TShape {
  int Count, Size;
};

// Imports Run and Peer in turn; the counters say their times per import and the ratio.
void BM_ImportAgainst(benchmark::State& State, TShape Run, TShape Peer, double Limit) {
  const std::string RunText = RegText(Run.Count, Run.Size), PeerText = RegText(Peer.Count, Peer.Size);
  double RunTime = 0, PeerTime = 0;
  for (auto _ : State) {
    RunTime += SecondsToImport(RunText);
    PeerTime += SecondsToImport(PeerText);
  }
  const auto N = static_cast<double>(State.iterations());
  State.counters["run_ms"] = RunTime * 1e3 / N;
  State.counters["peer_ms"] = PeerTime * 1e3 / N;
  State.counters["ratio"] = RunTime / PeerTime;
  State.counters["limit"] = Limit;
  if (RunTime / PeerTime > Limit) State.SkipWithError("the ratio is over its limit");
}
// The same 2 MiB: a linear import takes about the same time.
BENCHMARK_CAPTURE(BM_ImportAgainst, OneValue2MiB_vs_32Values64KiB, TShape{1, 2 << 20}, TShape{32, 64 << 10}, 1.5)
    ->Unit(benchmark::kMillisecond);
// Twice the bytes in one value: a linear import takes about twice the time.
BENCHMARK_CAPTURE(BM_ImportAgainst, OneValue2MiB_vs_OneValue1MiB, TShape{1, 2 << 20}, TShape{1, 1 << 20}, 2.5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A private registry for the run, removed at the end.
  const auto Stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path Dir = fs::temp_directory_path() / ("zorreg-bench-" + std::to_string(Stamp));
  fs::create_directories(Dir);
  setenv("ZOR_REGISTRY", (Dir / "registry.db").string().c_str(), 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code Ignored;
  fs::remove_all(Dir, Ignored);
  return 0;
}
