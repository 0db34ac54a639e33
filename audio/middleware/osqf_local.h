// What the file handles and their archive partitions share inside the layer.
#pragma once

#include "audio/middleware/osqf.h"

// Opens a sector range of a file as an archive entry (recorded as such in
// the command history); with wait, blocks until the file is open and gives
// null when it cannot be. Caller holds the library lock.
_osq_fs* osqf_OpenEntry(const char* name, s32 attr, s32 start_sct, s32 nsct, bool wait);

// Forgets every partition and any load in progress (load status 1, no
// current partition). Part of the layer's first init and last finish.
void osqf_PtClear();
