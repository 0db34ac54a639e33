// The program's entry point, for programs without options of their own.
#include "engine/system/ProgramMain.h"

int main(int argc, char** argv) { return ov::sWinProc_RunProgram(argc, argv); }
