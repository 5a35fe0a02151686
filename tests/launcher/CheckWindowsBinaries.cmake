# The Windows build runs where nothing but the system and the binaries' own
# folder is installed: Kitehawk is a GUI program, every binary carries its own
# C++ run-time, and the compiler's unwinder and threads DLLs, which they share,
# lie beside them.
#   TOOL     objdump for PE files
#   KITEHAWK the program
#   BIN_DIR  the folder of the program and its libraries
cmake_minimum_required(VERSION 3.25)

set(failures "")
execute_process(COMMAND ${TOOL} -p "${KITEHAWK}" OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT headers MATCHES "Subsystem[ \t]+0+2[ \t]+\\(Windows GUI\\)")
  string(APPEND failures "${KITEHAWK} is not a Windows GUI program\n")
endif()

set(shared_runtime libgcc_s_dw2-1.dll libwinpthread-1.dll)
foreach(runtime IN LISTS shared_runtime)
  if(NOT EXISTS "${BIN_DIR}/${runtime}")
    string(APPEND failures "${runtime} is missing from ${BIN_DIR}\n")
  endif()
endforeach()

file(GLOB binaries "${BIN_DIR}/*.exe" "${BIN_DIR}/*.dll")
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${TOOL} -p "${binary}" OUTPUT_VARIABLE headers)
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" name "${import}")
    if(name MATCHES "^(libgcc|libstdc\\+\\+|libwinpthread)" AND NOT name IN_LIST shared_runtime)
      string(APPEND failures "${binary} needs ${name}\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
