#pragma once
// An undo history that already holds steps, made by the program's own operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "store/history.h"
#include "store/shared_file.h"
#include "store/transaction.h"
#include "sys/io_result.h"

namespace tw_test {

// `count` steps in the undo history of `dir`, each a change of the first byte of `name` in
// it (made with 44 bytes when missing); the history is closed again after them.
inline void MakeHistorySteps(const std::string& dir, const std::string& name, int count) {
  const std::string path = dir + "/" + name;
  if (!std::ifstream(path)) std::ofstream(path, std::ios::binary) << std::string(44, '\0');
  ASSERT_EQ(store::OpenHistory(dir), sys::kIoOk);
  for (int k = 0; k < count; ++k) {
    int code = -1;
    const auto file = store::SharedFile::Acquire(path, false, code);
    ASSERT_EQ(code, sys::kIoOk);
    store::Transaction op;
    ASSERT_TRUE(file->Write(0, std::vector<uint8_t>{static_cast<uint8_t>(k % 2 + 1)}));
  }
  store::CloseHistory();
}

}  // namespace tw_test
