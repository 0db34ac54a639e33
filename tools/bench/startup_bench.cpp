// The program's start-up on the generated data set: from its start as a
// child process to the first frame of attract mode (its standard error's
// "vrride: attract mode" line), on a private Xvfb with the software
// renderer, in a copy of the build's data directory (the banks, fonts,
// sounds and shaders; the compiled-program caches the first start writes are
// kept for the next, as in a person's runs). The automatic attendant passes
// the ride's power-up dialogue. Anchors in the same run: starting and
// reaping a process that does nothing (/bin/true), and reading every file of
// the data set with read().
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testkit/TempDir.h"
#include "testkit/XvfbServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The Xvfb and the working copy of the data set, made once for every
// benchmark of the run.
struct Stage {
  vrtest::XvfbServer server;
  vrtest::TempDir dir{"startup_bench"};
  std::string work = dir.file("work");
  Stage() {
    fs::copy(VR_DATA_DIR, work, fs::copy_options::recursive);
    dir.write("root/var/tmp/seatini", {});
    dir.write("script.txt", {});  // no panel input: the attendant alone
  }
};

Stage& stage() {
  static Stage s;
  return s;
}

pid_t spawn(const char* program, const std::vector<std::string>& args, const std::vector<std::string>& setEnv,
            int errFd) {
  std::vector<std::string> env(setEnv);
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<char*> argv{const_cast<char*>(program)}, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Reads the pipe until `text` has come or it closes (or a minute passed);
// true when the text came.
bool readUntil(int fd, const std::string& text) {
  std::string seen;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<size_t>(n));
    if (seen.find(text) != std::string::npos) return true;
    // Only the tail can still hold the start of the text.
    if (seen.size() > 2 * text.size()) seen.erase(0, seen.size() - text.size());
  }
  return false;
}

void BM_StartUpToTheFirstAttractFrame(benchmark::State& state) {
  Stage& s = stage();
  if (!s.server.running()) {
    state.SkipWithError(s.server.why().c_str());
    return;
  }
  const std::vector<std::string> env = {"DISPLAY=" + s.server.display(),
                                        "LIBGL_ALWAYS_SOFTWARE=1",
                                        "MESA_SHADER_CACHE_DISABLE=true",
                                        "VR_AUDIO=null",
                                        "VUD_DIR=" + s.work,
                                        "VR_ROOT_PREFIX=" + s.dir.file("root"),
                                        "VR_NVRAM_DIR=" + s.dir.file("nvram"),
                                        "VR_PANEL_SCRIPT=" + s.dir.file("script.txt")};
  if (chdir(s.work.c_str()) != 0) {
    state.SkipWithError("no working copy of the data set");
    return;
  }
  for (auto _ : state) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      state.SkipWithError("pipe failed");
      break;
    }
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(VRRIDE_PATH, {}, env, fds[1]);
    close(fds[1]);
    const bool attract = pid > 0 && readUntil(fds[0], "vrride: attract mode");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The program ends in order on SIGTERM; what it still writes goes
    // nowhere once the pipe is closed.
    if (pid > 0) kill(pid, SIGTERM);
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    if (!attract) {
      state.SkipWithError("the program did not reach attract mode");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_StartUpToTheFirstAttractFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Anchor: a process that does nothing, started and reaped.
void BM_AnchorStartAndReapAProcess(benchmark::State& state) {
  for (auto _ : state) {
    const pid_t pid = spawn("/bin/true", {}, {}, -1);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
}
BENCHMARK(BM_AnchorStartAndReapAProcess)->Unit(benchmark::kMillisecond);

// Anchor: every file of the data set read with read() (from the page cache
// after the first pass).
void BM_AnchorReadTheDataSet(benchmark::State& state) {
  Stage& s = stage();
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(s.work)) {
    if (e.is_regular_file()) files.push_back(e.path().string());
  }
  std::vector<char> buffer(1 << 20);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& f : files) {
      const int fd = open(f.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) bytes += static_cast<size_t>(n);
      close(fd);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_AnchorReadTheDataSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
