// The "MFS" device: memory blocks read as files. A memory file's name is the
// block's address in hexadecimal (at most MFCI_ADDR_DIGITS digits, wide enough
// for this machine's addresses), one separator character and the block's size
// in hexadecimal (at most MFCI_SIZE_DIGITS digits), as in "7f3a1c002000.1400".
// A read is a plain copy done at once; the rest of the last sector is zeros.
//
// Thread rules: called under the kit's library lock, like every device.
// Errors go to the callback given through the device table's error slot
// (obj, text, handle or null).
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/cvfs.h"

constexpr s32 MFCI_MAX_HANDLE = 40;
// Sixteen digits, not eight: a block's address on this 64-bit machine needs
// them all, and a name cut to eight digits would point somewhere else.
constexpr s32 MFCI_ADDR_DIGITS = 16;
constexpr s32 MFCI_SIZE_DIGITS = 8;
constexpr s32 MFCI_NAME_LEN = MFCI_ADDR_DIGITS + 1 + MFCI_SIZE_DIGITS;

const CVFS_DEVIF* mfCiGetInterface();
// Takes a handle for a numbered entry and leaves it empty.
void* mfCiOpenEntry(s32 entry, s32 attr, s32 mode);
