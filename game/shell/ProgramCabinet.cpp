/*
 * Keeps one plain pointer to a cabinet and forwards start, frame and stop to it. Nothing here
 * deletes the cabinet, so whoever owns it must set the pointer to null before destroying it.
 */
#include "game/shell/ProgramCabinet.h"

namespace {
vrbProgramCabinet* g_cabinet = nullptr;
}  // namespace

void vrbSetProgramCabinet(vrbProgramCabinet* cabinet) { g_cabinet = cabinet; }
vrbProgramCabinet* vrbGetProgramCabinet() { return g_cabinet; }

void vrbProgramCabinetStart() {
  if (g_cabinet != nullptr) g_cabinet->start();
}
void vrbProgramCabinetFrame() {
  if (g_cabinet != nullptr) g_cabinet->frame();
}
void vrbProgramCabinetStop() {
  if (g_cabinet != nullptr) g_cabinet->stop();
}
