#pragma once
// The error report every register uses after a failed file open or close.
#include <cstdint>

// "The Following Error Has Occured:" with "ErrorCode: %d" (the low 8 bits of the code).
void ReportError(uint8_t code);
