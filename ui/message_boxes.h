#pragma once
// The boxes every register shares: the error report after a failed file open or close, and
// the question before a record is deleted.
#include <cstdint>

// "The Following Error Has Occured:" with "ErrorCode: %d" (the low 8 bits of the code).
void ReportError(uint8_t code);

// "Are you sure you want to delete record # %d"; true for Yes.
bool ConfirmDeleteRecord(int32_t record);
