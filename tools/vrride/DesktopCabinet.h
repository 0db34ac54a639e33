// The simulated cabinet the program puts in front of the game off the
// cabinet (DesktopCabinet.cpp).
#pragma once

#include <string>

// Takes the run configuration from the environment, installs it, and checks
// that the simulated cabinet can work: its NVRAM images usable (not held by
// another instance, writable, files of their size). False with the reason
// when it cannot; the program then ends before its window opens. With the
// real back-end a bad setting is reported and the platform's defaults stay.
bool vrrideCabinetReady(std::string* error);
