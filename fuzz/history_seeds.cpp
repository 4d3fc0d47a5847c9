// Writes the seed corpus of history_fuzz into the folder it is given (made afresh): undo
// histories the program itself writes over the files of history_files.h, each leaving them
// as they were: steps that change a record, append to one file while changing another, and
// cut a file; all undone, with a Redo and an Undo again, with the last Undo mark lost, with a
// record cut short, and an empty history.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/history_files.h"
#include "store/history.h"
#include "store/history_format.h"
#include "store/shared_file.h"
#include "store/transaction.h"

namespace {

using Bytes = std::vector<uint8_t>;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "history_seeds: %s\n", why.c_str());
  std::exit(1);
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + path.string());
}

std::shared_ptr<store::SharedFile> Open(const std::filesystem::path& path) {
  int code = 0;
  std::shared_ptr<store::SharedFile> file = store::SharedFile::Acquire(path.string(), false, code);
  if (file == nullptr) Fail("cannot open " + path.string() + ": " + std::to_string(code));
  return file;
}

class Seeds {
 public:
  explicit Seeds(std::filesystem::path out) : out_(std::move(out)) {}
  void Keep(const Bytes& history) {
    Bytes sealed = history;
    fuzz_history::Seal(sealed);
    if (sealed != history) Fail("the fuzz target's seal differs from the history's checksum");
    // The target's first byte asks for the seal: kept on the mutations of a seed, it lets
    // them reach the checks behind the checksum.
    // A first byte of 3 has one of its records damaged, the second byte picking which.
    for (const int mode : {1, 3}) {
      Bytes input{static_cast<uint8_t>(mode), static_cast<uint8_t>(count_ * 37)};
      input.insert(input.end(), history.begin(), history.end());
      WriteFile(out_ / ("seed-" + std::to_string(++count_)), input);
    }
  }

 private:
  std::filesystem::path out_;
  int count_ = 0;
};

// A history whose one step changes a stretch of A.CKB at an offset near the top of the
// range, where the offset plus the stretch's length overflows: it must be refused as
// damaged, without the overflow.
Bytes FarStretch() {
  namespace format = store::history_format;
  format::Writer body;
  body.Int(0, 8);  // time
  body.Text("");   // no label
  body.Int(1, 1);  // one file
  body.Text("A.CKB");
  body.Int(440, 8);  // length before
  body.Int(440, 8);  // and after
  body.Int(0, 1);    // no whole-file checksum
  body.Int(0, 8);
  body.Int(1, 4);  // one stretch
  body.Int((uint64_t{1} << 63) - 5, 8);
  body.Int(10, 4);  // 10 bytes before
  body.Int(0, 4);   // none after
  body.out.resize(body.out.size() + 10, 0x44);
  // The first version's layout, where the stretch offset is written whole.
  Bytes history(std::begin(format::kFileMagicV1), std::end(format::kFileMagicV1));
  const Bytes record = format::EncodeRecord(format::kStepRecord, 1, body.out);
  history.insert(history.end(), record.begin(), record.end());
  return history;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Fail("usage: history_seeds FOLDER");
  const std::filesystem::path out = argv[1];
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  char tmpl[] = "/tmp/history-seeds-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) Fail("cannot make a scratch folder");
  const std::filesystem::path dir = tmpl;
  for (const auto& [name, bytes] : fuzz_history::Files()) WriteFile(dir / name, bytes);
  const std::filesystem::path history = dir / store::kHistoryName;
  Seeds seeds(out);
  {
    if (store::OpenHistory(dir.string()) != 0) Fail("cannot open the history");
    std::shared_ptr<store::SharedFile> checks = Open(dir / "A.CKB");
    std::shared_ptr<store::SharedFile> trans = Open(dir / "CARDTRAN.CRD");
    {
      const store::StepLabel label("Edit check in A.CKB");
      store::Transaction op;
      checks->Write(88, Bytes(44, 0x5A));
    }
    {
      const store::StepLabel label("Add card transaction");
      store::Transaction op;
      checks->Write(checks->Size(), Bytes(44, 0x11));
      trans->Write(43, Bytes(9, 0x22));
    }
    {
      store::Transaction op;  // no label: named after its file
      checks->Truncate(checks->Size() - 88);
    }
    for (int i = 0; i < 3; ++i)
      if (!store::UndoStep().written) Fail("an Undo of the seeds was not done");
    seeds.Keep(ReadFile(history));
    if (!store::RedoStep().written || !store::UndoStep().written) Fail("Redo and Undo not done");
    seeds.Keep(ReadFile(history));
    store::CloseHistory();
  }
  Bytes bytes = ReadFile(history);
  for (const auto& [name, want] : fuzz_history::Files())
    if (ReadFile(dir / name) != want) Fail(name + " is not as it was before the steps");
  std::filesystem::remove_all(dir);

  // The last Undo mark lost, as a crash may lose it: the files say where the history stands.
  seeds.Keep(Bytes(bytes.begin(), bytes.end() - fuzz_history::kHeaderSize));
  // A record cut short.
  seeds.Keep(Bytes(bytes.begin(), bytes.end() - fuzz_history::kHeaderSize / 2));
  seeds.Keep(Bytes(bytes.begin(), bytes.begin() + fuzz_history::kFileMagicSize));
  seeds.Keep(FarStretch());
  return 0;
}
