// The one seam through which the system-information and network module acts
// on the machine: command lines (`system`, `popen`), starting a daemon,
// signals, pauses, the eth0 interface and route requests, and replacing or
// removing the few configuration files it owns.
//
// Two back-ends, chosen by the back-end switch (am_backend.h):
// - amEmuCommandRunner (the default, and in every test): records each action
//   in order as one line of text and answers from a scripted machine state
//   (interface flags, address, netmask, broadcast, routes, command outputs
//   and results). Nothing reaches the host.
// - the real runner: performs the actions. Every entry refuses, reported,
//   unless the switch says `real`, so a development machine or CI never
//   starts a DHCP client or edits the host's addresses, routes or DNS.
//
// Addresses are u32 holding the four bytes in network order in memory (as
// the interface requests and "/proc/net/route" carry them).
//
// Files are named by their platform path ("/etc/resolv.conf"); both runners
// put the root prefix in front.
//
// Thread rules: the module is for the main thread or a set-up screen. The
// emulated runner locks itself, so a test may script it from another thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/platform/Types.h"

// The eth0 interface requests, in one list: name, and whether it writes.
#define AM_IF_REQUEST_LIST(X)            \
  X(AM_IF_GET_FLAGS, "SIOCGIFFLAGS")     \
  X(AM_IF_SET_FLAGS, "SIOCSIFFLAGS")     \
  X(AM_IF_GET_ADDR, "SIOCGIFADDR")       \
  X(AM_IF_SET_ADDR, "SIOCSIFADDR")       \
  X(AM_IF_GET_NETMASK, "SIOCGIFNETMASK") \
  X(AM_IF_SET_NETMASK, "SIOCSIFNETMASK") \
  X(AM_IF_SET_BROADCAST, "SIOCSIFBRDADDR")

enum AM_IF_REQUEST {
#define AM_IF_ENUM(id, name) id,
  AM_IF_REQUEST_LIST(AM_IF_ENUM)
#undef AM_IF_ENUM
      AM_IF_REQUEST_COUNT
};
const char* amIfRequestName(AM_IF_REQUEST request);

// Interface flags the module uses.
constexpr u32 AM_IFF_UP = 0x1;
constexpr u32 AM_IFF_RUNNING = 0x40;
// Route flags.
constexpr u32 AM_RTF_UP = 0x1;
constexpr u32 AM_RTF_GATEWAY = 0x2;

// One route request on eth0.
struct amRouteRequest {
  bool add;  // false: delete
  u32 destination;
  u32 gateway;
  u32 genmask;
  u32 flags;
};

class amCommandRunner {
 public:
  virtual ~amCommandRunner() = default;
  // The shell's exit status of the command line, or -1 when it cannot run.
  virtual int system(const char* command) = 0;
  // Runs the command line and collects at most capacity - 1 bytes of its
  // output into out, terminated. 0, or -1 when it cannot run.
  virtual int popen(const char* command, char* out, size_t capacity) = 0;
  // Starts program with one argument as a detached daemon and waits for the
  // intermediate child. 0, or -1 when the fork failed.
  virtual int startDaemon(const char* program, const char* argument) = 0;
  // The result of kill(2).
  virtual int kill(int pid, int signal) = 0;
  virtual void sleepUs(u32 us) = 0;
  // One request on eth0 through a datagram socket of its own; value is the
  // flags or the address, read or written. 0, or the request's negative
  // result.
  virtual int interfaceRequest(AM_IF_REQUEST request, u32* value) = 0;
  virtual int routeRequest(const amRouteRequest& route) = 0;
  // Replaces the file whole: written to a temporary file beside it, synced
  // and renamed over it, so a crash leaves the old file or the new one. 0,
  // or -1 when the file cannot be created.
  virtual int replaceFile(const char* platformPath, const std::string& text);
  // 0, or -1 when the file could not be removed (a missing file included).
  virtual int removeFile(const char* platformPath);
};

// The runner of the current back-end.
amCommandRunner& amCommandRunnerGet();
// The host's runner (refuses unless the back-end is `real`).
amCommandRunner& amCommandRunnerReal();

class amEmuCommandRunner : public amCommandRunner {
 public:
  struct Route {
    u32 destination;
    u32 gateway;
    u32 genmask;
    u32 flags;
  };
  // Scripted answer to a command line.
  struct Answer {
    std::string output;
    int status;
  };

  static amEmuCommandRunner& instance();

  // --- script (a test's set-up)
  // Start state: interface up and running at 0.0.0.0, no routes, no
  // scripted answers (a command prints nothing and exits with 0), every
  // request succeeds; the action log and the hook are cleared.
  void reset();
  void setInterface(u32 flags, u32 address, u32 netmask);
  void setAnswer(const std::string& command, const std::string& output, int status = 0);
  // The request fails (-1) from now on.
  void setFailing(AM_IF_REQUEST request, bool failing);
  void setRouteFailing(bool failing);
  void setForkFailing(bool failing);
  void setKillResult(int result);
  // Called after each recorded action, without the runner's lock held, so a
  // test can change its fixture files in answer (a client that stops).
  void setHook(std::function<void(const std::string& action)> hook);

  // --- observation
  std::vector<std::string> actions() const;
  void clearActions();
  std::vector<Route> routes() const;
  u32 interfaceValue(AM_IF_REQUEST request) const;

  int system(const char* command) override;
  int popen(const char* command, char* out, size_t capacity) override;
  int startDaemon(const char* program, const char* argument) override;
  int kill(int pid, int signal) override;
  void sleepUs(u32 us) override;
  int interfaceRequest(AM_IF_REQUEST request, u32* value) override;
  int routeRequest(const amRouteRequest& route) override;
  int replaceFile(const char* platformPath, const std::string& text) override;
  int removeFile(const char* platformPath) override;

 private:
  void record(const std::string& action);

  mutable std::mutex m_mutex;
  u32 m_flags = 0;
  u32 m_address = 0;
  u32 m_netmask = 0;
  u32 m_broadcast = 0;
  std::vector<Route> m_routes;
  std::vector<std::pair<std::string, Answer>> m_answers;
  bool m_failing[AM_IF_REQUEST_COUNT] = {};
  bool m_routeFailing = false;
  bool m_forkFailing = false;
  int m_killResult = 0;
  std::function<void(const std::string&)> m_hook;
  std::vector<std::string> m_actions;
};

// "a.b.c.d" of an address in network order.
std::string amAddressText(u32 address);
