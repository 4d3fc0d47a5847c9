#pragma once
// The boxes every register shares: the error report after a failed file open or close, the
// refusal of a number the records cannot hold, and the question before a record is deleted.
#include <cstdint>
#include <string>
#include <string_view>

// "The Following Error Has Occured:" with "ErrorCode: %d" (the low 8 bits of the code), and
// below them, when the file is known, the file and the cause in plain words, then `after`
// (what became of the change, say). A box too small for it all grows.
void ReportError(uint8_t code);
void ReportError(uint8_t code, const std::string& path, std::string_view after = {});

// Fetches the pending outcome of the last open, create or close of the file at `path` into
// LastIOError and reports it (ReportError) when it is not 0; true when it was 0.
bool IOResultOk(const std::string& path);

// "Amount out of range: ...": an entry or an operation refused before anything was written,
// because a number it would store lies outside what the records can hold.
void ReportOutOfRange();

// "Are you sure you want to delete record # %d"; true for Yes.
bool ConfirmDeleteRecord(int32_t record);
