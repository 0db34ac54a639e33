// The game's process-wide state: the main object, the top loops, the system
// states the loops hand each other, and the cabinet marker flags.
//
// System states:
//   g_iSystemShutdown   0 none, 1 requested, 2 the running loop is stopping its
//                       work, 3 ready to end the engine, -1 error display
//                       running after a shutdown
//   g_iSystemErrorStop  cabinet error stop: 0 none, 1 detected, 2 taken over
//   g_iSystemEmergency  cabinet emergency stop: 0 none, 1 detected, 2 taken over
//   g_iSystemSafety     safety-device state shown by the system message
//   g_bContinuePauseReq request to enter the continue pause next frame
//   g_bContinuePause    the continue pause: the current top loop's calc
//                       procedures are masked
//
// Marker flags: each is true when its file does not exist in the working
// directory (the normal cabinet) and is read once at start-up; kCabinetMarkers
// lists the files in the order they are read.
//
// Main thread only.
#pragma once

class acpMain;
class mtrLoopManager;
class usrCbordLoop;
class usrAdvLoop;
class usrGameLoop;

extern acpMain* g_pAcpMain;
extern mtrLoopManager* pLoopManager;  // "cbord", "adv", "game" or "testmenu"
extern usrCbordLoop* pCbordLoop;
extern usrAdvLoop* pAdvLoop;
extern usrGameLoop* pGameLoop;

extern bool g_bTestMode;
extern int g_iSystemShutdown;
extern int g_iSystemErrorStop;
extern int g_iSystemEmergency;
extern int g_iSystemSafety;
extern bool g_bContinuePauseReq;
extern bool g_bContinuePause;

// True while "./dummy_spcabi" is absent: a ride board that stops answering is
// an error, and the test menu offers its board items only while it answers.
extern bool g_bSpecialCabinet;
// "./dummy_seri": the ride start-up loop waits for the ride board's link.
extern bool g_bSerialComm;
// "./dummy_jvs": a JVS I/O board is required.
extern bool g_bJVSConnect;
// "./dummy_autoplay": normal operation, gun motors driven, no autoplay.
extern bool g_bNotAutoPlayCheck;
// "./dummy_dispmatching": no teamwork-matching debug display.
extern bool g_bNotDispMatching;
// "./dummy_disptime": no elapsed-play-time display.
extern bool g_bNotDispTime;
// "./dummy_debug_sound": read by nothing.
extern bool g_bNotDebugSound;
// "./dummy_spiderjumpdebug": the spider boss's phase debug.
extern bool g_bNextSpiderWallJump;
// "./dummy_dispseatcommand": no on-screen seat-command text.
extern bool g_bNotDispSeatCommand;

struct CabinetMarker {
  const char* file;
  bool* flag;
};
inline constexpr int kCabinetMarkerCount = 9;
extern const CabinetMarker kCabinetMarkers[kCabinetMarkerCount];
