// The program's start-up on the generated data set: from its start as a
// child process to the first frame of attract mode (its standard error's
// "vrride: attract mode" line), on a private Xvfb with the software
// renderer, in a copy of the build's data directory (the banks, fonts,
// sounds and shaders; the compiled-program caches the first start writes are
// kept for the next, as in a person's runs). The automatic attendant passes
// the ride's power-up dialogue. A first start has an empty shader cache
// (Mesa's, in the copy's folder, as scripts/run.sh keeps it in the build
// folder); a second start finds the programs the first compiled. Counters
// split the time at the engine's start-up ("user-execute start") and the
// cabinet's bring-up (the ride board's serial line, after the I/O board's
// detection and identification exchanges). Anchors in the same run:
// starting and reaping a process that does nothing (/bin/true), and reading
// every file of the data set with read().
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

// Reads the pipe until each of `texts` has come, in order, or it closes (or
// a minute passed); the seconds from `start` at which each came, or an
// empty list when not all did.
std::vector<double> readMarks(int fd, const std::vector<std::string>& texts, Clock::time_point start) {
  std::vector<double> at;
  std::string seen;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
  while (at.size() < texts.size() && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return {};
    const double now = std::chrono::duration<double>(Clock::now() - start).count();
    seen.append(buffer, static_cast<size_t>(n));
    for (size_t found; at.size() < texts.size() && (found = seen.find(texts[at.size()])) != std::string::npos;) {
      seen.erase(0, found + texts[at.size()].size());
      at.push_back(now);
    }
    // Only the tail can still hold the start of the next text.
    if (at.size() < texts.size() && seen.size() > 2 * texts[at.size()].size()) {
      seen.erase(0, seen.size() - texts[at.size()].size());
    }
  }
  if (at.size() < texts.size()) at.clear();
  return at;
}

// One start of the program to its first attract frame, ended at once: the
// seconds at which each of `marks` came, or an empty list.
std::vector<double> startOnce(const std::vector<std::string>& env, const std::vector<std::string>& marks) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  const Clock::time_point start = Clock::now();
  const pid_t pid = spawn(VRRIDE_PATH, {}, env, fds[1]);
  close(fds[1]);
  const std::vector<double> at = pid > 0 ? readMarks(fds[0], marks, start) : std::vector<double>{};
  // The program ends in order on SIGTERM; what it still writes goes nowhere
  // once the pipe is closed.
  if (pid > 0) kill(pid, SIGTERM);
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return at;
}

// Starts to the first attract frame; `firstStart` empties the shader cache
// before each, else one untimed start fills it first.
void startUp(benchmark::State& state, bool firstStart) {
  Stage& s = stage();
  if (!s.server.running()) {
    state.SkipWithError(s.server.why().c_str());
    return;
  }
  const std::string cache = s.dir.file("shader_cache");
  const std::vector<std::string> env = {"DISPLAY=" + s.server.display(),
                                        "LIBGL_ALWAYS_SOFTWARE=1",
                                        "MESA_SHADER_CACHE_DIR=" + cache,
                                        "MESA_SHADER_CACHE_DISABLE=false",
                                        "VR_AUDIO=null",
                                        "VUD_DIR=" + s.work,
                                        "VR_ROOT_PREFIX=" + s.dir.file("root"),
                                        "VR_NVRAM_DIR=" + s.dir.file("nvram"),
                                        "VR_PANEL_SCRIPT=" + s.dir.file("script.txt")};
  if (chdir(s.work.c_str()) != 0) {
    state.SkipWithError("no working copy of the data set");
    return;
  }
  const std::vector<std::string> marks = {"user-execute start", "BaudRate", "vrride: attract mode"};
  std::error_code ignored;
  fs::remove_all(cache, ignored);
  if (!firstStart && startOnce(env, marks).empty()) {
    state.SkipWithError("the program did not reach attract mode");
    return;
  }
  double engine = 0, cabinet = 0;
  for (auto _ : state) {
    if (firstStart) fs::remove_all(cache, ignored);
    const std::vector<double> at = startOnce(env, marks);
    if (at.empty()) {
      state.SkipWithError("the program did not reach attract mode");
      break;
    }
    engine += at[0];
    cabinet += at[1] - at[0];
    state.SetIterationTime(at[2]);
  }
  if (state.iterations() > 0) {
    state.counters["engine_s"] = engine / static_cast<double>(state.iterations());
    state.counters["cabinet_s"] = cabinet / static_cast<double>(state.iterations());
  }
}

void BM_FirstStartUpToTheFirstAttractFrame(benchmark::State& state) { startUp(state, true); }
BENCHMARK(BM_FirstStartUpToTheFirstAttractFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SecondStartUpToTheFirstAttractFrame(benchmark::State& state) { startUp(state, false); }
BENCHMARK(BM_SecondStartUpToTheFirstAttractFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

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
