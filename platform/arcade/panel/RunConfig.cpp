/*
 * Works out from environment variables how the program is to run, then sets up the back-end
 * library accordingly. runConfigFrom chooses the back-end first, because the defaults and the
 * settings allowed depend on it, and fills `out` only when every variable was accepted.
 * applyRunConfig takes that result, makes the private directories for the emulated back-end and
 * hands the choices to the library.
 */
#include "platform/arcade/panel/RunConfig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/arcade/lib/am_backup.h"

namespace vrpanel {

namespace {

constexpr const char* kAppDir = "/vrride";

// A set, non-empty value.
const char* value(const Environment& env, const char* name) {
  // An empty variable counts as unset, so callers see either null or at least one character.
  const char* v = env(name);
  return v != nullptr && *v != '\0' ? v : nullptr;
}

// A base directory of the user's: the XDG variable when it holds an absolute
// path (a relative one is to be ignored), else `fallback` under $HOME; ""
// when neither is there.
std::string userDirectory(const Environment& env, const char* xdgName, const char* fallback) {
  const char* xdg = value(env, xdgName);
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = value(env, "HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + fallback;
  return "";
}

// Follows symbolic links; a path that is missing or cannot be examined counts as no file.
bool isFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool failRunConfig(std::string* error, std::string text) {
  *error = std::move(text);
  return false;
}

// Makes `path` and the directories above it that are missing, private to
// the user. Every directory on the way must be the user's or the system's,
// so that nobody else can swap a directory of the path (in a shared
// temporary folder, say).
bool makePrivateDirectory(const std::string& path, std::string* error) {
  const uid_t user = ::getuid();
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    // EEXIST also comes back for a plain file of that name, so the type is checked next.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return failRunConfig(error, "cannot make " + part + ": " + std::strerror(errno));
    }
    struct stat st {};
    if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return failRunConfig(error, part + " is not a directory");
    }
    // User 0 is the system, which lets directories such as "/tmp" pass when root owns them.
    if (st.st_uid != user && st.st_uid != 0) return failRunConfig(error, part + " belongs to another user");
    if (end == std::string::npos) break;
  }
  return true;
}

}  // namespace

Environment processEnvironment() {
  return [](const char* name) -> const char* { return std::getenv(name); };
}

bool runConfigFrom(const Environment& env, RunConfig* out, std::string* error) {
  RunConfig c;
  const char* backend = value(env, "VR_BACKEND");
  // Only the exact word "real" selects the real back-end; unset or any other text gives the
  // emulated one.
  c.backend = backend != nullptr && std::strcmp(backend, "real") == 0 ? AM_BACKEND_REAL : AM_BACKEND_EMULATED;
  const bool emulated = c.backend == AM_BACKEND_EMULATED;

  if (const char* root = value(env, "VR_ROOT_PREFIX")) {
    // Taken as it stands for either back-end, even when relative; applyRunConfig makes only
    // absolute directories.
    c.rootPrefix = root;
  } else if (emulated) {
    const char* runtime = value(env, "XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
      c.rootPrefix = std::string(runtime) + kAppDir + "/root";
    } else {
      // No runtime directory: one of the user's own in the temporary folder.
      const char* tmp = value(env, "TMPDIR");
      // The user number keeps users of one temporary folder apart: user 1000 without TMPDIR gets
      // "/tmp/vrride-1000/root".
      c.rootPrefix = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + kAppDir + "-" +
                     std::to_string(::getuid()) + "/root";
    }
  }

  if (const char* nvram = value(env, "VR_NVRAM_DIR")) {
    c.nvramDir = nvram;
  } else if (emulated) {
    const std::string state = userDirectory(env, "XDG_STATE_HOME", "/.local/state");
    // Fails rather than choosing a temporary place. Only the emulated back-end needs this
    // directory here; for the real one an empty name reaches the library as null.
    if (state.empty()) {
      return failRunConfig(error, "no directory for the NVRAM images: set VR_NVRAM_DIR, XDG_STATE_HOME or HOME");
    }
    c.nvramDir = state + kAppDir + "/nvram";
  }

  const char* script = value(env, "VR_PANEL_SCRIPT");
  const char* config = value(env, "VR_PANEL_CONFIG");
  if (!emulated && (script != nullptr || config != nullptr)) {
    return failRunConfig(error, "the panels drive the simulated cabinet; the real back-end has its own");
  }
  // A script takes the place of the desktop panel, so at most one of the two is chosen.
  c.desktopPanel = emulated && script == nullptr;
  if (script != nullptr) c.panelScript = script;
  if (config != nullptr) {
    c.panelConfig = config;
  } else if (emulated) {
    const std::string base = userDirectory(env, "XDG_CONFIG_HOME", "/.config");
    const std::string file = base + kAppDir + "/panel.conf";
    // The user's default file is optional and is used only when it exists. One named by
    // VR_PANEL_CONFIG is not checked here, so a wrong name shows when it is loaded.
    if (!base.empty() && isFile(file)) c.panelConfig = file;
  }

  if (const char* nodes = value(env, "VR_JVS_NODES")) {
    if (!emulated)
      return failRunConfig(error, "VR_JVS_NODES sets the simulated cabinet; the real back-end has its own");
    if (std::strcmp(nodes, "0") != 0 && std::strcmp(nodes, "1") != 0 && std::strcmp(nodes, "2") != 0) {
      return failRunConfig(error, std::string("VR_JVS_NODES is 0, 1 or 2, not \"") + nodes + "\"");
    }
    // The comparisons above leave a single digit, so "2" becomes 2; a text such as "02" was
    // refused.
    c.jvsNodes = nodes[0] - '0';
  }

  if (const char* region = value(env, "VR_REGION")) {
    if (!emulated) return failRunConfig(error, "VR_REGION sets the emulated cabinet; the real back-end has its own");
    if (std::strcmp(region, "1") != 0 && std::strcmp(region, "2") != 0 && std::strcmp(region, "3") != 0) {
      return failRunConfig(error, std::string("VR_REGION is 1, 2 or 3, not \"") + region + "\"");
    }
    // Kept as 1 to 3 here: "3" gives 3, and applyRunConfig passes it on as 2.
    c.region = region[0] - '0';
  }

  // The default follows the back-end; VR_ATTENDANT=off is accepted with either, but "on" only with
  // the emulated one.
  c.attendant = emulated;
  if (const char* attendant = value(env, "VR_ATTENDANT")) {
    if (std::strcmp(attendant, "on") == 0) {
      c.attendant = true;
    } else if (std::strcmp(attendant, "off") == 0) {
      c.attendant = false;
    } else {
      return failRunConfig(error, std::string("VR_ATTENDANT is on or off, not \"") + attendant + "\"");
    }
    if (c.attendant && !emulated) return failRunConfig(error, "the attendant serves the simulated cabinet only");
  }
  *out = std::move(c);
  return true;
}

// The directories come first, so a failure there returns before any library setting has changed.
bool applyRunConfig(const RunConfig& config, std::string* error) {
  if (config.backend == AM_BACKEND_EMULATED) {
    // Empty and relative names are passed over, because makePrivateDirectory works from the root
    // down.
    for (const std::string* dir : {&config.rootPrefix, &config.nvramDir}) {
      if (!dir->empty() && (*dir)[0] == '/' && !makePrivateDirectory(*dir, error)) return false;
    }
  }
  amBackendSet(config.backend);
  amBackendSetRootPrefix(config.rootPrefix.c_str());
  amBackendSetNvramDir(config.nvramDir.empty() ? nullptr : config.nvramDir.c_str());
  // Game regions 1 to 3 are the record's region bytes 0 to 2.
  amSysData_SetDefaultRegion(static_cast<u8>(config.region > 0 ? config.region - 1 : 0));
  return true;
}

}  // namespace vrpanel
