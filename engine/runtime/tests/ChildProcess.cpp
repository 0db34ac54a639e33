/*
 * Runs a test's helper program with posix_spawn and watches it by polling. The constructor makes a
 * temporary directory, and the program's output goes to two files there, which are read anew at
 * each query, so no pipe can fill up and block the program. Waiting goes through ended(), which
 * collects the exit status once and keeps it, and the destructor uses the same flag to decide
 * whether there is still something to kill.
 */
#include "engine/runtime/tests/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vrtest {

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The equal first part proves that the entry has at least name.size() characters, so the next
// index is in range; the '=' there keeps PATH from matching PATHEXT=x.
bool nameIs(const char* entry, const std::string& name) {
  return std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& setEnv,
                           const std::vector<std::string>& unsetEnv) {
  char dir[] = "/tmp/vrride-test-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    return;
  }
  m_dir = dir;

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    bool drop = false;
    for (const std::string& name : unsetEnv) drop = drop || nameIs(*e, name);
    // An inherited variable that is set anew is dropped first, so its name does not occur twice.
    for (const std::string& set : setEnv) drop = drop || nameIs(*e, set.substr(0, set.find('=')));
    if (!drop) env.push_back(*e);
  }
  env.insert(env.end(), setEnv.begin(), setEnv.end());

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // envp points into the strings of env, so env must not change from here until the spawn.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string out = m_dir + "/stdout";
  std::string err = m_dir + "/stderr";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, m_dir.c_str());
  if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
    m_pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  // A reaped pid may already belong to another process and must not be signalled.
  if (m_pid > 0 && !m_reaped) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (!m_dir.empty()) {
    unlink((m_dir + "/stdout").c_str());
    unlink((m_dir + "/stderr").c_str());
    rmdir(m_dir.c_str());
  }
}

bool ChildProcess::waitForOutput(const std::string& text, int attempts) {
  for (int i = 0; i < attempts; ++i) {
    if (output().find(text) != std::string::npos) {
      return true;
    }
    if (ended()) {
      // The program may have written the text between the first read and its end, so the file is
      // read once more.
      return output().find(text) != std::string::npos;
    }
    usleep(100000);
  }
  return false;
}

bool ChildProcess::ended() {
  if (m_pid <= 0 || m_reaped) {
    return true;
  }
  int status = 0;
  // With WNOHANG the call returns 0 while the program runs.
  if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
    m_reaped = true;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return m_reaped;
}

int ChildProcess::waitExit(int attempts) {
  for (int i = 0; i < attempts; ++i) {
    if (ended()) {
      return m_status;
    }
    usleep(100000);
  }
  return -1;
}

std::string ChildProcess::output() const { return readFile(m_dir + "/stdout"); }

std::string ChildProcess::errors() const { return readFile(m_dir + "/stderr"); }

size_t occurrences(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  // Matches do not overlap: "aa" occurs twice in "aaaa".
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

}  // namespace vrtest
