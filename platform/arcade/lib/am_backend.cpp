/*
 * Keeps three process-wide settings: the back-end switch, the root prefix and the NVRAM directory.
 * Environment values go through the same setters as direct calls, so they are normalised alike.
 * Paths are put together on each call, so a changed prefix affects only the paths asked for
 * afterwards.
 */
#include "platform/arcade/lib/am_backend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "audio/middleware/orv_sched.h"
#include "base/platform/Platform.h"
#include "platform/arcade/lib/am_local.h"

namespace {

std::atomic<AM_BACKEND> g_amBackend{AM_BACKEND_EMULATED};
std::string g_amRootPrefix;
std::string g_amNvramDir;

}  // namespace

void amBackendSet(AM_BACKEND backend) {
  // Any value other than real becomes emulated, so both switches below get one of two known
  // states.
  AM_BACKEND chosen = backend == AM_BACKEND_REAL ? AM_BACKEND_REAL : AM_BACKEND_EMULATED;
  g_amBackend.store(chosen);
  OSQLINUX_SetBackend(chosen == AM_BACKEND_REAL ? OSQLINUX_BACKEND_REAL
                                                : OSQLINUX_BACKEND_EMULATED);
}

AM_BACKEND amBackendGet() { return g_amBackend.load(); }

void amBackendSetRootPrefix(const char* prefix) {
  // Trailing slashes go so that "/tmp/t/" and "/dev/x" join as "/tmp/t/dev/x"; a prefix of "/"
  // ends up empty.
  g_amRootPrefix = prefix != nullptr ? prefix : "";
  while (!g_amRootPrefix.empty() && g_amRootPrefix.back() == '/') g_amRootPrefix.pop_back();
}

const std::string& amBackendGetRootPrefix() { return g_amRootPrefix; }

std::string amBackendPath(const char* platformPath) {
  return g_amRootPrefix + (platformPath != nullptr ? platformPath : "");
}

void amBackendSetNvramDir(const char* directory) {
  g_amNvramDir = directory != nullptr ? directory : "";
}

std::string amBackendGetNvramDir() {
  if (!g_amNvramDir.empty()) return g_amNvramDir;
  return g_amRootPrefix.empty() ? std::string("nvram") : g_amRootPrefix + "/nvram";
}

void amBackendConfigureFromEnvironment() {
  const char* backend = std::getenv("VR_BACKEND");
  if (backend != nullptr && std::strcmp(backend, "real") == 0) {
    amBackendSet(AM_BACKEND_REAL);
  } else {
    // An unset or empty variable is quiet; "Real" gets the warning because the comparison is
    // case-sensitive.
    if (backend != nullptr && *backend != '\0' && std::strcmp(backend, "emulated") != 0) {
      vud::Platform::diagnosis(vud::EL_WARNING,
                               "VR_BACKEND=%s is neither \"real\" nor \"emulated\": emulated\n",
                               backend);
    }
    amBackendSet(AM_BACKEND_EMULATED);
  }
  // An unset variable leaves the setting alone, while one set to an empty string clears it.
  if (const char* prefix = std::getenv("VR_ROOT_PREFIX")) amBackendSetRootPrefix(prefix);
  if (const char* nvram = std::getenv("VR_NVRAM_DIR")) amBackendSetNvramDir(nvram);
}

bool amRealBackendAllows(const char* what) {
  if (amBackendIsReal()) return true;
  vud::Platform::diagnosis(vud::EL_ERROR, "%s refused: the back-end is emulated\n", what);
  return false;
}
