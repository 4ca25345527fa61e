# Shared build rules: every layer is one library made of all sources below its
include(GoogleTest)
# folder, so adding a file needs no edit here.

set(VOXTREL_WARNINGS -Wall -Wextra -Werror)

# voxtrel_library(NAME DIR [DEPS ...]): static library of every .cpp under DIR,
# except files under DIR/<sub> that are deliverables of their own.
function(voxtrel_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  
  if(sources)
    add_library(${name} STATIC ${sources})
    target_compile_options(${name} PRIVATE ${VOXTREL_WARNINGS})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# voxtrel_test(NAME DIR [DEPS ...]): one GoogleTest program of every .cpp under DIR.
function(voxtrel_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  # Helper programs that the tests start (DIR/programs) are programs of their own.
  file(GLOB_RECURSE programs CONFIGURE_DEPENDS ${dir}/programs/*.cpp)
  if(programs)
    list(REMOVE_ITEM sources ${programs})
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${VOXTREL_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VOXTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VOXTREL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS unit)
  # The whole program in one process: every fixture gives back what it
  # changed (log, device, clock, providers, environment), so the tests pass
  # together as they do one by one.
  add_test(NAME ${name}.whole COMMAND ${name})
  set_tests_properties(${name}.whole PROPERTIES LABELS whole TIMEOUT 600)
endfunction()
