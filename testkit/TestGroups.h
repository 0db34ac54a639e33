// Test groups: the tests of one folder build into one program, and each group
// of its test files (one vr_test of the folder's CMakeLists.txt) runs in a
// process of its own, with only the environments it names, exactly as if it
// were a program of its own. The build writes each program's table of groups
// (cmake/Project.cmake); the main of every test program (TestMain.cpp) picks
// the group to run:
//
//   test_game_enemy --vr_group=game_enemy_frog_tests   one group, in this process
//   test_game_enemy                                    every group, each in a
//                                                      child process
//   test_game_enemy --vr_list_groups                   the groups and their files
//
// GoogleTest's own flags (--gtest_filter and the rest) work with all three.
// The table is plain data, so the file the build writes compiles without
// GoogleTest or any other header: it holds the clone's paths, so each clone
// compiles it anew.
#pragma once

namespace testing {
class Environment;
}

namespace vrtest {

// One group of a program's table. Files are paths from the repository's root;
// the lists end with a null.
struct TestGroup {
  const char* name;
  const char* const* files;
  const char* const* environments;  // names given to registerEnvironment, in set-up order
  const char* const* variables;     // "NAME=value", in the group's environment
};

// The program's table, written by the build; ends with a group whose name is
// null.
extern const TestGroup kTestGroups[];

// The build's paths the program's tests use ("VR_DATA_DIR=/path"), ending with
// a null (BuildValue.h).
extern const char* const kBuildValues[];

// Makes an environment known under `name`; a group that names it gets a fresh
// one from `make` before its first test. Called from a static initialiser of
// the support file that defines it.
bool registerEnvironment(const char* name, testing::Environment* (*make)());

// True when `file` (a __FILE__ or a source location's file name) is one of the
// running group's files, or when no group runs. The static initialisers of
// every file of the program run, so a file asks this before a request it makes
// at start-up counts.
bool inRunningGroup(const char* file);

}  // namespace vrtest

// Registers an environment class under `name`, in a test support file:
// VRTEST_ENVIRONMENT(reflection, ReflectionEnvironment).
#define VRTEST_ENVIRONMENT(name, Class)                       \
  [[maybe_unused]] const bool kEnvironmentRegistered_##name = \
      ::vrtest::registerEnvironment(#name, [] { return static_cast<::testing::Environment*>(new Class); })
