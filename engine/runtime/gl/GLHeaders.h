// The system's GL, GL extension and GLX headers, for types, constants and the
// prototypes that give every entry point of the call table its type. The
// engine never calls these functions by their symbols: every call goes through
// ov::g_gl (GLEntryPoints.h).
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#ifndef GLX_GLXEXT_PROTOTYPES
#define GLX_GLXEXT_PROTOTYPES 1
#endif

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <GL/glxext.h>
