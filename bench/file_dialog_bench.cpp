// The work behind the file dialog and the message boxes: listing a large data directory
// (the dialog rereads it on every directory or filter change) and laying out box texts
// (done on every redraw).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tv/core/text_layout.h"
#include "tv/dialogs/directory_scan.h"
#include "tv/dialogs/file_path.h"

namespace {

// A temporary directory with `files` checkbooks, as many other files and a few folders.
class TempBooks {
 public:
  explicit TempBooks(int files) {
    for (int i = 0; i < files; ++i) {
      Touch(dir_.File("BOOK" + std::to_string(i) + (i % 2 ? ".CKB" : ".ckb")));
      Touch(dir_.File("other" + std::to_string(i) + ".txt"));
    }
    for (int i = 0; i < 10; ++i)
      std::filesystem::create_directory(dir_.File("dir" + std::to_string(i)));
  }
  const std::string& Dir() const { return dir_.Path(); }

 private:
  static void Touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) ::close(fd);
  }
  ScratchDir dir_{"tw_bench_books_"};
};

void BM_ScanDirectory(benchmark::State& state) {
  TempBooks books(static_cast<int>(state.range(0)));
  size_t listed = 0;
  for (auto _ : state) {
    auto entries = ScanDirectory(books.Dir(), "*.CKB");
    listed = entries.size();
    benchmark::DoNotOptimize(entries.data());
  }
  state.counters["entries"] = static_cast<double>(listed);
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_ScanDirectory)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_WildMatch(benchmark::State& state) {
  const std::string name = "a-rather-long-checkbook-name-for-the-household.ckb";
  for (auto _ : state) benchmark::DoNotOptimize(WildMatch("*.CKB", name));
}
BENCHMARK(BM_WildMatch);

void BM_LayoutText(benchmark::State& state) {
  // The longest text a box can be given: 255 characters, wrapped into a 35-column box.
  std::string text = "\x03";
  while (text.size() < 255) text += "word ";
  text.resize(255);
  for (auto _ : state) benchmark::DoNotOptimize(LayoutText(text, 35, 4));
}
BENCHMARK(BM_LayoutText);

}  // namespace

BENCHMARK_MAIN();
