#pragma once
// The boxes every register shares: the error report after a failed file open or close, the
// refusal of a number the records cannot hold, and the question before a record is deleted.
#include <cstdint>

// "The Following Error Has Occured:" with "ErrorCode: %d" (the low 8 bits of the code).
void ReportError(uint8_t code);

// Fetches the pending outcome of the last open, create or close into LastIOError and reports
// it (ReportError) when it is not 0; true when it was 0.
bool IOResultOk();

// "Amount out of range: ...": an entry or an operation refused before anything was written,
// because a number it would store lies outside what the records can hold.
void ReportOutOfRange();

// "Are you sure you want to delete record # %d"; true for Yes.
bool ConfirmDeleteRecord(int32_t record);
