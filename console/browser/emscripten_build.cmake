# How the browser edition is built: `emcmake cmake -S . -B build-web`.
#
# emcc builds its system libraries into this build tree, not into the user's home or
# the read-only copy Debian installs, and its JavaScript optimiser finds the acorn
# parser where Debian puts node modules (a node from elsewhere does not look there).
include_guard(GLOBAL)

if(NOT CMAKE_BUILD_TYPE)
  # The pages are shipped: as small as a release build makes them.
  set(CMAKE_BUILD_TYPE MinSizeRel)
endif()

set(EMSCRIPTEN_CACHE_DIR ${CMAKE_BINARY_DIR}/emscripten-cache)
set(emcc_environment EM_CACHE=${EMSCRIPTEN_CACHE_DIR} EM_FROZEN_CACHE= NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${emcc_environment})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env ${emcc_environment})

# The converters that run during the build (pictures, font) are built for the build
# machine, in build-machine/ inside this tree, by an ordinary configure of the same
# sources; console/browser/CMakeLists.txt adds that step.
set(BUILD_MACHINE_DIR ${CMAKE_BINARY_DIR}/build-machine)

# build_machine_program(<name>): in place of add_executable(<name> ...), the program of
# that name from the build-machine configure, built before anything that runs it.
function(build_machine_program name)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  add_executable(${name} IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${BUILD_MACHINE_DIR}/${folder}/${name})
  add_dependencies(${name} build_machine_programs)
  set_property(GLOBAL APPEND PROPERTY BUILD_MACHINE_PROGRAMS ${name})
endfunction()
