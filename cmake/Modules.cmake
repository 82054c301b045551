# Each module is a static library built from every .cpp in its folder, so adding a file needs
# no edit here. Tests of a module live in tests/<module>/ and form one executable per module.
# Modules link the portable platform library only; each executable chooses its platform backend
# with talvaron_use_backend.

# Stops the configuration when a file in folder dir includes a header of another src/ folder that
# is not among deps (targets, talvaron_<folder> for src/<folder>), or a header inside a platform
# backend: whatever a module's files include is declared in its DEPS, so the folders'
# dependencies are all visible here, and modules see only the portable platform headers.
# BACKEND_HEADERS names the few backend headers (as included, "platform/<backend>/<file>.h") that a
# tool bound to one backend may include; every one of them needs a comment at the call saying why.
function(talvaron_check_includes name dir)
  cmake_parse_arguments(C "" "" "BACKEND_HEADERS" ${ARGN})
  set(allowed ${name})
  foreach(dep ${C_UNPARSED_ARGUMENTS})
    if(dep MATCHES "^talvaron_(.+)$")
      list(APPEND allowed ${CMAKE_MATCH_1})
    endif()
  endforeach()
  file(GLOB files ${dir}/*.h ${dir}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[A-Za-z0-9_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([A-Za-z0-9_]+)/.*$" "\\1" folder "${line}")
      file(RELATIVE_PATH shown ${TALVARON_SOURCE_DIR} ${f})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*$" "\\1" header "${line}")
      if(line MATCHES "\"platform/[^/\"]+/" AND NOT header IN_LIST C_BACKEND_HEADERS)
        message(FATAL_ERROR "${shown}: ${line}: modules use the portable platform headers only, never a "
                            "backend's own")
      endif()
      if(NOT folder IN_LIST allowed)
        message(FATAL_ERROR "${shown} includes \"${folder}/...\", but talvaron_${name} does not depend on "
                            "talvaron_${folder}: add it to the module's DEPS, or include something else")
      endif()
    endforeach()
  endforeach()
endfunction()

function(talvaron_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  talvaron_check_includes(${name} ${CMAKE_CURRENT_SOURCE_DIR} ${M_DEPS})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    add_library(talvaron_${name} INTERFACE)
    target_include_directories(talvaron_${name} INTERFACE ${TALVARON_SOURCE_DIR}/src)
    target_link_libraries(talvaron_${name} INTERFACE ${M_DEPS})
    return()
  endif()
  add_library(talvaron_${name} STATIC ${srcs})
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
# when cross-built). Tests of one system's code live in tests/<dir>/<system>/ (the lower-case
# CMAKE_SYSTEM_NAME: linux/ is the one in use) and join the executable on that system only.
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
  add_test(NAME ${dir} COMMAND ${dir}_tests --gtest_brief=1)
  set_tests_properties(${dir} PROPERTIES TIMEOUT 900)
endfunction()
