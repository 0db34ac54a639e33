// CDebugContext (g_ctxDebug): the game's debug settings, read all over the
// game, and the debug hooks the main object calls.
//
// The game has no debug menu: nothing changes a setting after start-up except
// where a field says so, so the defaults below are the values in force.
// Fields marked "unread" are kept for their place in the record; nothing
// outside init reads them.
//
// The pause-and-step rule of every reader: an update is skipped while
// m_bPause is set and m_bStep clear (isUpdatePaused); the drawing level is
// skipped while m_bPauseDraw is set and m_bStep clear (isDrawPaused).
// dbgUserExec runs early in every frame and clears m_bStep, so a step request
// lets the updates through until the next frame's dbgUserExec.
//
// Main thread only.
#pragma once

#include <string>

#include "base/platform/Types.h"
#include "engine/math/Vector.h"

class mtrLoopManager;

// The scalar fields in record order: X(type, name, default). The memory-bar
// x values are set at start-up by dbgUserPreInitialize, m_bFrameWait too.
#define VR_DEBUG_CONTEXT_FIELDS(X)                         \
  X(bool, m_bUnread0, true)                                \
  X(bool, m_bDispMemory, false)                            \
  X(int, m_iDispMemoryMode, 2)                             \
  X(int, m_iUnread1, 2)                                    \
  X(int, m_iUnread2, 15)                                   \
  X(int, m_iMemoryGraphTop, 12)                            \
  X(float, m_fMemoryGraphDepth, 0.1f)                      \
  X(int, m_iMemoryGraphScale, 200)                         \
  X(int, m_iMemoryGraphBarHeight, 16)                      \
  X(bool, m_bPause, false)                                 \
  X(bool, m_bStep, false)                                  \
  X(bool, m_bPauseDraw, false)                             \
  X(bool, m_bDebugCameraCtrl, true)                        \
  X(bool, m_bDebugCameraPad, false)                        \
  X(bool, m_bDebugCameraOn, false)                         \
  X(int, m_iUnread3, -1)                                   \
  X(bool, m_bUnread4, false)                               \
  X(int, m_iShotInterval, 4)                               \
  X(bool, m_bAutoPlay1P, false)                            \
  X(bool, m_bAutoPlay2P, false)                            \
  X(bool, m_bAutoPlayOption, false)                        \
  X(float, m_fUnread5, 1.0f)                               \
  X(float, m_fUnread6, 1.5f)                               \
  X(bool, m_bUnread7, false)                               \
  X(bool, m_bUnread8, false)                               \
  X(bool, m_bUnread9, true)                                \
  X(int, m_iUnread10, 0)                                   \
  X(bool, m_bUnread11, false)                              \
  X(bool, m_bUnread12, true)                               \
  X(bool, m_bKeyboardPlay, false)                          \
  X(bool, m_bUnread13, false)                              \
  X(bool, m_bUnread14, false)                              \
  X(bool, m_bUnread15, false)                              \
  X(int, m_iUnread16, 0)                                   \
  X(int, m_iUnread17, 0)                                   \
  X(bool, m_bGlare, true)                                  \
  X(bool, m_bUnread18, true)                               \
  X(bool, m_bUnread19, false)                              \
  X(bool, m_bUnread20, false)                              \
  X(bool, m_bUnread21, false)                              \
  X(bool, m_bUnread22, false)                              \
  X(bool, m_bUnread23, false)                              \
  X(bool, m_bUnread24, false)                              \
  X(bool, m_bUnread25, false)                              \
  X(bool, m_bUnread26, true)                               \
  X(bool, m_bPostInit0, true)                              \
  X(bool, m_bPostInit1, true)                              \
  X(int, m_iUnread27, 0)                                   \
  X(int, m_iUnread28, 20)                                  \
  X(int, m_iUnread29, 5)                                   \
  X(int, m_iUnread30, 5)                                   \
  X(int, m_iUnread31, 0)                                   \
  X(int, m_iMemoryGraphLeft, 0)                            \
  X(int, m_iMemoryGraphX, 0)                               \
  X(int, m_iMemoryGraphRight, 0)                           \
  X(bool, m_bCameraOnVehicle, false)                       \
  X(bool, m_bCameraOffsetLocal, true)                      \
  X(ov::_sSerial::_sVector3d, m_vCameraOffset, ov::_sSerial::_sVector3d::zero) \
  X(float, m_fCameraAngleA, 0.0f)                          \
  X(float, m_fCameraAngleB, 0.0f)                          \
  X(float, m_fTextureLODBias, 0.0f)                        \
  X(bool, m_bUnread32, false)                              \
  X(bool, m_bDispSceneManager, false)                      \
  X(bool, m_bUnread33, true)                               \
  X(bool, m_bUnread34, true)                               \
  X(bool, m_bUnread35, true)                               \
  X(bool, m_bUnread36, true)                               \
  X(bool, m_bUnread37, false)                              \
  X(bool, m_bUnread38, false)                              \
  X(bool, m_bFrameWait, true)                              \
  X(bool, m_bUnread39, false)                              \
  X(bool, m_bCoinDebug, false)                             \
  X(bool, m_bUnread40, false)                              \
  X(float, m_fDebugDamage, 50.0f)

class CDebugContext {
 public:
  static constexpr int kCheckRects = 3;
  static constexpr int kMemoryTotals = 5;

  // A rectangle drawn in the scene to check sizes and depths.
  struct SCheckRect {
    bool m_bEnable = false;
    bool m_bMove = false;  // follows its pointer
    int m_iX = 400;
    int m_iY = 300;
    float m_fZ = 1.0f;     // screen depth
    int m_iW = 100;
    int m_iH = 100;
    ov::_sSerial::_sColor8 m_color = ov::_sSerial::_sColor8::white;
  };

  // The check rectangles get their defaults, then init() sets the rest.
  CDebugContext() { init(); }

  // Every field but the check rectangles to its default.
  void init();

  bool isUpdatePaused() const { return m_bPause && !m_bStep; }
  bool isDrawPaused() const { return m_bPauseDraw && !m_bStep; }

  // Every field as "name=value" lines, in record order (floats with %g,
  // vectors as "x,y,z", colours as 0xAARRGGBB).
  std::string dump() const;

#define VR_DEBUG_CONTEXT_DECLARE(type, name, value) type name;
  VR_DEBUG_CONTEXT_FIELDS(VR_DEBUG_CONTEXT_DECLARE)
#undef VR_DEBUG_CONTEXT_DECLARE
  SCheckRect m_aCheckRect[kCheckRects];
  int m_aMemoryTotal[kMemoryTotals];
};

extern CDebugContext g_ctxDebug;

// Hooks of the main object; the loop manager argument is not used.
// Start of acpMain::initialize: the console's init (and the development echo,
// see Console.h), the window-dependent memory-bar values, m_bFrameWait from
// the engine's frame interval, the pre-scene callback and the soft keys'
// start (SoftKey.h).
void dbgUserPreInitialize(mtrLoopManager* manager);
// End of acpMain::initialize.
void dbgUserPostInitialize(mtrLoopManager* manager);
// Every frame, early, after the inputs are read: the texture LOD bias to the
// engine; m_bStep cleared; the soft keys (SoftKey.h).
void dbgUserExec(mtrLoopManager* manager);
// acpMain::terminate: the database tools' debug menu goes (there is none).
void dbgUserTerminate(mtrLoopManager* manager);

// Debug-menu callbacks; the argument is the menu item's data.
void dbgmInitVectorOne(void* vector);   // the _sVector3d at vector = (1, 1, 1)
void dbgmInitVectorZero(void* vector);  // (0, 0, 0)
void dbgmInitVectorYOne(void* vector);  // (0, 1, 0)
// _sSystem::ulIntervalCount = 1 when m_bFrameWait is set, else 0.
void toggleFrameWait(void* data);
// Player 1 / player 2, when it exists, takes m_fDebugDamage off the shared
// life (acpPlayer::decLife); otherwise nothing happens.
void dbgDamagePlayerRik(void* data);
void dbgDamagePlayerMirel(void* data);
// acpShader::reconfigureBackBuffer on the game's shader object, when it
// exists.
void reconfigureBackBuffer(void* data);

// The callbacks that do nothing in this game.
void setBackBuffer(void* data);
void resizeBackBuffer(bool on);
void resetBackBufferSize(void* data);
void dbgAutoAdjustBackBuffer();
void dbgMemDump(void* data);
void dbgPreSceneCallback(void* data);
void dbgVersionInfo();
void dbgGameTimeInfo();
void dbgESPerfInfo();
void dbgMemoryInfoDisp_Graphic();
void dbgMemoryInfoDisp_Graphic_drawPartition(u32 partition);

// The memory display: with m_bDispMemory and mode 0 or 2, the text form,
// which zeroes the totals (no region accounting exists).
void dbgMemoryInfoDisp();
void dbgMemoryInfoDisp_String();
// No visible effect.
void dbgSceneManagerInfoDisp();

// Writes the names of a directory's entries, "." and ".." included, one per
// line, in the order the directory gives them, to the file `file`. A
// directory that cannot be opened leaves an empty file. Returns 0 when the
// file cannot be created, else the result of closing it (0 on success).
int make_file_list(const char* dir, const char* file);
