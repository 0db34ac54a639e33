// The command runner's shared file operations and the emulated runner.
#include "platform/arcade/lib/am_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/platform/Platform.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_clock.h"

namespace {

// Built from the same list as the enum, so each request's value is the index of its name and a new
// entry cannot shift the two apart.
constexpr const char* kIfRequestNames[] = {
#define AM_IF_NAME(id, name) name,
    AM_IF_REQUEST_LIST(AM_IF_NAME)
#undef AM_IF_NAME
};
static_assert(sizeof kIfRequestNames / sizeof kIfRequestNames[0] == AM_IF_REQUEST_COUNT);

std::string hex(u32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace

const char* amIfRequestName(AM_IF_REQUEST request) {
  return request < AM_IF_REQUEST_COUNT ? kIfRequestNames[request] : "?";
}

std::string amAddressText(u32 address) {
  u8 b[4];
  std::memcpy(b, &address, 4);
  char text[20];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

// The temporary file sits in the target's directory because rename replaces a file atomically only
// within one file system. Until that rename the old file is untouched, and a failure after the
// open removes the temporary file.
int amCommandRunner::replaceFile(const char* platformPath, const std::string& text) {
  const std::string path = amBackendPath(platformPath);
  const std::string temporary = path + ".new";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A short write advances done and the loop sends the rest. A result of 0 counts as failure,
    // since retrying it might never end.
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The sync must come before the rename, or a crash could leave the new name on incomplete data.
  // The call stands left of && so that fsync and close still run after a failed write, and the
  // descriptor is not leaked.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return -1;
  }
  return 0;
}

int amCommandRunner::removeFile(const char* platformPath) {
  return std::remove(amBackendPath(platformPath).c_str()) == 0 ? 0 : -1;
}

// The switch is read on each call, so a reference kept from an earlier call does not follow a
// later change of back-end.
amCommandRunner& amCommandRunnerGet() {
  if (amBackendIsReal()) return amCommandRunnerReal();
  return amEmuCommandRunner::instance();
}

amEmuCommandRunner& amEmuCommandRunner::instance() {
  static amEmuCommandRunner runner;
  return runner;
}

void amEmuCommandRunner::reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_flags = AM_IFF_UP | AM_IFF_RUNNING;
  m_address = m_netmask = m_broadcast = 0;
  m_routes.clear();
  m_answers.clear();
  for (bool& f : m_failing) f = false;
  m_routeFailing = m_forkFailing = false;
  m_killResult = 0;
  m_hook = nullptr;
  m_actions.clear();
}

void amEmuCommandRunner::setInterface(u32 flags, u32 address, u32 netmask) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_flags = flags;
  m_address = address;
  m_netmask = netmask;
}

// An existing entry is overwritten, so a command line has at most one answer. The lookups in
// system and popen rely on this and need not stop at the first match. Matching is on the exact
// text, spaces included.
void amEmuCommandRunner::setAnswer(const std::string& command, const std::string& output,
                                   int status) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (auto& [line, answer] : m_answers) {
    if (line == command) {
      answer = {output, status};
      return;
    }
  }
  m_answers.push_back({command, {output, status}});
}

void amEmuCommandRunner::setFailing(AM_IF_REQUEST request, bool failing) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (request < AM_IF_REQUEST_COUNT) m_failing[request] = failing;
}

void amEmuCommandRunner::setRouteFailing(bool failing) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_routeFailing = failing;
}

void amEmuCommandRunner::setForkFailing(bool failing) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_forkFailing = failing;
}

void amEmuCommandRunner::setKillResult(int result) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_killResult = result;
}

void amEmuCommandRunner::setHook(std::function<void(const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_hook = std::move(hook);
}

std::vector<std::string> amEmuCommandRunner::actions() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_actions;
}

void amEmuCommandRunner::clearActions() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_actions.clear();
}

std::vector<amEmuCommandRunner::Route> amEmuCommandRunner::routes() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_routes;
}

// Reads the scripted state without logging an action or honouring the failure switches. The get
// and set forms of a request name the same field.
u32 amEmuCommandRunner::interfaceValue(AM_IF_REQUEST request) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  switch (request) {
    case AM_IF_GET_FLAGS:
    case AM_IF_SET_FLAGS:
      return m_flags;
    case AM_IF_GET_ADDR:
    case AM_IF_SET_ADDR:
      return m_address;
    case AM_IF_GET_NETMASK:
    case AM_IF_SET_NETMASK:
      return m_netmask;
    case AM_IF_SET_BROADCAST:
      return m_broadcast;
    default:
      return 0;
  }
}

// Callers must have released m_mutex, which is not recursive. The hook is copied under the lock
// and called after it, so it may itself use the setters or replace the hook without deadlock. It
// runs before the recorded call returns, so its changes are in place when the caller continues.
void amEmuCommandRunner::record(const std::string& action) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.push_back(action);
    hook = m_hook;
  }
  if (hook) hook(action);
}

int amEmuCommandRunner::system(const char* command) {
  if (command == nullptr) return -1;
  int status = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [line, answer] : m_answers) {
      if (line == command) status = answer.status;
    }
  }
  record(std::string("system ") + command);
  return status;
}

// Output beyond capacity - 1 bytes is cut off without an error. Only a negative scripted status is
// reported as failure: a status of 1 still returns 0 here, whereas system would return the 1.
int amEmuCommandRunner::popen(const char* command, char* out, size_t capacity) {
  if (command == nullptr || out == nullptr || capacity == 0) return -1;
  out[0] = '\0';
  int status = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [line, answer] : m_answers) {
      if (line != command) continue;
      size_t n = std::min(answer.output.size(), capacity - 1);
      std::memcpy(out, answer.output.data(), n);
      out[n] = '\0';
      status = answer.status;
    }
  }
  record(std::string("popen ") + command);
  return status < 0 ? -1 : 0;
}

int amEmuCommandRunner::startDaemon(const char* program, const char* argument) {
  bool failing;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    failing = m_forkFailing;
  }
  record(std::string("daemon ") + (program ? program : "") + " " + (argument ? argument : ""));
  return failing ? -1 : 0;
}

// The result is taken before the action is recorded, so a hook that calls setKillResult affects
// the next kill, not this one.
int amEmuCommandRunner::kill(int pid, int signal) {
  int result;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    result = m_killResult;
  }
  record("kill " + std::to_string(pid) + " " + std::to_string(signal));
  return result;
}

void amEmuCommandRunner::sleepUs(u32 us) {
  record("sleep " + std::to_string(us));
  // The installed clock passes the time: a test's manual clock at once.
  amClockGet()->wait(us, false);
}

// A failing request changes neither *value nor the stored state, yet it is still logged, so a test
// can see the attempt. A null value or a request out of range returns before anything is logged.
int amEmuCommandRunner::interfaceRequest(AM_IF_REQUEST request, u32* value) {
  if (request >= AM_IF_REQUEST_COUNT || value == nullptr) return -1;
  std::string action = std::string(amIfRequestName(request)) + " eth0";
  int result = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_failing[request]) {
      result = -1;
    } else {
      switch (request) {
        case AM_IF_GET_FLAGS:
          *value = m_flags;
          break;
        case AM_IF_SET_FLAGS:
          m_flags = *value;
          break;
        case AM_IF_GET_ADDR:
          *value = m_address;
          break;
        case AM_IF_SET_ADDR:
          m_address = *value;
          break;
        case AM_IF_GET_NETMASK:
          *value = m_netmask;
          break;
        case AM_IF_SET_NETMASK:
          m_netmask = *value;
          break;
        case AM_IF_SET_BROADCAST:
          m_broadcast = *value;
          break;
        default:
          break;
      }
    }
  }
  // Only the writing requests append their value, giving lines such as "SIOCSIFFLAGS eth0 0x41"
  // for up and running. The reading ones log just the name and the interface.
  if (request == AM_IF_SET_FLAGS) {
    action += ' ';
    action += hex(*value);
  } else if (request == AM_IF_SET_ADDR || request == AM_IF_SET_NETMASK ||
             request == AM_IF_SET_BROADCAST) {
    action += ' ';
    action += amAddressText(*value);
  }
  record(action);
  return result;
}

int amEmuCommandRunner::routeRequest(const amRouteRequest& route) {
  int result = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_routeFailing) {
      result = -1;
    } else if (route.add) {
      m_routes.push_back({route.destination, route.gateway, route.genmask, route.flags});
    } else {
      // The first route with that destination (and mask, when one is given)
      // goes. A route the script never added comes from a test's fixture
      // table and counts as deleted.
      for (auto it = m_routes.begin(); it != m_routes.end(); ++it) {
        if (it->destination == route.destination &&
            (route.genmask == 0 || it->genmask == route.genmask)) {
          // At most one route goes per request, and the loop must stop here because erase
          // invalidates the iterator. Identical routes added twice therefore need two deletes. A
          // zero genmask in the request matches whatever mask the stored route has.
          m_routes.erase(it);
          break;
        }
      }
    }
  }
  record(std::string(route.add ? "SIOCADDRT" : "SIOCDELRT") + " eth0 dst " +
         amAddressText(route.destination) + " gw " + amAddressText(route.gateway) + " mask " +
         amAddressText(route.genmask) + " flags " + hex(route.flags));
  return result;
}

// The action is recorded first, so a hook still finds the old file contents. The file itself is
// really written, under the path amBackendPath returns.
int amEmuCommandRunner::replaceFile(const char* platformPath, const std::string& text) {
  record(std::string("write ") + platformPath);
  return amCommandRunner::replaceFile(platformPath, text);
}

int amEmuCommandRunner::removeFile(const char* platformPath) {
  record(std::string("remove ") + platformPath);
  return amCommandRunner::removeFile(platformPath);
}
