// Runs f and returns what it printed on standard output or standard error
// (the C streams and anything else writing to the descriptor).
#pragma once

#include <stdio.h>
#include <unistd.h>

#include <string>

namespace vrtest {

// What f wrote to `descriptor`, the descriptor of `stream`.
template <typename F>
std::string captureOutput(FILE* stream, int descriptor, F&& f) {
  std::fflush(stream);
  FILE* sink = std::tmpfile();
  const int saved = dup(descriptor);
  if (sink == nullptr || saved < 0 || dup2(fileno(sink), descriptor) < 0) {
    if (sink != nullptr) std::fclose(sink);
    if (saved >= 0) close(saved);
    f();
    return "";
  }
  f();
  std::fflush(stream);
  dup2(saved, descriptor);
  close(saved);
  std::string out;
  std::rewind(sink);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), sink)) > 0) out.append(buffer, n);
  std::fclose(sink);
  return out;
}

template <typename F>
std::string captureStdout(F&& f) {
  return captureOutput(stdout, 1, f);
}

template <typename F>
std::string captureStderr(F&& f) {
  return captureOutput(stderr, 2, f);
}

}  // namespace vrtest
