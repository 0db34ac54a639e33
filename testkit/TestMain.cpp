// The main of every test program: runs one group of the program's table in
// this process, or each group in a child process of its own (TestGroups.h).
#include <gtest/gtest.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/TestGroups.h"

// Turns the build's table of groups into GoogleTest runs. main lets GoogleTest take its own flags
// first, then lists the table, hands one group to runGroup, or has runEveryGroup start this same
// executable once per group with --vr_group, so each child comes back through main into runGroup.
// runGroup keeps the tests whose source file belongs to the group and writes their names into
// GoogleTest's filter. Environment factories must be registered before that, and g_running tells
// inRunningGroup which group was chosen.
extern char** environ;

namespace vrtest {

namespace {

// Holds the name pointer as given, so the string must outlive the list; VRTEST_ENVIRONMENT passes
// a literal.
struct Registered {
  const char* name;
  testing::Environment* (*make)();
};

// The list is a function's static so that it is built on first use: other files register from
// their static initialisers, whose order across files is not fixed.
std::vector<Registered>& registered() {
  static std::vector<Registered> list;
  return list;
}

// Null until runGroup sets it; while it is null, inRunningGroup accepts any file.
const TestGroup* g_running = nullptr;

// Whether the compiler's spelling of a file (absolute, or relative to where it
// ran) names the repository path `path`.
bool namesPath(std::string_view file, std::string_view path) {
  if (file.size() < path.size() || file.substr(file.size() - path.size()) != path) return false;
  // The match must start at a folder boundary: for the path a/Foo.cpp, /src/a/Foo.cpp matches but
  // /src/ba/Foo.cpp does not.
  return file.size() == path.size() || file[file.size() - path.size() - 1] == '/';
}

bool inGroup(const TestGroup& group, const char* file) {
  if (file == nullptr) return false;
  for (const char* const* p = group.files; *p != nullptr; ++p) {
    if (namesPath(file, *p)) return true;
  }
  return false;
}

// GoogleTest's filter syntax: patterns with * and ? separated by ':', the
// negative ones after the first '-'.
bool globMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star first matches nothing; star and mark remember where to come back to.
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star swallows one more character and matching resumes after it.
      // With a*bc against abbc, the c fails on the second b, so n goes back to 2 and bc then
      // matches.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool matchesAny(std::string_view patterns, std::string_view name) {
  while (true) {
    const size_t colon = patterns.find(':');
    // Without a colon, substr(0, npos) is the whole remainder, so the last pattern is tried before
    // the loop gives up.
    if (globMatch(patterns.substr(0, colon), name)) return true;
    if (colon == std::string_view::npos) return false;
    patterns.remove_prefix(colon + 1);
  }
}

// For A.*:B.*-A.Slow the dash is at 7: A.Fast passes, A.Slow matches a positive pattern but is
// then excluded. A filter that starts with the dash has no positive part and begins from all
// tests.
bool passesFilter(std::string_view filter, std::string_view name) {
  const size_t dash = filter.find('-');
  std::string_view positive = filter.substr(0, dash);
  if (positive.empty()) positive = "*";
  if (!matchesAny(positive, name)) return false;
  return dash == std::string_view::npos || !matchesAny(filter.substr(dash + 1), name);
}

const TestGroup* findGroup(std::string_view name) {
  for (const TestGroup* g = kTestGroups; g->name != nullptr; ++g) {
    if (name == g->name) return g;
  }
  return nullptr;
}

void listGroups() {
  for (const TestGroup* g = kTestGroups; g->name != nullptr; ++g) {
    std::printf("%s\n", g->name);
    for (const char* const* f = g->files; *f != nullptr; ++f) std::printf("  %s\n", *f);
    for (const char* const* e = g->environments; *e != nullptr; ++e) std::printf("  environment %s\n", *e);
    for (const char* const* v = g->variables; *v != nullptr; ++v) std::printf("  %s\n", *v);
  }
}

// Narrows GoogleTest's filter to the group's tests, sets up its environments
// and runs it here.
int runGroup(const TestGroup& group) {
  for (const char* const* v = group.variables; *v != nullptr; ++v) {
    const std::string_view text = *v;
    const size_t eq = text.find('=');
    const std::string name(text.substr(0, eq));
    // The final 0 keeps a value already in the environment, so a caller can override the table.
    // The split is at the first '=', so a value may contain more of them.
    setenv(name.c_str(), std::string(text.substr(eq + 1)).c_str(), 0);
  }
  g_running = &group;
  const std::string given = GTEST_FLAG_GET(filter);
  std::string chosen;
  int fromFiles = 0;
  // The filter names tests, so a name must be the program's only one.
  std::map<std::string, const char*> files;
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& info = *suite.GetTestInfo(t);
      const std::string full = std::string(suite.name()) + "." + info.name();
      // Checked before the group test, so a duplicate anywhere in the program fails every group.
      if (const auto [at, added] = files.emplace(full, info.file()); !added) {
        std::fprintf(stderr, "test %s is defined twice in the program: %s and %s\n", full.c_str(), at->second,
                     info.file());
        return 1;
      }
      if (!inGroup(group, info.file())) continue;
      ++fromFiles;
      if (!passesFilter(given, full)) continue;
      chosen += (chosen.empty() ? "" : ":") + full;
    }
  }
  if (fromFiles == 0) {
    std::fprintf(stderr, "test group %s: none of the program's tests comes from its files\n", group.name);
    return 1;
  }
  // When the given filter leaves none of the group's tests, -* excludes everything. That is no
  // error here, unlike fromFiles == 0, since runEveryGroup passes one filter to all groups.
  GTEST_FLAG_SET(filter, chosen.empty() ? std::string("-*") : chosen);
  for (const char* const* e = group.environments; *e != nullptr; ++e) {
    const Registered* found = nullptr;
    for (const Registered& r : registered()) {
      // No break, so the last registration of a name wins.
      if (std::strcmp(r.name, *e) == 0) found = &r;
    }
    if (found == nullptr) {
      std::fprintf(stderr, "test group %s: no environment %s is linked into the program\n", group.name, *e);
      return 1;
    }
    // GoogleTest takes ownership of the environment and sets them up in the order added, which is
    // the table's order.
    testing::AddGlobalTestEnvironment(found->make());
  }
  return RUN_ALL_TESTS();
}

// Runs each group in a child process of this program, one after the other,
// with the arguments given; 0 when all passed.
int runEveryGroup(const std::vector<std::string>& args) {
  std::vector<std::string> failed;
  int groups = 0;
  for (const TestGroup* g = kTestGroups; g->name != nullptr; ++g, ++groups) {
    std::printf("=== test group %s\n", g->name);
    // Flushed so that the heading comes out before the child's own output.
    std::fflush(stdout);
    std::vector<std::string> argv = {args[0], std::string("--vr_group=") + g->name};
    argv.insert(argv.end(), args.begin() + 1, args.end());
    std::vector<char*> cargv;
    // Pointers are taken only once argv is complete, as growing it could move the strings; env
    // below follows the same rule.
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    for (const char* const* v = g->variables; *v != nullptr; ++v) env.emplace_back(*v);
    std::vector<char*> cenv;
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    pid_t pid = -1;
    int status = -1;
    // /proc/self/exe starts this binary whatever argv[0] or the working directory says. A failed
    // spawn, a child ended by a signal and a non-zero exit all count as a failed group, and the
    // remaining groups still run.
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, cargv.data(), cenv.data()) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      failed.emplace_back(g->name);
    }
  }
  std::printf("=== %d of %d test groups passed\n", groups - static_cast<int>(failed.size()), groups);
  for (const std::string& name : failed) std::printf("    failed: %s\n", name.c_str());
  return failed.empty() ? 0 : 1;
}

}  // namespace

bool registerEnvironment(const char* name, testing::Environment* (*make)()) {
  registered().push_back({name, make});
  return true;
}

bool inRunningGroup(const char* file) { return g_running == nullptr || inGroup(*g_running, file); }

// For VR_DATA_DIR the entry must have '=' at index 11, so a longer name with the same start is
// passed over; the result points into the table at index 12. A missing name aborts, so callers
// never get null.
const char* buildValue(const char* name) {
  const size_t length = std::strlen(name);
  for (const char* const* value = kBuildValues; *value != nullptr; ++value) {
    if (std::strncmp(*value, name, length) == 0 && (*value)[length] == '=') return *value + length + 1;
  }
  std::fprintf(stderr, "test program: the build gave no value for %s\n", name);
  std::abort();
}

}  // namespace vrtest

int main(int argc, char** argv) {
  // Copied before InitGoogleTest removes the flags it knows from argv, because the children need
  // them too.
  const std::vector<std::string> given(argv, argv + argc);
  testing::InitGoogleTest(&argc, argv);
  const char* group = nullptr;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--vr_group=", 11) == 0) {
      group = argv[i] + 11;
    } else if (std::strcmp(argv[i], "--vr_list_groups") == 0) {
      list = true;
    } else {
      // Whatever GoogleTest left behind is ours or a mistake. Usage errors exit with 2, failed
      // runs with 1.
      std::fprintf(stderr, "%s: unknown argument %s (--vr_group=NAME, --vr_list_groups, --gtest_*)\n", argv[0],
                   argv[i]);
      return 2;
    }
  }
  if (list) {
    vrtest::listGroups();
    return 0;
  }
  if (group != nullptr) {
    const vrtest::TestGroup* found = vrtest::findGroup(group);
    if (found == nullptr) {
      std::fprintf(stderr, "%s: no test group %s (--vr_list_groups lists them)\n", argv[0], group);
      return 2;
    }
    return vrtest::runGroup(*found);
  }
  // The first name is tested before the second entry is read, since an empty table holds only its
  // terminator. A single group needs no child process.
  if (vrtest::kTestGroups[0].name != nullptr && vrtest::kTestGroups[1].name == nullptr) {
    return vrtest::runGroup(vrtest::kTestGroups[0]);
  }
  std::vector<std::string> rest;
  rest.push_back(given[0]);
  for (size_t i = 1; i < given.size(); ++i) {
    if (given[i] != "--vr_list_groups") rest.push_back(given[i]);
  }
  return vrtest::runEveryGroup(rest);
}
