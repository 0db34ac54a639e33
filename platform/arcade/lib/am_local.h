// Shared by the platform library's modules.
#pragma once

#include <string>

// Writes a failure message to standard error when the module's debug level
// is 1 or more.
void amDebugPrint(int debugLevel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The sensor file of a hardware-monitor channel (0-11) under the root
// prefix; empty for any other channel.
std::string amHmChannelPath(int channel);

// True on the `real` back-end; otherwise reports that what was refused and
// returns false. Every host call of a real back-end asks first.
bool amRealBackendAllows(const char* what);
