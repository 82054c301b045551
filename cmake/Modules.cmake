# Each module is a static library built from every .cpp in its folder, so adding a file needs
# no edit here. Tests of a module live in tests/<module>/ and form one executable per module.
# Modules link the portable platform library only; each executable chooses its platform backend
# with talvaron_use_backend.

function(talvaron_module name)
  cmake_parse_arguments(M "" "" "DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs AND NOT M_EXTRA_SOURCES)
    add_library(talvaron_${name} INTERFACE)
    target_include_directories(talvaron_${name} INTERFACE ${TALVARON_SOURCE_DIR}/src)
    target_link_libraries(talvaron_${name} INTERFACE ${M_DEPS})
    return()
  endif()
  add_library(talvaron_${name} STATIC ${srcs} ${M_EXTRA_SOURCES})
  target_include_directories(talvaron_${name} PUBLIC ${TALVARON_SOURCE_DIR}/src)
  target_link_libraries(talvaron_${name} PUBLIC ${M_DEPS})
endfunction()

# Links the platform backend an executable runs on (headless or win32; see src/platform) and the
# system's text drawing. Exactly one backend per executable.
function(talvaron_use_backend target backend)
  if(NOT TARGET talvaron_platform_${backend})
    message(FATAL_ERROR "${target}: this build has no platform backend '${backend}'")
  endif()
  get_target_property(current ${target} TALVARON_BACKEND)
  if(current)
    message(FATAL_ERROR "${target} already runs on the ${current} backend; it cannot also link ${backend}")
  endif()
  set_target_properties(${target} PROPERTIES TALVARON_BACKEND ${backend})
  target_link_libraries(${target} PRIVATE talvaron_platform_${backend} talvaron_platform_text)
endfunction()

# tests/<dir>/*.cpp -> <dir>_tests on the headless backend, registered with CTest (run under Wine
# when cross-built). Tests of one system's code live in tests/<dir>/linux/ or tests/<dir>/windows/
# and join the executable on that system only.
function(talvaron_tests dir)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  string(TOLOWER "${CMAKE_SYSTEM_NAME}" system)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${system}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${dir}_tests ${srcs})
  target_include_directories(${dir}_tests PRIVATE ${TALVARON_SOURCE_DIR}/tests ${TALVARON_SOURCE_DIR}/src)
  target_link_libraries(${dir}_tests PRIVATE ${T_DEPS} talvaron_testsupport GTest::gtest_main)
  talvaron_use_backend(${dir}_tests headless)
  target_compile_definitions(${dir}_tests PRIVATE TALVARON_SOURCE_DIR="${TALVARON_SOURCE_DIR}")
  add_test(NAME ${dir} COMMAND ${dir}_tests --gtest_brief=1)
  set_tests_properties(${dir} PROPERTIES TIMEOUT 900)
endfunction()
