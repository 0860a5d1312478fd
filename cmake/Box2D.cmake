# Box2D for the desktop builds (the normal one, the sanitizer ones, the fuzz
# targets): compiled here as the static library quillo_box2d from Debian's
# source package, which scripts/debian-source unpacks once under
# BUILD/deps/src (the web build gets its libraries the same way). The headers
# come from the same unpacked tree as the library.
#
# Built as Debian builds its own (-O2, assertions on; no -ffast-math and no
# -march), so a step gives the same results to the bit, with two exceptions:
# Box2D's b2_timer.cpp is left out for engine/physics/Box2DStepTimer.cpp (the
# step's timers read no clock), and Box2D is not instrumented in the sanitizer
# builds, as the system's library was not: only our code is checked there.

set(QUILLO_DEPS_SOURCE_DIR ${CMAKE_BINARY_DIR}/deps/src)
execute_process(
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/debian-source box2d ${QUILLO_DEPS_SOURCE_DIR}
  OUTPUT_VARIABLE QUILLO_BOX2D_DIR OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE box2d_error
  RESULT_VARIABLE box2d_result)
if(NOT box2d_result EQUAL 0 OR NOT EXISTS "${QUILLO_BOX2D_DIR}/src/common/b2_timer.cpp")
  message(FATAL_ERROR "Box2D's source package could not be unpacked under "
    "${QUILLO_DEPS_SOURCE_DIR} (or it is not laid out as Box2D 2.4 is):\n${box2d_error}")
endif()
message(STATUS "Box2D from ${QUILLO_BOX2D_DIR}")

file(GLOB QUILLO_BOX2D_SOURCES ${QUILLO_BOX2D_DIR}/src/*/*.cpp)
list(FILTER QUILLO_BOX2D_SOURCES EXCLUDE REGEX "/common/b2_timer\\.cpp$")
add_library(quillo_box2d STATIC ${QUILLO_BOX2D_SOURCES}
  ${CMAKE_SOURCE_DIR}/engine/physics/Box2DStepTimer.cpp)
target_include_directories(quillo_box2d SYSTEM PUBLIC ${QUILLO_BOX2D_DIR}/include)
target_include_directories(quillo_box2d PRIVATE ${QUILLO_BOX2D_DIR}/src)
set_target_properties(quillo_box2d PROPERTIES CXX_STANDARD 11 CXX_EXTENSIONS OFF)
# The target's options replace the directory's (the sanitizers of
# QUILLO_SANITIZE); -O2 comes after the build type's -O1 or -O0 and wins, and
# -UNDEBUG keeps b2Assert checking, as in Debian's build.
set_property(TARGET quillo_box2d PROPERTY COMPILE_OPTIONS -O2 -UNDEBUG)
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/physics/Box2DStepTimer.cpp
  PROPERTIES COMPILE_OPTIONS "${QUILLO_WARNINGS}")
