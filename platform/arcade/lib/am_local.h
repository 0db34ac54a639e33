// Shared by the platform library's modules.
#pragma once

// Writes a failure message to standard error when the module's debug level
// is 1 or more.
void amDebugPrint(int debugLevel, const char* format, ...) __attribute__((format(printf, 2, 3)));
