# Project-wide build conventions: warnings, sanitizers, tests, plug-ins.

set(QX_REGISTRY_DIR ${CMAKE_BINARY_DIR}/registry)
set(QX_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/cmake/lsan.supp)

add_library(qx_options INTERFACE)
target_compile_options(qx_options INTERFACE -Wall -Wextra -Wpedantic
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> $<$<CXX_COMPILER_ID:Clang>:-Wshadow-uncaptured-local>
  -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(QX_SANITIZE)
  target_compile_options(qx_options INTERFACE -fsanitize=address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(qx_options INTERFACE -fsanitize=address,undefined)
endif()
if(QX_TSAN)
  target_compile_options(qx_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(qx_options INTERFACE -fsanitize=thread)
endif()
# The test programs of the modules that split work across threads, which the ThreadSanitizer
# build runs.
if(QX_TESTS)
  add_custom_target(threaded_module_tests)
endif()
if(QX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QX_FUZZ needs clang (libFuzzer); use the fuzz preset")
  endif()
  # Everything the fuzz targets link is instrumented for coverage and AddressSanitizer;
  # only the targets themselves link libFuzzer's main.
  target_compile_options(qx_options INTERFACE -fsanitize=fuzzer-no-link,address
    -fno-omit-frame-pointer)
  target_link_options(qx_options INTERFACE -fsanitize=fuzzer-no-link,address)
  add_custom_target(fuzz_targets)
endif()

# Applies the project's options to a target.
function(qx_target_defaults target)
  target_link_libraries(${target} PRIVATE qx_options)
endfunction()

include(GoogleTest)

# The environment every test of the suite <name> runs in, as VAR=value entries: offscreen, the
# suite's own home, runtime folder and registry user root, the build-tree registry as the
# system root.
function(qx_test_environment_entries out name)
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  file(MAKE_DIRECTORY ${home}/runtime)
  # A runtime folder is the user's alone (0700), as Qt expects of XDG_RUNTIME_DIR.
  file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(${out} QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=${home}/config HOME=${home}
    XDG_RUNTIME_DIR=${home}/runtime QX_REGISTRY_USER=${home}/user.reg
    QX_REGISTRY_SYSTEM=${QX_REGISTRY_DIR}/system.reg
    LSAN_OPTIONS=suppressions=${QX_LSAN_SUPPRESSIONS}:print_suppressions=0
    ASAN_OPTIONS=detect_odr_violation=0 UBSAN_OPTIONS=print_stacktrace=1 LC_ALL=C.UTF-8
    PARENT_SCOPE)
endfunction()

# Gives a test that is not a GoogleTest program the environment of the suite <name>.
function(qx_test_environment test name)
  qx_test_environment_entries(entries ${name})
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${entries}")
endfunction()

# qx_add_test(<module> <name> SOURCES ... [LIBS ...] [DBUS] [SERIAL] [WHOLE] [TIMEOUT s]
#             [ENVIRONMENT VAR=value ...] [PROPERTIES <test property> <value> ...])
# Builds a GoogleTest executable "<module>_<name>_test". Each of its cases is a CTest test
# "<module>.<name>.<Suite>.<Case>" (`ctest -R` picks one), listed when the program is built.
# All cases of the suite share its environment and its home, so they never run at once; DBUS
# gives every case a private session bus of its own. WHOLE runs the program as one test
# "<module>.<name>", for a suite whose SetUpTestSuite does heavy work once for all its cases.
# TIMEOUT (default 300 s) holds for each test; ENVIRONMENT adds to the suite's environment and
# PROPERTIES to every test's properties.
function(qx_add_test module name)
  if(NOT QX_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "DBUS;SERIAL;WHOLE" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;PROPERTIES"
    ${ARGN})
  set(target ${module}_${name}_test)
  add_executable(${target} ${T_SOURCES})
  if(module MATCHES "^(engine|render|file)$")
    add_dependencies(threaded_module_tests ${target})
  endif()
  qx_target_defaults(${target})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)

  set(suite ${module}.${name})
  qx_test_environment_entries(environment ${suite})
  set(launcher env ${environment} ${T_ENVIRONMENT})
  if(T_DBUS)
    list(APPEND launcher dbus-run-session --)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(properties TIMEOUT ${T_TIMEOUT} RESOURCE_LOCK ${suite} ${T_PROPERTIES})
  if(T_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()

  if(T_WHOLE)
    add_test(NAME ${suite} COMMAND ${launcher} $<TARGET_FILE:${target}>)
    set_tests_properties(${suite} PROPERTIES ${properties})
  else()
    # The emulator is the one launcher gtest_discover_tests puts before the program, both when
    # it lists the cases and in every case's command: the environment, and the bus, reach both.
    # A parameterised case is named by its parameter's name or number, not its printed value.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
    gtest_discover_tests(${target} TEST_PREFIX ${suite}. NO_PRETTY_VALUES DISCOVERY_TIMEOUT 120
      PROPERTIES ${properties})
  endif()
endfunction()

# qx_plugin(<target> SOURCES ... [LIBS ...])
# A plug-in library: hidden symbols but its entry points, registered into the build-tree
# registry (the system root of programs run from the build tree) after every build. The test
# "exports.<target>" checks what it exports (cmake/plugin_exports.cmake).
# qxregsvr is referred to by generator expressions, so plug-ins may be defined before tools/.
function(qx_plugin target)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${P_SOURCES})
  qx_target_defaults(${target})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # The static libraries linked in export nothing either.
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  target_link_libraries(${target} PRIVATE automation ${P_LIBS})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env QX_REGISTRY_SYSTEM=${QX_REGISTRY_DIR}/system.reg
      ASAN_OPTIONS=detect_odr_violation=0
      LSAN_OPTIONS=suppressions=${QX_LSAN_SUPPRESSIONS}:print_suppressions=0
      $<TARGET_FILE:qxregsvr> --system $<TARGET_FILE:${target}>
    COMMENT "Registering ${target} in the build-tree registry"
    VERBATIM)
  add_dependencies(${target} qxregsvr)
  if(QX_TESTS)
    add_test(NAME exports.${target} COMMAND ${CMAKE_COMMAND} -D NM=${CMAKE_NM}
      -D LIBRARY=$<TARGET_FILE:${target}> -P ${CMAKE_SOURCE_DIR}/cmake/plugin_exports.cmake)
  endif()
endfunction()

# qx_fuzz_target(<name> SOURCES ... [LIBS ...] [INCLUDES ...])
# A libFuzzer executable bin/fuzz_<name>, built by the "fuzz_targets" target; tools/fuzz runs
# it with the seed corpus in fuzz/<name>/corpus when there is one.
function(qx_fuzz_target name)
  if(NOT QX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} ${F_SOURCES})
  qx_target_defaults(${target})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  if(F_INCLUDES)
    target_include_directories(${target} PRIVATE ${F_INCLUDES})
  endif()
  add_dependencies(fuzz_targets ${target})
endfunction()
