#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "store/full_io.h"
#include "store/history_check.h"
#include "store/history_diff.h"
#include "store/history_format.h"
#include "store/history_hash.h"
#include "store/history_load.h"
#include "store/history_log.h"
#include "store/shared_file.h"
#include "store/transaction.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"

namespace store::history_log {

using namespace history_format;  // NOLINT: the layout is this file's vocabulary
using namespace history_diff;    // NOLINT: and so are the stretches and moves
using namespace history_check;   // NOLINT: and a step against the files

void History::Prepare(const std::vector<SharedFile*>& files) {
  Wait();
  pending_.clear();
  why_.clear();
  written_ = 0;
  syncError_ = 0;
  if (fd_ < 0 || undoWriting_ || files.size() > kMaxFiles) return;
  std::vector<std::string> names;
  std::string joined;
  if (!NamesHere(files, names, joined)) return;
  const std::time_t time = sys::Os().Now();
  moveCount_ = 0;
  std::string text = label.empty() ? "Change of " + joined : label;
  if (text.size() > 255) text.resize(255);
  Writer w;
  w.out.swap(head_);  // its room, kept from the step before
  w.out.clear();
  w.Int(static_cast<uint64_t>(time), 8);
  w.Text(text);
  w.Int(files.size(), 1);
  bool read = true;
  for (std::size_t i = 0; i < files.size() && read; ++i) read = PrepareFile(w, *files[i], names[i]);
  head_ = std::move(w.out);
  if (!read) {
    why_ = "its files could not be read for the undo history";
    return;
  }
  pendingKind_ = version_ == 2 ? kMovingStepRecord : kStepRecord;
  pendingTime_ = time;
  pendingLabel_ = std::move(text);
  if (moveCount_ == 0) FinishStep();
  StartWorker();
}

bool History::NamesHere(const std::vector<SharedFile*>& files, std::vector<std::string>& names,
                        std::string& joined) const {
  for (SharedFile* file : files) {
    // A file outside the data directory cannot be named safely by a bare name: such an
    // operation leaves no step (and the steps before it no longer match its files).
    std::string name;
    if (!InDirectory(file->AbsolutePath(), name)) return false;
    joined += joined.empty() ? "" : ", ";
    joined += name;
    names.push_back(std::move(name));
  }
  return true;
}

void History::StartWorker() {
  // The moves are worked out, and the step written and synced, while the operation writes its
  // journal and its files; Record waits for it. A step on disk before its change is harmless:
  // over files that never changed it stands undone. Without a thread to be had, Record
  // writes it.
  try {
    worker_ = std::jthread([this] {
      if (moveCount_ != 0) FinishStep();
      StoreStep();
    });
  } catch (const std::system_error&) {
    if (moveCount_ != 0) FinishStep();
  }
}

bool History::PrepareFile(Writer& w, SharedFile& file, const std::string& name) {
  const bool secondLayout = version_ == 2;
  const off_t sizeBefore = file.DiskSize();
  const off_t sizeAfter = file.Size();
  w.Text(name);
  w.Int(static_cast<uint64_t>(sizeBefore), 8);
  w.Int(static_cast<uint64_t>(sizeAfter), 8);
  if (sizeAfter <= kWholeFileCheck) {
    std::vector<uint8_t> whole(static_cast<std::size_t>(sizeAfter));
    if (!file.Read(0, whole.data(), whole.size())) return false;
    w.Int(1, 1);
    w.Int(Hash(kHashSeed, whole.data(), whole.size()), 8);
  } else {
    w.Int(0, 1);
    w.Int(0, 8);
  }
  SharedFile::Move m;
  // A move past the end the file had (nothing the program does) is kept as plain stretches.
  if (!secondLayout || !file.NotedMove(m) || sizeBefore > kInMemory || sizeAfter > kInMemory ||
      m.to > sizeBefore) {
    if (secondLayout) w.Int(0, 1);
    StretchOut out(w, secondLayout);
    for (const SharedFile::ChangedStretch& c : file.Changes())
      out.Add(c.offset, c.before.data(), c.before.size(), c.after.data(), c.after.size());
    out.Finish();
    return true;
  }
  // The file as it was and as it is now, from the first byte either of them or the move
  // changes; the rest of this file's part of the step is found by the step's worker.
  return PrepareMove(w.out.size(), file, m);
}

bool History::PrepareMove(std::size_t at, SharedFile& file, const SharedFile::Move& m) {
  const off_t sizeBefore = file.DiskSize();
  const off_t sizeAfter = file.Size();
  if (moveCount_ == moveJobs_.size()) moveJobs_.emplace_back();
  MoveJob& job = moveJobs_[moveCount_++];
  job.at = at;
  job.move = m;
  job.lo = std::min({file.FirstChange(), m.from, m.to});
  job.sizeBefore = sizeBefore;
  job.midLength = static_cast<std::size_t>(std::max(sizeBefore, m.to + m.length) - job.lo);
  job.nowLength = static_cast<std::size_t>(sizeAfter - job.lo);
  // The buffers stay from one operation to the next: fresh pages cost more than the copies.
  const auto beforeLength = static_cast<std::size_t>(sizeBefore - job.lo);
  if (!file.KeptBytes(false, job.lo, beforeLength, job.before)) {
    if (job.copy.size() < beforeLength) job.copy.resize(beforeLength);
    if (!file.ReadBefore(job.lo, job.copy.data(), beforeLength)) return false;
    job.before.assign(1, {job.copy.data(), beforeLength});
  }
  if (!file.KeptBytes(true, job.lo, job.nowLength, job.after)) {
    if (job.now.size() < job.nowLength) job.now.resize(job.nowLength);
    if (!file.Read(job.lo, job.now.data(), job.nowLength)) return false;
    job.after.assign(1, {job.now.data(), job.nowLength});
  }
  return true;
}

void History::FinishStep() {
  Writer w;
  w.out.swap(pending_);  // its room, kept from the step before
  w.out.clear();
  std::size_t copied = 0;
  for (std::size_t k = 0; k < moveCount_; ++k) {
    MoveJob& job = moveJobs_[k];
    w.Bytes(head_.data() + copied, job.at - copied);
    copied = job.at;
    if (!EncodeMove(w, job)) {
      pending_ = std::move(w.out);
      pending_.clear();
      why_ = "its step could not be worked out";
      return;
    }
  }
  w.Bytes(head_.data() + copied, head_.size() - copied);
  if (w.out.size() <= kMaxBody) {
    pending_ = std::move(w.out);
  } else {
    why_ = "it is too large for the undo history";
  }
}

void History::Record() {
  Wait();
  if (fd_ < 0) return;
  if (pending_.empty()) {
    unkept_ = std::move(why_);
    why_.clear();
    return;
  }
  const Entry e{nextNumber_,  end_,         false,        static_cast<uint32_t>(pending_.size()),
                pendingKind_, pendingTime_, pendingLabel_};
  if (written_ == 0 && syncError_ == 0) StoreStep();  // no worker could be had
  const int err = syncError_;
  pending_.clear();  // keeps its room for the next step, unless a rare large one
  if (pending_.capacity() > std::size_t{4} << 20) pending_ = {};
  if (err != 0) {
    if (written_ != 0) sys::Os().FTruncate(fd_, end_);
    written_ = 0;
    unkept_ = UnwrittenHistory(err);
    return;
  }
  end_ += static_cast<off_t>(written_);
  ++records_;
  written_ = 0;
  ++nextNumber_;
  steps_.resize(applied_);
  steps_.push_back(e);
  ++applied_;
  const auto here = static_cast<std::size_t>(
      std::count_if(steps_.begin(), steps_.end(), [](const Entry& s) { return !s.older; }));
  // The kept steps are not written again: once the history holds as many, it becomes the
  // older file (whose steps, the oldest, go) and a new one begins. Undo and Redo marks
  // alone, or steps dropped by an Undo, still end in the history written again.
  if ((version_ != 2 || here < kKeptSteps || !Rotate()) && records_ >= kCompactAt) Compact();
}

}  // namespace store::history_log
