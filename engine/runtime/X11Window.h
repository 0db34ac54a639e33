// The program's X11 layer: the display, the one window, full-screen switching,
// the X error hook, the key and mouse-button tables, and the pieces of main
// (command line and program path, events, shutdown).
//
// All state is process-wide (one window per process) and used on the main
// thread only.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/xf86vmode.h>

#include "base/platform/Types.h"

namespace ov {

constexpr u32 kCmdLineSize = 16384;
constexpr u32 kKeyTableSize = 65536;
constexpr u32 kMouseButtons = 5;

extern Display* g_pDisplay;  // null before opening and after closing
extern Window g_hWin;        // 0 when there is no window
extern Window g_hRootWin;
extern s32 g_Screen;
extern s32 g_ScreenWidth;
extern s32 g_ScreenHeight;
extern s32 g_ScreenWidthMM;
extern s32 g_ScreenHeightMM;
extern s32 g_Connection;
extern Atom g_atomWMProtocols;
extern Atom g_atomWMDeleteWindow;
extern XErrorHandler sOldXErrorHandler;
extern XF86VidModeModeLine g_DisplayMode;
extern s32 g_DisplayModeClock;
extern s32 g_DisplayModeValid;
extern s32 g_DisplayViewPortX;
extern s32 g_DisplayViewPortY;
extern s32 g_DisplayPointerX;
extern s32 g_DisplayPointerY;
extern s32 g_GameModeSizeX;
extern s32 g_GameModeSizeY;
// A desktop program's window rather than the cabinet's screen (set before the
// engine starts, off the cabinet): a full-screen start neither switches the
// display mode nor grabs the pointer and keyboard, and on a screen smaller
// than the game's size the window is made to fit the screen, showing the
// game's picture scaled (gl/ScaledWindow.h); the game still draws at its own
// size. False: the cabinet's full screen.
extern bool g_bDesktopWindow;
// The window's size on the screen: the game's size (_sSystem::ulWindowSizeX
// and Y), or less for a desktop window scaled to fit a smaller screen.
extern s32 g_WindowWidth;
extern s32 g_WindowHeight;
// The window's title when set, else _sSystem::strTitleName: a program names
// itself for the desktop's task list. The window's class is the program's
// name (argv[0] without its directory), and it carries the process id.
extern const char* g_pWindowTitle;
// Why the last graphics start failed ("no window", "no GL context on the
// window", ...), or null: main tells it with what to do.
extern const char* g_pStartFailure;

// The arguments after the program name, joined by single blanks; cut to
// kCmdLineSize - 1 characters when longer.
extern char g_pCmdLine[kCmdLineSize];
extern char** g_pCmdLineArray;
extern bool g_isUse_Keyboard;
extern bool g_isUse_Mouse;
extern bool g_isUse_Joystick;
// Per keysym: 1 while the key is down.
extern u8 g_ucX11KeyTrgList[kKeyTableSize];
// Per mouse button 1..5 (index button - 1): 1 while down.
extern u8 g_ucX11ButtonTrgList[kMouseButtons];

// Opens the default display and creates the window (full screen when
// _sSystem::FLAG_FULL_SCREEN is set, unless it is a desktop window). False when the display does not open or the window
// cannot be made; then nothing of the X layer stays open.
bool sWinProc_MakeWindow();
// The GLX visual for the current settings, or null; the caller frees it.
XVisualInfo* fgChooseVisual();
// Creates and maps the window of g_WindowWidth x g_WindowHeight on a visual.
bool sWinProc_MakeWindowSub(XVisualInfo* visual);
// Switches the display to the window size (when the display-mode extension
// is there), creates the window, takes pointer and keyboard.
bool sWinProc_ChangeFullScreen(XVisualInfo* visual);
// Gives pointer and keyboard back and restores the display mode (nothing for
// a desktop window, which took neither).
bool sWinProc_ChangeNormalScreen();
// The largest size of the game's aspect that fits a screen, when the screen
// is smaller than the game in either direction; else the game's size.
void sWinProc_FitToScreen(s32 gameWidth, s32 gameHeight, s32 screenWidth, s32 screenHeight, s32* width,
                          s32* height);
int sHookXErrorHandler(Display* display, XErrorEvent* event);

// main, step by step.
// Records argv, the joined command line and the program path.
void sWinProc_SetCommandLine(int argc, char** argv);
// The first guess of the program path: the program name up to its last "/",
// else the current directory.
void sWinProc_GuessExecPath(const char* programName);
// Handles one X event (key and button tables, window-manager close request).
// The event observer, when one is set, sees each event first.
void sWinProc_HandleEvent(XEvent* event);
// Sees every X event the program takes for its window (a desktop panel that
// must not miss a press shorter than a frame); null for none.
using EventObserver = void (*)(const XEvent* event, void* context);
void sWinProc_SetEventObserver(EventObserver observer, void* context);
// Closes the window and the display (when open).
void sWinProc_CloseWindow();

}  // namespace ov
