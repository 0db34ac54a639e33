// The engine's picture check: the scene database "scene/viewer.efo" of the
// data directory ($VUD_DIR, else the working directory; the build writes it
// there) as a model tree built from
// its first skeleton, turned a little so that three faces of its box show,
// in a scene manager over the whole window with a camera and one directional
// light; and three overlay lines: the frame count, the frames per second and
// the database's name.
//
// A database that does not load is reported through the platform's report
// channel; the window then shows the scene manager's background and the
// overlay alone. The viewer program (ViewerGame.cpp) runs it as its game.
//
// Main thread only; viewerInitialize after the engine and the overlay have
// started, viewerExecute once per frame, viewerTerminate before the engine
// ends.
#pragma once

#include "base/platform/Types.h"

// The database's path under the data directory.
inline constexpr const char* kViewerDatabase = "scene/viewer.efo";

void viewerInitialize();
void viewerExecute();
void viewerTerminate();
