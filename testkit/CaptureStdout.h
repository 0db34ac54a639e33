// Runs f and returns what it printed on standard output (the C streams and
// anything else writing to descriptor 1).
#pragma once

#include <stdio.h>
#include <unistd.h>

#include <string>

namespace vrtest {

template <typename F>
std::string captureStdout(F&& f) {
  std::fflush(stdout);
  FILE* sink = std::tmpfile();
  const int saved = dup(1);
  if (sink == nullptr || saved < 0 || dup2(fileno(sink), 1) < 0) {
    if (sink != nullptr) std::fclose(sink);
    if (saved >= 0) close(saved);
    f();
    return "";
  }
  f();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string out;
  std::rewind(sink);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), sink)) > 0) out.append(buffer, n);
  std::fclose(sink);
  return out;
}

}  // namespace vrtest
