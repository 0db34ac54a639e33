# Build helpers shared by every folder of the project.
#
#   vr_add_folders(<folder>...)
#   vr_library(<name> SOURCES ... [DEPS ...] [REGISTRARS])
#   vr_game_room(<name> SOURCES ... [DEPS ...])
#   vr_test(<name> SOURCES ... [LIBS ...] [ENVIRONMENTS ...] [DEFINES ...] [TOOLS ...] [TSAN] [ALONE] ...)
#   vr_test_environment(<name> SOURCES ... [LIBS ...])
#   vr_tool(<name> SOURCES ... [LIBS ...])
#   vr_fuzzer(<name> SOURCES ... [LIBS ...] CORPUS <dir> [RUNS n])
#   vr_benchmark(<name> SOURCES ... [LIBS ...])
#
# Build flavours (CMakePresets.json) are chosen with VR_FLAVOUR:
#   asan    - GCC, AddressSanitizer + UndefinedBehaviorSanitizer; all tests.
#   tsan    - GCC, ThreadSanitizer; only the tests marked TSAN are built.
#   release - optimised; benchmarks.
#   fuzz    - clang, libFuzzer + ASan + UBSan; only the fuzz targets.

include_guard(GLOBAL)

set(VR_FLAVOUR "asan" CACHE STRING "asan, tsan, release or fuzz")
set(VR_FUZZ_RUNS 2000 CACHE STRING "inputs each fuzz target runs in the test command")

find_package(Threads REQUIRED)
# The system's libraries, found once here so that their targets are seen by
# every folder and by the test programs vr_finish makes at the top.
find_package(X11 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS GLX)
find_package(ALSA REQUIRED)

# Compiles go through ccache when it is installed. The repository is the base
# directory and the build directory stays out of the hash, so a clone in
# another folder (a CI checkout, a second work tree) reuses the objects the
# developer's own builds made. The cache holds the three test flavours and the
# release build together. The audio library's version texts carry the date and
# time of their build: a cached object keeps those of the compile that made it.
find_program(VR_CCACHE ccache)
if(VR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  get_filename_component(vr_ccache_base ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
  set(vr_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${vr_ccache_base} CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=time_macros CCACHE_MAXSIZE=25G ${VR_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${vr_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${vr_launcher})
endif()

# Programs link with lld when it is installed: a sanitizer test program links
# in under half the time the system's linker takes. (Debian 12's mold is
# faster still, but lays out some programs with a thread-local variable so
# that the loader cannot start them.)
find_program(VR_LLD ld.lld)

get_filename_component(VR_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
# The build's data directory: what the program reads at run time (the
# engine's shader set, fixture data), put there by the build. The run command
# and the tests that start the engine name it in VUD_DIR.
set(VR_DATA_DIR ${CMAKE_BINARY_DIR}/data)

# Flags every target of the project compiles with.
#  -fcheck-new: the program-wide operator new returns null on exhaustion, so the
#   compiler must keep the null checks after new (GCC honours it; clang ignores it,
#   which is why the sanitizer test build is GCC).
#  -ffp-contract=off: results must not depend on fused multiply-adds.
add_library(vr_flags INTERFACE)
target_compile_options(vr_flags INTERFACE
  -Wall -Wextra -ffp-contract=off -fno-strict-aliasing
  $<$<CXX_COMPILER_ID:GNU>:-fcheck-new>)
target_include_directories(vr_flags INTERFACE ${VR_ROOT})
target_link_libraries(vr_flags INTERFACE Threads::Threads)
if(VR_LLD)
  target_link_options(vr_flags INTERFACE -fuse-ld=lld)
endif()

if(VR_FLAVOUR STREQUAL "asan")
  target_compile_options(vr_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(vr_flags INTERFACE -fsanitize=address,undefined)
  # Sanitizer programs are linked at fixed addresses: as position-independent
  # executables they carry a dynamic relocation for every pointer in the
  # sanitizers' data about each check (three and a half million in the game's
  # test programs), which the linker writes out and the loader applies again
  # at every start of every test group: a third of a program's size and nearly
  # half of its start-up.
  target_link_options(vr_flags INTERFACE $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
elseif(VR_FLAVOUR STREQUAL "tsan")
  target_compile_options(vr_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vr_flags INTERFACE -fsanitize=thread)
elseif(VR_FLAVOUR STREQUAL "fuzz")
  target_compile_options(vr_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vr_flags INTERFACE -fsanitize=address,undefined)
endif()

set(VR_BUILD_TESTS OFF)
set(VR_BUILD_BENCH OFF)
set(VR_BUILD_FUZZ OFF)
if(VR_FLAVOUR STREQUAL "asan" OR VR_FLAVOUR STREQUAL "tsan")
  set(VR_BUILD_TESTS ON)
elseif(VR_FLAVOUR STREQUAL "release")
  set(VR_BUILD_BENCH ON)
elseif(VR_FLAVOUR STREQUAL "fuzz")
  set(VR_BUILD_FUZZ ON)
endif()

# Programs that check code allocates nothing count the allocator's calls
# (engine/task/tests/AllocationCounter.cpp).
set(VR_COUNT_ALLOCATIONS
  -Wl,--wrap=malloc -Wl,--wrap=calloc -Wl,--wrap=realloc -Wl,--wrap=posix_memalign)

# Benchmarks that stand on a test fixture link the test kit too.
if(VR_BUILD_TESTS OR VR_BUILD_BENCH)
  find_package(GTest REQUIRED)
endif()
# The main of every test program: it runs the program's test groups.
if(VR_BUILD_TESTS)
  add_library(vr_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/../testkit/TestMain.cpp)
  target_link_libraries(vr_test_main PUBLIC vr_flags GTest::gtest)
endif()
if(VR_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The target name of a folder's library: base/files -> base_files.
function(vr_folder_target out)
  file(RELATIVE_PATH rel ${VR_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "${rel}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Adds the folders in the order given: the floors of the project, each folder
# using only those before it. A folder that does not exist yet is watched so
# that the build reconfigures when it appears.
macro(vr_add_folders)
  set_property(GLOBAL PROPERTY VR_FOLDER_LIST ${ARGN})
  set_property(GLOBAL PROPERTY VR_FOLDER_TOP ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(vr_folder IN ITEMS ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${vr_folder}/CMakeLists.txt)
      add_subdirectory(${vr_folder})
    else()
      # Watch the deepest directory of its path that exists now.
      set(vr_watch ${CMAKE_CURRENT_SOURCE_DIR}/${vr_folder})
      while(NOT EXISTS ${vr_watch})
        get_filename_component(vr_watch ${vr_watch} DIRECTORY)
      endwhile()
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vr_watch})
    endif()
  endforeach()
endmacro()

# The folder of the list a target name belongs to (the longest folder whose
# target name is the name or a prefix of it followed by "_"), or "".
function(vr_owning_folder out name)
  get_property(folders GLOBAL PROPERTY VR_FOLDER_LIST)
  set(best "")
  set(bestLength 0)
  foreach(folder IN LISTS folders)
    string(REPLACE "/" "_" prefix "${folder}")
    string(LENGTH "${prefix}" length)
    if((name STREQUAL prefix OR name MATCHES "^${prefix}_") AND length GREATER bestLength)
      set(best ${folder})
      set(bestLength ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Refuses a project dependency that is not a target yet. Folders are added in
# list order, so such a dependency belongs to a folder further down the list
# (or to one that is not built): the arrow runs the wrong way.
function(vr_check_floors)
  get_property(top GLOBAL PROPERTY VR_FOLDER_TOP)
  if(NOT top)
    return()
  endif()
  file(RELATIVE_PATH here ${top} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" hereTarget "${here}")
  vr_owning_folder(hereFolder "${hereTarget}")
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "[:$<>-]" OR TARGET ${dep})
      continue()
    endif()
    vr_owning_folder(depFolder "${dep}")
    if(depFolder STREQUAL "" OR depFolder STREQUAL hereFolder)
      continue()
    endif()
    message(FATAL_ERROR "${hereFolder} uses ${depFolder} (target ${dep}), which is not listed "
      "before it in the folder list of the top CMakeLists.txt: a folder may use only the "
      "folders above it.")
  endforeach()
endfunction()

# Unity builds: a target's sources compile in batches of VR_UNITY_BATCH, each
# batch one compiler run, so the system's and the project's headers are read
# once a batch rather than once a file: most of a file's compile is reading
# headers. Files of one batch share their file-scope names, so a file's
# internal names must not repeat another's of its target (a helper that two
# files need lives in a header). -DVR_UNITY=OFF compiles every file alone,
# which shows a file that leans on another's includes.
# A batch names its files from the repository's root, found through the
# include path: the compiler then spells them (and __FILE__, which asserts and
# tests keep) the same way in every clone, and another clone's compiles come
# out of ccache.
option(VR_UNITY "compile each target's sources in unity batches" ON)
set(VR_UNITY_BATCH 8 CACHE STRING "source files compiled together in one unity batch")
function(vr_unity target)
  if(NOT VR_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(sourceDir ${target} SOURCE_DIR)
  get_target_property(binaryDir ${target} BINARY_DIR)
  set(kept "")
  set(batches "")
  set(text "")
  set(count 0)
  list(LENGTH sources total)
  set(seen 0)
  foreach(source IN LISTS sources)
    math(EXPR seen "${seen} + 1")
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${sourceDir})
    file(RELATIVE_PATH rel ${VR_ROOT} ${path})
    string(FIND "${path}" "${CMAKE_BINARY_DIR}/" generated)
    if(path MATCHES "\\.cpp$" AND NOT rel MATCHES "^\\.\\./" AND NOT generated EQUAL 0)
      string(APPEND text "#include \"${rel}\"\n")
      math(EXPR count "${count} + 1")
    else()
      list(APPEND kept ${source})
    endif()
    if(count GREATER 0 AND (count EQUAL VR_UNITY_BATCH OR seen EQUAL total))
      list(LENGTH batches index)
      set(batch ${binaryDir}/unity/${target}_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "// A unity batch of ${target} (cmake/Project.cmake).\n${text}")
      list(APPEND batches ${batch})
      set(text "")
      set(count 0)
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
  # GCC warns of a type whose member or base lives in an anonymous namespace
  # unless the type is defined in the main file; in a batch no source file is
  # the main file.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# A folder's library. With REGISTRARS the archive is linked whole into every
# program that uses it: its objects register themselves from static
# constructors that nothing references, and a dropped registrar only shows much
# later as a missing class. NO_UNITY keeps a file an object of its own, for a
# library whose programs take some of its files and not others.
function(vr_library name)
  cmake_parse_arguments(A "REGISTRARS;NO_UNITY" "" "SOURCES;DEPS" ${ARGN})
  vr_check_floors(${A_DEPS})
  if(A_REGISTRARS)
    add_library(${name}_archive STATIC ${A_SOURCES})
    target_link_libraries(${name}_archive PUBLIC vr_flags ${A_DEPS})
    vr_unity(${name}_archive)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_archive>")
  else()
    add_library(${name} STATIC ${A_SOURCES})
    target_link_libraries(${name} PUBLIC vr_flags ${A_DEPS})
    if(NOT A_NO_UNITY)
      vr_unity(${name})
    endif()
  endif()
endfunction()

# A room of the game floor. The game's folders (game/*, and the cabinet
# services that sit on the game floor) are rooms of one library, `game`: the
# Parts let the game's subsystems call each other both ways (the stage starts
# enemies, players read the stage), so inside the floor there is no order.
# Each room is an object library named after its folder; its DEPS on the
# floors below are checked as for any folder, and rooms never name each
# other. vr_finish links every room into `game`, whose archive is linked whole
# (rooms hold self-registering classes). Tests, tools and benchmarks of a room
# link `game`.
function(vr_game_room name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  vr_check_floors(${A_DEPS})
  add_library(${name} OBJECT ${A_SOURCES})
  target_link_libraries(${name} PUBLIC vr_flags ${A_DEPS})
  vr_unity(${name})
  set_property(GLOBAL APPEND PROPERTY VR_GAME_ROOMS ${name})
endfunction()

# A command-line program of the project (an encoder, a packer). Every flavour
# builds it the same way; tests that run it name it with vr_test(... TOOLS).
function(vr_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  vr_check_floors(${A_LIBS})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vr_flags ${A_LIBS})
endfunction()

# Test groups (testkit/TestGroups.h). A vr_test is a group of test files:
# the groups of one folder (one CMakeLists.txt) build into one program,
# test_<folder> (game/enemy: test_game_enemy), compiled in unity batches and
# linked once, and each group is a CTest test of its own name that runs the
# program's group in a process of its own, with the environments it names.
#   SOURCES       the group's test files
#   LIBS          what they link (the program links every group's)
#   ENVIRONMENTS  names of vr_test_environment set up around the group's tests
#   DEFINES       compile definitions (NAME=value); a folder's groups must
#                 agree on a name's value, as they compile together. A string
#                 (NAME="path") is looked up at run time, NAME standing for a
#                 const char* (testkit/BuildValue.h)
#   DEPENDS       targets built before the program (those that exist)
#   TOOLS         programs built first, their paths given as <NAME>_PATH
#                 (osqenc: OSQENC_PATH), a const char* as a string DEFINE
#   ENV, LABELS, TIMEOUT (300 s unless given)
#   COST          seconds the group takes on a two-core machine, for a group
#                 of minutes: CTest starts the costliest groups first, so the
#                 short ones fill the time beside them (a fresh clone has no
#                 timings of its own)
#   TSAN          the group also runs in the tsan flavour (label threads);
#                 the tsan flavour builds only such groups
#   ALONE         a program of its own, named after the group: for groups
#                 that define what the folder's other programs also define
#                 (their own classes under the engine's names) or that need
#                 LINK_OPTIONS
# Everything is recorded here and the programs are made by vr_finish, once
# every folder, tool and data set target exists.

function(vr_test name)
  cmake_parse_arguments(A "TSAN;ALONE" "TIMEOUT;COST"
    "SOURCES;LIBS;LABELS;ENV;TOOLS;DEFINES;DEPENDS;ENVIRONMENTS;LINK_OPTIONS" ${ARGN})
  # Test-only libraries (the folders' test kits) exist only where tests are
  # built, so the floors of a test are checked there.
  if(NOT VR_BUILD_TESTS)
    return()
  endif()
  vr_check_floors(${A_LIBS})
  if(VR_FLAVOUR STREQUAL "tsan" AND NOT A_TSAN)
    return()
  endif()
  if(A_LINK_OPTIONS AND NOT A_ALONE)
    message(FATAL_ERROR "test group ${name}: LINK_OPTIONS apply to a whole program, so the group must be ALONE")
  endif()
  set(environmentTargets "")
  foreach(environment IN LISTS A_ENVIRONMENTS)
    get_property(target GLOBAL PROPERTY VR_TEST_ENVIRONMENT_${environment})
    if(NOT target)
      message(FATAL_ERROR "test group ${name}: no test environment ${environment} is defined above this folder")
    endif()
    list(APPEND environmentTargets ${target})
  endforeach()
  if(A_ALONE)
    set(program ${name})
  else()
    file(RELATIVE_PATH rel ${VR_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" program "test_${rel}")
  endif()
  set(A_SOURCES_ABSOLUTE "")
  foreach(source IN LISTS A_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    list(APPEND A_SOURCES_ABSOLUTE ${source})
  endforeach()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  if(A_TSAN)
    list(APPEND A_LABELS threads)
  endif()
  get_property(known GLOBAL PROPERTY VR_TEST_PROGRAMS)
  if(NOT program IN_LIST known)
    set_property(GLOBAL APPEND PROPERTY VR_TEST_PROGRAMS ${program})
    set_property(GLOBAL PROPERTY VR_TEST_PROGRAM_${program}_DIR ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set_property(GLOBAL APPEND PROPERTY VR_TEST_PROGRAM_${program}_GROUPS ${name})
  set(A_SOURCES ${A_SOURCES_ABSOLUTE})
  set(A_ENVIRONMENT_TARGETS ${environmentTargets})
  if(NOT A_COST)
    set(A_COST 0)
  endif()
  foreach(key SOURCES LIBS DEFINES DEPENDS TOOLS ENVIRONMENTS ENVIRONMENT_TARGETS ENV LABELS TIMEOUT COST LINK_OPTIONS)
    set_property(GLOBAL PROPERTY VR_TEST_GROUP_${name}_${key} "${A_${key}}")
  endforeach()
  set_property(GLOBAL PROPERTY VR_TEST_GROUP_${name}_DIR ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# A test environment (testkit/TestGroups.h) that groups name in ENVIRONMENTS:
# its file registers it with VRTEST_ENVIRONMENT(name, Class) and is compiled
# once per flavour.
function(vr_test_environment name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VR_BUILD_TESTS)
    return()
  endif()
  vr_check_floors(${A_LIBS})
  vr_folder_target(folder)
  set(target ${folder}_environment_${name})
  add_library(${target} OBJECT ${A_SOURCES})
  target_link_libraries(${target} PUBLIC vr_flags ${A_LIBS} GTest::gtest)
  set_property(GLOBAL PROPERTY VR_TEST_ENVIRONMENT_${name} ${target})
endfunction()

# A C string literal of `text` in `out`.
function(vr_c_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# The program of the test groups recorded for `program`, its table of groups
# and a CTest test for each group.
function(vr_make_test_program program)
  get_property(dir GLOBAL PROPERTY VR_TEST_PROGRAM_${program}_DIR)
  get_property(groups GLOBAL PROPERTY VR_TEST_PROGRAM_${program}_GROUPS)
  set(sources "")
  set(libs "")
  set(defines "")
  set(depends "")
  set(tools "")
  set(linkOptions "")
  set(buildValues "")
  set(table "// Written by the build: the test groups of ${program} (testkit/TestGroups.h).\n")
  string(APPEND table "#include \"testkit/TestGroups.h\"\n\nnamespace {\n\n")
  set(rows "")
  set(index 0)
  foreach(group IN LISTS groups)
    foreach(key SOURCES LIBS DEFINES DEPENDS TOOLS ENVIRONMENTS ENVIRONMENT_TARGETS ENV LABELS TIMEOUT COST LINK_OPTIONS
                DIR)
      get_property(${key} GLOBAL PROPERTY VR_TEST_GROUP_${group}_${key})
    endforeach()
    # The software renderer draws in the calling thread: the tests run side
    # by side on every core already, and its own drawing threads, handed
    # each flush of a frame, cost a third more processor time than they save.
    list(PREPEND ENV "LP_NUM_THREADS=0")
    list(APPEND sources ${SOURCES})
    list(APPEND libs ${LIBS} ${ENVIRONMENT_TARGETS})
    list(APPEND depends ${DEPENDS})
    list(APPEND tools ${TOOLS})
    list(APPEND linkOptions ${LINK_OPTIONS})
    foreach(define IN LISTS DEFINES)
      string(REGEX REPLACE "=.*" "" defineName "${define}")
      if(DEFINED seen_${defineName} AND NOT seen_${defineName} STREQUAL define)
        message(FATAL_ERROR "test groups of ${program} define ${defineName} two ways (${seen_${defineName}}, "
          "${define}): make one of them ALONE")
      endif()
      set(seen_${defineName} "${define}")
      # A string value (a path of this build or clone) is handed over at run
      # time, not compiled in: the batches then compile the same in every
      # clone, and another clone's build takes them from ccache.
      if(define MATCHES "^([A-Za-z_0-9]+)=\"(.*)\"$")
        list(APPEND buildValues "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
        list(APPEND defines "${CMAKE_MATCH_1}=::vrtest::buildValue(\"${CMAKE_MATCH_1}\")")
      else()
        list(APPEND defines "${define}")
      endif()
    endforeach()
    set(files "")
    foreach(source IN LISTS SOURCES)
      file(RELATIVE_PATH rel ${VR_ROOT} ${source})
      list(APPEND files "\"${rel}\"")
    endforeach()
    set(variables "")
    foreach(variable IN LISTS ENV)
      vr_c_string(literal "${variable}")
      list(APPEND variables "${literal}")
    endforeach()
    set(environments "")
    foreach(environment IN LISTS ENVIRONMENTS)
      list(APPEND environments "\"${environment}\"")
    endforeach()
    foreach(list files environments variables)
      list(APPEND ${list} nullptr)
      list(JOIN ${list} ", " joined)
      string(APPEND table "const char* const k${list}${index}[] = {${joined}};\n")
    endforeach()
    string(APPEND rows "    {\"${group}\", kfiles${index}, kenvironments${index}, kvariables${index}},\n")
    add_test(NAME ${group} COMMAND ${program} --vr_group=${group} WORKING_DIRECTORY ${DIR})
    set_tests_properties(${group} PROPERTIES LABELS "${LABELS}" TIMEOUT ${TIMEOUT} COST ${COST} ENVIRONMENT "${ENV}")
    math(EXPR index "${index} + 1")
  endforeach()
  foreach(tool IN LISTS tools)
    string(TOUPPER "${tool}" macro)
    list(APPEND buildValues "${macro}_PATH=$<TARGET_FILE:${tool}>")
  endforeach()
  list(REMOVE_DUPLICATES buildValues)
  set(values "")
  foreach(value IN LISTS buildValues)
    vr_c_string(literal "${value}")
    list(APPEND values "${literal}")
  endforeach()
  list(APPEND values nullptr)
  list(JOIN values ", " values)
  string(APPEND table "\n}  // namespace\n\nnamespace vrtest {\n\nextern const TestGroup kTestGroups[] = {\n"
    "${rows}    {nullptr, nullptr, nullptr, nullptr}};\n\n"
    "extern const char* const kBuildValues[] = {${values}};\n\n}  // namespace vrtest\n")
  set(tableFile ${dir}/${program}_groups.cpp)
  # Generated (not configured) for the tools' paths, which only the
  # generator knows.
  file(GENERATE OUTPUT ${tableFile} CONTENT "${table}")
  list(REMOVE_DUPLICATES sources)
  list(REMOVE_DUPLICATES libs)
  list(REMOVE_DUPLICATES defines)
  list(REMOVE_DUPLICATES tools)
  list(REMOVE_DUPLICATES depends)

  add_executable(${program} ${sources} ${tableFile})
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
  vr_unity(${program})
  # A test's own code is assertions and fixtures: compiled without optimisation
  # it builds several times faster, and the code under test keeps its flags.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${program} PRIVATE -O0)
  endif()
  target_compile_definitions(${program} PRIVATE ${defines})
  # Found through the include path, so that the command line names no path of
  # this clone.
  target_compile_options(${program} PRIVATE -include testkit/BuildValue.h)
  target_link_libraries(${program} PRIVATE ${libs} vr_test_main)
  target_link_options(${program} PRIVATE ${linkOptions})
  foreach(tool IN LISTS tools)
    string(TOUPPER "${tool}" macro)
    add_dependencies(${program} ${tool})
    target_compile_definitions(${program} PRIVATE "${macro}_PATH=::vrtest::buildValue(\"${macro}_PATH\")")
  endforeach()
  foreach(target IN LISTS depends)
    if(TARGET ${target})
      add_dependencies(${program} ${target})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VR_TEST_TARGETS ${program})
endfunction()

# A libFuzzer target over a reader of untrusted bytes, run in the test command
# for a bounded number of inputs starting from its seed corpus. The corpus is
# copied so that inputs the run adds never land in the source tree.
function(vr_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS;RUNS" "SOURCES;LIBS" ${ARGN})
  vr_check_floors(${A_LIBS})
  if(NOT VR_BUILD_FUZZ)
    return()
  endif()
  if(NOT A_RUNS)
    set(A_RUNS ${VR_FUZZ_RUNS})
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY VR_TEST_TARGETS ${name})
  # Every run of a tree gives the same result: a fixed seed; the seeds named
  # in one list sorted by name rather than read in the directory's order
  # (libFuzzer only sorts them by size); no periodic reload of the working
  # directory, which depends on the clock; and fixed addresses (setarch -R),
  # since coverage of code that hashes or orders by address follows them.
  # New inputs go to a fresh working directory. An input that runs past two
  # minutes fails the run at once, with its stack and the input kept beside
  # the working directory, rather than stalling it until the test's limit.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1 LC_ALL=C
      sh -c "rm -rf '${work}' && mkdir -p '${work}' && find '${A_CORPUS}' -type f | sort | paste -sd, - > '${work}.list' && exec setarch -R '$<TARGET_FILE:${name}>' -runs=${A_RUNS} -max_len=65536 -rss_limit_mb=2048 -timeout=120 -artifact_prefix='${work}.' -seed=1 -reload=0 -seed_inputs=@'${work}.list' '${work}'")
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# A Google Benchmark program; built only in the release flavour.
function(vr_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  vr_check_floors(${A_LIBS})
  if(NOT VR_BUILD_BENCH)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
endfunction()

# The game library of every room, the test programs, and one target that
# builds exactly what the flavour's tests need, so the tsan and fuzz builds
# compile only the libraries their programs use.
function(vr_finish)
  get_property(rooms GLOBAL PROPERTY VR_GAME_ROOMS)
  if(rooms)
    add_library(game_archive STATIC)
    target_link_libraries(game_archive PUBLIC ${rooms})
    add_library(game INTERFACE)
    target_link_libraries(game INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,game_archive>")
  endif()
  get_property(programs GLOBAL PROPERTY VR_TEST_PROGRAMS)
  foreach(program IN LISTS programs)
    vr_make_test_program(${program})
  endforeach()
  get_property(targets GLOBAL PROPERTY VR_TEST_TARGETS)
  add_custom_target(vr_tests)
  if(targets)
    add_dependencies(vr_tests ${targets})
  endif()
endfunction()
