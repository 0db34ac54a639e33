# Build helpers shared by every folder of the project.
#
#   vr_add_folders(<folder>...)
#   vr_library(<name> SOURCES ... [DEPS ...] [REGISTRARS])
#   vr_game_room(<name> SOURCES ... [DEPS ...])
#   vr_test(<name> SOURCES ... [LIBS ...] [TOOLS ...] [LABELS ...] [TSAN])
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

# Compiles go through ccache when it is installed. The repository is the base
# directory and the build directory stays out of the hash, so a clone in
# another folder (a CI checkout, a second work tree) reuses the objects the
# developer's own builds made. The cache holds the three test flavours and the
# release build together.
find_program(VR_CCACHE ccache)
if(VR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  get_filename_component(vr_ccache_base ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
  set(vr_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${vr_ccache_base} CCACHE_NOHASHDIR=1
    CCACHE_MAXSIZE=25G ${VR_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${vr_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${vr_launcher})
endif()

set(VR_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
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

if(VR_FLAVOUR STREQUAL "asan")
  target_compile_options(vr_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(vr_flags INTERFACE -fsanitize=address,undefined)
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

# A folder's library. With REGISTRARS the archive is linked whole into every
# program that uses it: its objects register themselves from static
# constructors that nothing references, and a dropped registrar only shows much
# later as a missing class.
function(vr_library name)
  cmake_parse_arguments(A "REGISTRARS" "" "SOURCES;DEPS" ${ARGN})
  vr_check_floors(${A_DEPS})
  if(A_REGISTRARS)
    add_library(${name}_archive STATIC ${A_SOURCES})
    target_link_libraries(${name}_archive PUBLIC vr_flags ${A_DEPS})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_archive>")
  else()
    add_library(${name} STATIC ${A_SOURCES})
    target_link_libraries(${name} PUBLIC vr_flags ${A_DEPS})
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

# A GoogleTest program registered with CTest. In the tsan flavour only the
# tests marked TSAN exist. Each program named under TOOLS is built first and
# its path given to the test as the macro <NAME>_PATH (osqenc: OSQENC_PATH).
function(vr_test name)
  cmake_parse_arguments(A "TSAN;NO_MAIN" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV;TOOLS" ${ARGN})
  # Test-only libraries (the folders' test kits) exist only where tests are
  # built, so the floors of a test are checked there.
  if(NOT VR_BUILD_TESTS)
    return()
  endif()
  vr_check_floors(${A_LIBS})
  if(VR_FLAVOUR STREQUAL "tsan" AND NOT A_TSAN)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  # A test's own code is assertions and fixtures: compiled without optimisation
  # it builds several times faster, and the code under test keeps its flags.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(A_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  foreach(tool IN LISTS A_TOOLS)
    string(TOUPPER "${tool}" macro)
    add_dependencies(${name} ${tool})
    target_compile_definitions(${name} PRIVATE ${macro}_PATH="$<TARGET_FILE:${tool}>")
  endforeach()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_property(GLOBAL APPEND PROPERTY VR_TEST_TARGETS ${name})
  set(labels ${A_LABELS})
  if(A_TSAN)
    list(APPEND labels threads)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "${A_ENV}")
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

# The game library of every room, and one target that builds exactly what the
# flavour's tests need, so the tsan and fuzz builds compile only the libraries
# their programs use.
function(vr_finish)
  get_property(rooms GLOBAL PROPERTY VR_GAME_ROOMS)
  if(rooms)
    add_library(game_archive STATIC)
    target_link_libraries(game_archive PUBLIC ${rooms})
    add_library(game INTERFACE)
    target_link_libraries(game INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,game_archive>")
  endif()
  get_property(targets GLOBAL PROPERTY VR_TEST_TARGETS)
  add_custom_target(vr_tests)
  if(targets)
    add_dependencies(vr_tests ${targets})
  endif()
endfunction()
