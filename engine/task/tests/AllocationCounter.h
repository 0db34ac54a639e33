// Counts the program's heap allocations, for checks that a piece of code
// allocates nothing. Every allocation of the project goes through the C
// allocator's malloc family (operator new and the platform allocator included);
// the program is linked with --wrap for those calls (see CMakeLists.txt).
#pragma once

#include <cstdint>

namespace vrtest {

// Allocations made since the program started, on any thread.
std::uint64_t allocationCount();

}  // namespace vrtest
