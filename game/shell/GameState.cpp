/*
 * Holds the start values of the process-wide pointers and flags: no loop or main object yet, no
 * system state raised, and marker flags at true, as on a cabinet without marker files. The table
 * pairs file names with flag addresses, so start-up code can walk it.
 */
#include "game/shell/GameState.h"

acpMain* g_pAcpMain = nullptr;
mtrLoopManager* pLoopManager = nullptr;
usrCbordLoop* pCbordLoop = nullptr;
usrAdvLoop* pAdvLoop = nullptr;
usrGameLoop* pGameLoop = nullptr;

bool g_bTestMode = false;
int g_iSystemShutdown = 0;
int g_iSystemErrorStop = 0;
int g_iSystemEmergency = 0;
int g_iSystemSafety = 0;
bool g_bContinuePauseReq = false;
bool g_bContinuePause = false;

bool g_bSpecialCabinet = true;
bool g_bSerialComm = true;
bool g_bJVSConnect = true;
bool g_bNotAutoPlayCheck = true;
bool g_bNotDispMatching = true;
bool g_bNotDispTime = true;
bool g_bNotDebugSound = true;
bool g_bNextSpiderWallJump = true;
bool g_bNotDispSeatCommand = true;

// A table with fewer rows than kCabinetMarkerCount would compile and end in null pointers.
const CabinetMarker kCabinetMarkers[kCabinetMarkerCount] = {
    {"./dummy_spcabi", &g_bSpecialCabinet},
    {"./dummy_seri", &g_bSerialComm},
    {"./dummy_jvs", &g_bJVSConnect},
    {"./dummy_autoplay", &g_bNotAutoPlayCheck},
    {"./dummy_dispmatching", &g_bNotDispMatching},
    {"./dummy_disptime", &g_bNotDispTime},
    {"./dummy_debug_sound", &g_bNotDebugSound},
    {"./dummy_spiderjumpdebug", &g_bNextSpiderWallJump},
    {"./dummy_dispseatcommand", &g_bNotDispSeatCommand},
};
