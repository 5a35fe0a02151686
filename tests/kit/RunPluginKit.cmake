# Installs a build, builds an outside plug-in project against the installed
# kit, and starts the installed Kitehawk with it (RunKitehawk.cmake).
#   BUILD_DIR      the build to install; PREFIX the scratch prefix
#   PLUGIN_SOURCE  the plug-in project; PLUGIN_BUILD its scratch build folder
#   GENERATOR, MAKE_PROGRAM, CXX_COMPILER, BUILD_TYPE, CXX_FLAGS  as the build's
#   CROSS          true for the Windows target: the installed toolchain file builds it
#   KITEHAWK_NAME  the program below the prefix
# and the variables of RunKitehawk.cmake for the run.
cmake_minimum_required(VERSION 3.25)

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE "${PREFIX}" "${PLUGIN_BUILD}")
run_step("Installing the build" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}")

set(configure ${CMAKE_COMMAND} -S "${PLUGIN_SOURCE}" -B "${PLUGIN_BUILD}" -G "${GENERATOR}"
  "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}")
if(MAKE_PROGRAM)
  list(APPEND configure "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
if(CROSS)
  list(APPEND configure "-DCMAKE_TOOLCHAIN_FILE=${PREFIX}/lib/cmake/Oriel/mingw-i686.cmake")
else()
  list(APPEND configure "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
endif()
if(CXX_FLAGS)
  list(APPEND configure "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_MODULE_LINKER_FLAGS=${CXX_FLAGS}")
endif()
run_step("Configuring the plug-in project" ${configure})
run_step("Building the plug-in project" ${CMAKE_COMMAND} --build "${PLUGIN_BUILD}")
run_step("Installing the plug-ins" ${CMAKE_COMMAND} --install "${PLUGIN_BUILD}")

set(KITEHAWK "${PREFIX}/${KITEHAWK_NAME}")
include(${CMAKE_CURRENT_LIST_DIR}/../launcher/RunKitehawk.cmake)
