# Compile flags shared by the targets of both builds.

# Every target of the project: warnings are errors.
set(TREVOK_WARNINGS -Wall -Wextra -Werror)

# Code that also runs in UEFI firmware (driver/, uefi/): no exceptions, no
# RTTI, no dynamic initialisation of globals, thread-unsafe statics (there are
# no threads and the UEFI build has no runtime for the guards).
set(TREVOK_FIRMWARE_FLAGS
    ${TREVOK_WARNINGS} -Wglobal-constructors -fno-exceptions -fno-rtti
    -fno-threadsafe-statics)

option(TREVOK_SANITIZE "Build host code with AddressSanitizer and UBSan" OFF)
if(TREVOK_SANITIZE AND NOT TREVOK_UEFI)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The code the tests run (driver, simulator, tools, image builders) at -O1
  # even in the Debug build: under the sanitizers it compiles in the same time
  # as -O0 and runs twice as fast. Test sources stay at -O0 (trevok_test),
  # where -O1 only adds compile time.
  add_compile_options($<$<CONFIG:Debug>:-O1>)
endif()
# Test sources at -O0 in a Debug build (see above); also the precompiled
# header they share, which must match them.
set(TREVOK_TEST_SOURCE_FLAGS $<$<CONFIG:Debug>:-O0>)

# The fuzz build: every library carries libFuzzer's coverage hooks and both
# sanitizers; only the fuzz targets link libFuzzer itself (fuzz/).
option(TREVOK_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(TREVOK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Host programs link with lld where it is installed: the test binaries are
# tens of MiB each, and lld links them in about half the CPU time of ld.bfd.
if(NOT TREVOK_UEFI AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  find_program(TREVOK_LLD NAMES ld.lld)
  if(TREVOK_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Host builds (host, host-release, fuzz) compile each target's sources in
# unity batches: the headers, the GoogleTest and standard-library templates
# and their sanitizer instrumentation are compiled once per batch instead of
# once per file, about half the CPU of a fresh build. So file-local names
# differ across the files of a target. Not in the UEFI build; off under a
# compiler launcher such as ccache (which caches file by file) and with
# -DCMAKE_UNITY_BUILD=OFF. Batches of 32 files: every batch compiles again
# the inline and template code its files use (under the sanitizers most of
# its time), so a few large batches cost less CPU than many small ones, and
# the targets still keep the cores busy. A folder sets its batch size where
# that does not suit it.
if(NOT TREVOK_UEFI AND NOT DEFINED CMAKE_UNITY_BUILD AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_UNITY_BUILD ON)
  if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 32)
  endif()
endif()

# Adds the firmware flags to a target (both builds).
function(trevok_firmware_target target)
  target_compile_options(${target} PRIVATE ${TREVOK_FIRMWARE_FLAGS})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/test_subjects.cmake)

# Whether a target links the driver, through any of the libraries it links.
function(trevok_links_driver out target)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item STREQUAL "trevok_driver")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported)
      get_target_property(linked ${item} LINK_LIBRARIES)
      if(linked)
        list(APPEND todo ${linked})
      endif()
    endif()
    get_target_property(linked ${item} INTERFACE_LINK_LIBRARIES)
    if(linked)
      list(APPEND todo ${linked})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# The test main of a binary, once every library is defined: the one that puts
# the driver's module state back before each case where the driver is linked.
function(trevok_link_test_main target)
  trevok_links_driver(links_driver ${target})
  if(links_driver)
    target_link_libraries(${target} PRIVATE trevok_driver_test_main)
  else()
    target_link_libraries(${target} PRIVATE trevok_test_main)
  endif()
endfunction()

# A GoogleTest binary from the sources given. ctest runs it once per suite
# (discover_suites.cmake lists them when the tests run); its main puts the
# driver's module globals back as after a fresh load before each case, so
# the cases of one process start as they would in processes of their own.
# CASES_APART: one process per case instead, for binaries whose cases take
# many seconds each (ctest then spreads them over the cores). Its tests carry
# the LABELS given and the subject labels of their folder.
function(trevok_test name)
  cmake_parse_arguments(T "CASES_APART" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${TREVOK_WARNINGS} ${TREVOK_TEST_SOURCE_FLAGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL trevok_link_test_main [[${name}]])")
  if(TARGET trevok_test_pch)
    target_precompile_headers(${name} REUSE_FROM trevok_test_pch)
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(SUITES_EXE [==[$<TARGET_FILE:${name}>]==])
set(SUITES_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(SUITES_LABELS [==[${T_LABELS}]==])
set(SUITES_PER_CASE ${T_CASES_APART})
set(SUITES_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])
set(SUITES_INCLUDE [==[${include_file}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/discover_suites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  # The subjects as labels of the folder (a list would not survive the
  # discovered tests' properties).
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  get_property(folder_labels DIRECTORY PROPERTY LABELS)
  foreach(subject IN LISTS TREVOK_TEST_SUBJECTS_${folder})
    if(NOT subject IN_LIST folder_labels)
      set_property(DIRECTORY APPEND PROPERTY LABELS ${subject})
    endif()
  endforeach()
endfunction()

# Adds every immediate subdirectory that has a CMakeLists.txt.
function(trevok_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
