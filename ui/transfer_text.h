#pragma once
// Reading an input line's text back from a dialog's transfer record.
#include <cstddef>
#include <string>

#include "tv/core/view.h"

// The text at `index` of a transfer record; empty where the record is shorter or holds no
// text there.
std::string TextAt(const TTransferRecord& rec, std::size_t index);
