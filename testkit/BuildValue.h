// The build's paths a test program uses (its data directory, the tools it
// runs) are looked up in the program's table rather than compiled in: a path
// differs from clone to clone, and a compile that holds one would miss the
// compiler cache in every new clone. The build includes this header in every
// file of a test program and defines each such macro as a lookup:
// VR_DATA_DIR is ::vrtest::buildValue("VR_DATA_DIR"), a const char* valid for
// the whole run (static initialisers included, as the table is constant).
#pragma once

namespace vrtest {

// The value the build gave `name`; a name it did not give ends the program
// with a message.
const char* buildValue(const char* name);

}  // namespace vrtest
