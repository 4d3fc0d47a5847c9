#include "store/history_load.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "sys/env.h"

namespace store {

namespace {

// Names tried for a file set aside before giving up: one per damage found, kept by the user.
constexpr int kAsideNames = 100;

std::string AsideName(const std::string& name, int n) {
  return name + ".damaged-" + std::to_string(n);
}

std::string PathIn(const std::string& dir, const std::string& name) {
  std::string path = dir;
  path += '/';
  path += name;
  return path;
}

// Writes all `n` bytes at `at`; 0, or the errno of the failure (ENOSPC for a write that
// takes nothing).
int PWriteAll(int fd, const uint8_t* bytes, std::size_t n, off_t at) {
  for (std::size_t done = 0; done < n;) {
    const ssize_t w = sys::Os().PWrite(fd, bytes + done, n - done, at + static_cast<off_t>(done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : ENOSPC;
    done += static_cast<std::size_t>(w);
  }
  return 0;
}

// Copies the first `size` bytes of `fd` to `out`, a block at a time; 0, or the errno of the
// failure (EIO for a file that ends early).
int CopyBytes(int fd, int out, off_t size) {
  std::vector<uint8_t> buf(std::size_t{1} << 20);
  for (off_t at = 0; at < size;) {
    const auto want =
        static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(buf.size())));
    const ssize_t got = sys::Os().PRead(fd, buf.data(), want, at);
    if (got <= 0) return got < 0 ? errno : EIO;
    if (const int err = PWriteAll(out, buf.data(), static_cast<std::size_t>(got), at); err != 0)
      return err;
    at += got;
  }
  return 0;
}

}  // namespace

off_t NextRecordAt(int fd, off_t from, off_t size, const uint8_t* magic,
                   const std::function<bool(off_t)>& whole) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::vector<uint8_t> block(kBlock + 3);
  for (off_t at = from; at + 4 <= size;) {
    const auto n =
        static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(block.size())));
    const ssize_t got = sys::Os().PRead(fd, block.data(), n, at);
    if (got < 4) return -1;
    const auto have = static_cast<std::size_t>(got);
    for (std::size_t k = 0; k + 4 <= have; ++k) {
      if (block[k] == magic[0] && std::memcmp(block.data() + k, magic, 4) == 0 &&
          whole(at + static_cast<off_t>(k)))
        return at + static_cast<off_t>(k);
    }
    // The last three bytes may begin a magic the next block ends.
    at += static_cast<off_t>(have - 3);
  }
  return -1;
}

std::string CopyAside(const std::string& dir, const std::string& name, int fd, off_t size,
                      std::string& error) {
  for (int n = 1; n <= kAsideNames; ++n) {
    std::string aside = AsideName(name, n);
    const std::string path = PathIn(dir, aside);
    const int out =
        sys::Os().Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0 && errno == EEXIST) continue;
    if (out < 0) {
      error = std::strerror(errno);
      return {};
    }
    int err = CopyBytes(fd, out, size);
    if (err == 0 && sys::Os().FDataSync(out) != 0) err = errno;
    sys::Os().Close(out);
    if (err != 0) {
      sys::Os().Unlink(path.c_str());
      error = std::strerror(err);
      return {};
    }
    sys::Os().SyncDir(dir);
    return aside;
  }
  error = "every name for it is taken";
  return {};
}

std::string MoveAside(const std::string& dir, const std::string& name, std::string& error) {
  const std::string from = dir + "/" + name;
  for (int n = 1; n <= kAsideNames; ++n) {
    std::string aside = AsideName(name, n);
    if (sys::Os().RenameNoReplace(from.c_str(), PathIn(dir, aside).c_str()) == 0) {
      sys::Os().SyncDir(dir);
      return aside;
    }
    if (errno != EEXIST) {
      error = std::strerror(errno);
      return {};
    }
  }
  error = "every name for it is taken";
  return {};
}

}  // namespace store
