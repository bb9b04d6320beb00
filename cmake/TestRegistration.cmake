# How CTest runs a test program's GoogleTest tests.
#
# By default each GoogleTest test is a CTest test of its own, found by listing
# the program's tests when it is built: ctest shows each by name, runs them
# side by side and lets -R pick one. That costs one process start per test,
# which is nothing natively but about a tenth of a second under qemu or Wine
# and with the sanitizers' start-up: across the 800 tests of a build, a minute
# and more of a two-core machine. With SPLASH_TESTS_AS_PROGRAMS (the presets of
# the emulated and the sanitized builds) each program runs whole instead, as
# one CTest test, or as SHARDS CTest tests that split its tests between them
# (GoogleTest's own sharding); the tests matched by ALONE, the long ones, keep
# a CTest test each, which ctest starts first, so that they run beside the rest
# rather than after it. GoogleTest names the test that failed in the program's
# output, which ctest shows.
option(SPLASH_TESTS_AS_PROGRAMS "Run each test program whole as one CTest test (its long tests apart) rather than one CTest test per GoogleTest test" OFF)

# splash_add_gtests(<target> [ALONE <gtest filter>] [SHARDS <n>] [PROPERTIES <name> <value>...]
#                   [<further gtest_discover_tests arguments>...])
function(splash_add_gtests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ALONE;SHARDS" "PROPERTIES")
  set(properties)
  if(arg_PROPERTIES)
    set(properties PROPERTIES ${arg_PROPERTIES})
  endif()
  if(NOT SPLASH_TESTS_AS_PROGRAMS)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${properties} ${arg_UNPARSED_ARGUMENTS})
    return()
  endif()

  set(rest "*")
  if(arg_ALONE)
    # COST: ctest starts the costliest tests first.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${arg_ALONE}"
      PROPERTIES ${arg_PROPERTIES} COST 1000 ${arg_UNPARSED_ARGUMENTS})
    set(rest "-${arg_ALONE}")
  endif()

  if(NOT arg_SHARDS)
    set(arg_SHARDS 1)
  endif()
  foreach(shard RANGE 1 ${arg_SHARDS})
    set(name ${target})
    if(arg_SHARDS GREATER 1)
      set(name ${target}/${shard})
    endif()
    add_test(NAME ${name} COMMAND ${target} "--gtest_filter=${rest}")
    if(arg_PROPERTIES)
      set_tests_properties(${name} PROPERTIES ${arg_PROPERTIES})
    endif()
    # A whole program runs as long as its tests together. A skipped test is
    # no skipped program: the skip pattern of the per-test form is not set.
    set_tests_properties(${name} PROPERTIES TIMEOUT 1800 COST 500)
    if(arg_SHARDS GREATER 1)
      math(EXPR index "${shard} - 1")
      set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
        GTEST_TOTAL_SHARDS=${arg_SHARDS} GTEST_SHARD_INDEX=${index})
    endif()
  endforeach()
endfunction()
