// Shared by the system-information and network module's files.
#pragma once

#include <string>
#include <vector>

#include "base/platform/Types.h"

// The source name in the module's messages.
constexpr const char* AM_OSINFO_SOURCE = "am_osinfo";

// One eth0 line of the route table; the addresses in network order as the
// kernel prints them.
struct amRouteLine {
  u32 destination;
  u32 gateway;
  u32 flags;
  u32 mask;
};

// The eth0 lines of a route table text, in table order. Lines whose fields
// are missing or not hexadecimal are skipped.
std::vector<amRouteLine> amOsinfoParseRoutes(const char* text);
// The eth0 lines of "/proc/net/route"; false when it cannot be read.
bool amOsinfoReadRoutes(std::vector<amRouteLine>* out);

// The whole file under the root prefix, at most limit bytes; false when it
// cannot be opened.
bool amOsinfoReadFile(const char* platformPath, std::string* out, size_t limit);
