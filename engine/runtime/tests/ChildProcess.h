// A program started by a test, its standard output and error caught in files
// of a temporary directory.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vrtest {

class ChildProcess {
 public:
  // Starts `program` with `args` (after the program name) in an environment
  // of the test's own with `setEnv` ("NAME=value") added and `unsetEnv`
  // names removed.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& setEnv, const std::vector<std::string>& unsetEnv);
  // Kills the program if it still runs, removes the files.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return m_pid > 0; }
  // Waits until standard output holds `text`, the program ended or the
  // attempts (100 ms apart) ran out. True when the text appeared.
  bool waitForOutput(const std::string& text, int attempts);
  // Waits for the end; the exit status, or -1 when it did not end in time
  // (then it is killed) or was killed by a signal.
  int waitExit(int attempts);

  std::string output() const;
  std::string errors() const;
  pid_t pid() const { return m_pid; }

 private:
  // True once the program has ended (its status is then kept).
  bool ended();

  pid_t m_pid = -1;
  bool m_reaped = false;
  int m_status = -1;
  std::string m_dir;
};

// How often `needle` occurs in `haystack`.
size_t occurrences(const std::string& haystack, const std::string& needle);

}  // namespace vrtest
