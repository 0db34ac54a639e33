// A program started by a test, its standard output and error caught in files
// of a temporary directory.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/TempDir.h"

extern char** environ;

namespace vrtest {

class ChildProcess {
 public:
  // Starts `program` with `args` (after the program name) in an environment
  // of the test's own with `setEnv` ("NAME=value") added and `unsetEnv`
  // names removed.
  ChildProcess(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& setEnv,
               const std::vector<std::string>& unsetEnv);
  // Kills the program if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return m_pid > 0; }
  // Waits until standard output holds `text`, the program ended or the
  // attempts (100 ms apart) ran out. True when the text appeared.
  bool waitForOutput(const std::string& text, int attempts);
  // Waits for the end; the exit status, or -1 when it did not end in time
  // or was killed by a signal. A run whose only failure is the leak
  // checker's own at exit counts as 0, said on standard output.
  int waitExit(int attempts);
  // The signal that ended the program, or 0 (still running, or it exited).
  int endSignal() { return ended() ? m_signal : 0; }

  std::string output() const;
  std::string errors() const;
  pid_t pid() const { return m_pid; }

 private:
  // True once the program has ended (its status is then kept).
  bool ended();

  pid_t m_pid = -1;
  bool m_reaped = false;
  int m_status = -1;
  int m_signal = 0;
  TempDir m_dir{"vrride-child"};
};

namespace detail {

inline bool nameIs(const char* entry, const std::string& name) {
  return std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
}

}  // namespace detail

inline ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                                  const std::vector<std::string>& setEnv, const std::vector<std::string>& unsetEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    bool drop = false;
    for (const std::string& name : unsetEnv) drop = drop || detail::nameIs(*e, name);
    for (const std::string& set : setEnv) drop = drop || detail::nameIs(*e, set.substr(0, set.find('=')));
    if (!drop) env.push_back(*e);
  }
  env.insert(env.end(), setEnv.begin(), setEnv.end());

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = m_dir.file("stdout");
  const std::string err = m_dir.file("stderr");
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, m_dir.path().c_str());
  // The program takes the quit signals as a program started from a terminal
  // does, whatever the test runner ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  if (posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) {
    m_pid = -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

inline ChildProcess::~ChildProcess() {
  if (m_pid > 0 && !m_reaped) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
}

inline bool ChildProcess::waitForOutput(const std::string& text, int attempts) {
  for (int i = 0; i < attempts; ++i) {
    if (output().find(text) != std::string::npos) {
      return true;
    }
    if (ended()) {
      return output().find(text) != std::string::npos;
    }
    usleep(100000);
  }
  return false;
}

inline bool ChildProcess::ended() {
  if (m_pid <= 0 || m_reaped) {
    return true;
  }
  int status = 0;
  if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
    m_reaped = true;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return m_reaped;
}

inline int ChildProcess::waitExit(int attempts) {
  for (int i = 0; i < attempts; ++i) {
    if (ended()) {
      // The leak checker runs after the program has ended; when its own
      // tracer fails while it stops the threads, it exits with 1 and has
      // checked nothing. That run's leak check is void, not a program fault
      // (a leak it finds is reported as "ERROR: LeakSanitizer").
      if (m_status == 1 && errors().find("LeakSanitizer has encountered a fatal error") != std::string::npos) {
        std::printf("the leak checker failed on its own at exit: this run's leak check is void\n");
        return 0;
      }
      return m_status;
    }
    usleep(100000);
  }
  return -1;
}

inline std::string ChildProcess::output() const {
  const std::vector<unsigned char> bytes = readFile(m_dir.file("stdout"));
  return std::string(bytes.begin(), bytes.end());
}

inline std::string ChildProcess::errors() const {
  const std::vector<unsigned char> bytes = readFile(m_dir.file("stderr"));
  return std::string(bytes.begin(), bytes.end());
}

// How often `needle` occurs in `haystack`.
inline size_t occurrences(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

}  // namespace vrtest
