// Runs a command-line tool of the build for an expected-output test.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vrtest {

// Runs `program` with `arguments` (a shell word list); its exit status (-1
// when it did not exit normally) and its standard output and error together.
inline int runTool(const std::string& program, const std::string& arguments, std::string* output) {
  const std::string command = program + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  output->clear();
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output->append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vrtest
