# Shared build rules: every layer is one library made of all sources below its
# folder, so adding a file needs no edit here.
include(GoogleTest)

set(VOXTREL_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wsuggest-override -Wimplicit-fallthrough -Werror)

# voxtrel_own_code(TARGET): what every target built from our sources gets, the
# warnings and includes relative to the tree's root.
function(voxtrel_own_code name)
  target_compile_options(${name} PRIVATE ${VOXTREL_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# voxtrel_library(NAME DIR [PUBLIC deps...] [PRIVATE deps...]): static library
# of every .cpp under DIR. A dependency is PUBLIC only when one of the
# library's headers includes its headers; everything else stays PRIVATE, so
# its include paths and definitions do not reach the layers above.
function(voxtrel_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PUBLIC;PRIVATE")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "voxtrel_library(${name}): say PUBLIC or PRIVATE before ${arg_UNPARSED_ARGUMENTS}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    voxtrel_own_code(${name})
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${arg_PUBLIC} ${arg_PRIVATE})
  endif()
endfunction()

# voxtrel_test(NAME DIR [LABEL label] [LINK deps...] [NEEDS targets...]): one
# GoogleTest program of every .cpp under DIR, labelled `unit` unless told.
# Helper programs that the tests start (DIR/programs) are programs of their
# own. NEEDS names the programs and assets its tests run or read: building
# the test program builds them too.
function(voxtrel_test name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "LABEL" "LINK;NEEDS")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB_RECURSE programs CONFIGURE_DEPENDS ${dir}/programs/*.cpp)
  if(programs)
    list(REMOVE_ITEM sources ${programs})
  endif()
  if(NOT sources)
    return()
  endif()
  if(NOT arg_LABEL)
    set(arg_LABEL unit)
  endif()
  add_executable(${name} ${sources})
  voxtrel_own_code(${name})
  target_link_libraries(${name} PRIVATE ${arg_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VOXTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VOXTREL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  foreach(needed ${arg_NEEDS})
    if(TARGET ${needed})
      add_dependencies(${name} ${needed})
    endif()
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${arg_LABEL})
  # The whole unit test program in one process: every fixture gives back what
  # it changed (log, device, clock, providers, environment), so the tests pass
  # together as they do one by one.
  if(arg_LABEL STREQUAL "unit")
    add_test(NAME ${name}.whole COMMAND ${name})
    set_tests_properties(${name}.whole PROPERTIES LABELS whole TIMEOUT 600)
  endif()
endfunction()
