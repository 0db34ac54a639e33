// Debug tools around the engine's scene databases: three hooks for the
// engine's create and destroy callbacks that log database names, a mip-map
// check that replaces every mip-mapped DDS image of a database being created
// by an image whose levels are solid colours (so the level the renderer picks
// shows on screen), the legend of those colours, DDS header helpers and the
// colour-level image builders.
//
// Nothing installs the hooks but dbgDBSetCallback and every switch is off at
// start, so in normal operation none of this runs. Messages go to the game
// console (dbgConsole::printf); a database's name prints as its resource name.
//
// DDS bytes are little-endian: the magic "DDS " at 0, height at 12, width at
// 16, the mip-map count (levels after the first) at 28; the header is 128
// bytes.
//
// Colour-level image (createTextureDXT1): a DXT1 image whose level 0 has the
// full size and each further level half of both sides, made while both
// halves are above 4; every 8-byte block is one solid colour of 16-bit RGB
// 5:6:5 (white, cyan, magenta, yellow, blue, green, then red for level 6 and
// deeper), as the legend LODColor lists them in 0xAARRGGBB.
//
// Main thread: the hooks run where the engine enters and destroys a
// database.
#pragma once

#include <vector>

#include "base/platform/Types.h"

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial

// Bit 0: log "DB(PreCreate):%s", "DB(PostCreate):%s", "DB(PreDestroy):%s pre
// destroy" in the respective hook.
extern int g_iDBPreCreateFuncMask;
extern int g_iDBPostCreateFuncMask;
extern int g_iDBPreDestroyFuncMask;
// The pre-create hook replaces mip-mapped DDS images.
extern bool g_bDBMipmapCheck;

// The legend: one 0xAARRGGBB colour per level, row 6 for 6 and deeper.
inline constexpr int kLODColors = 7;
extern const u32 LODColor[kLODColors];

// The three hooks become the engine's _fpPreCreate, _fpPostCreate and
// _fpPreDestroy.
void dbgDBSetCallback();
// Pre-create: the log line, then (with g_bDBMipmapCheck) the mip-map check
// of every texture image, in order: an image without "DDS " is reported
// ("%s is not DDS"); one with a header shorter than 128 bytes, or wider or
// higher than the renderer's limit (8192), is reported and left alone; a DDS
// image ("%s is DDS") with a mip-map count ("%s is mipmap(%d)(w:%d h:%d)")
// gets a new colour-level image of its size in its file blob. Null does
// nothing.
void dbgDBCheckPreCreate(ov::_sSerial::_sSceneDatabase* database);
void dbgDBCheckPostCreate(ov::_sSerial::_sSceneDatabase* database);
void dbgDBCheckPreDestroy(ov::_sSerial::_sSceneDatabase* database);
// The game has no debug menu: both do nothing (the second runs at shutdown).
void dbgDBAddDebugMenu();
void dbgDBDeleteDebugMenu();
// The legend on layer 8: segment i (one per LODColor row) from (x, y + i x
// step) to (x, y + (i + 1) x step), a wide line of full width `width`.
void dbgDBDrawLODColor(int x, int y, int step, int width);

// True when p is not null and begins with "DDS " (p holds at least 4 bytes).
bool isDDS(const void* p);
// Header fields of DDS bytes holding at least the 128-byte header.
u32 getMipmapCount(const void* dds);
void getWidthHeight(const void* dds, vud::ULong* width, vud::ULong* height);
// The levels after the first the colour-level image of that size has:
// halvings while both sides are at least 10.
u32 getMipmapCount(vud::ULong width, vud::ULong height);
// Appends one 8-byte DXT1 block of a solid 5:6:5 colour.
void makeDXT1_block(std::vector<u8>& out, u16 colour);
// The colour-level image: *data a new buffer (vud::Platform::raw_malloc; the
// caller owns it, and _sFile::attach takes it), *size its length. Sides above
// the renderer's limit (8192) are refused: *data null, *size 0.
void createTextureDXT1(void** data, vud::ULong* size, vud::ULong width, vud::ULong height);
// The uncompressed variant (nothing in the game calls it): a header for
// bytesPerTexel bytes a texel (flags, count and caps by mipArg: 1 one level,
// 0 the count rule, another value that count), then every level down to
// 1 x 1 with four bytes a texel, red, green, blue and alpha 0xFF of the
// level's colour. Sides above the renderer's limit (8192) are refused:
// *data null, *size 0.
void createTexture(void** data, vud::ULong* size, vud::ULong width, vud::ULong height, vud::ULong bytesPerTexel,
                   vud::ULong mipArg);
