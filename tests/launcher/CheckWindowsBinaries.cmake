# The Windows build runs where nothing but the system is installed: Kitehawk is
# a GUI program, and no binary of the build needs the compiler's run-time DLLs.
#   TOOL     objdump for PE files
#   KITEHAWK the program
#   BIN_DIR  the folder of the program and its libraries
cmake_minimum_required(VERSION 3.25)

set(failures "")
execute_process(COMMAND ${TOOL} -p "${KITEHAWK}" OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT headers MATCHES "Subsystem[ \t]+0+2[ \t]+\\(Windows GUI\\)")
  string(APPEND failures "${KITEHAWK} is not a Windows GUI program\n")
endif()

file(GLOB binaries "${BIN_DIR}/*.exe" "${BIN_DIR}/*.dll")
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${TOOL} -p "${binary}" OUTPUT_VARIABLE headers)
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
  foreach(import IN LISTS imports)
    if(import MATCHES "(libgcc|libstdc\\+\\+|libwinpthread)")
      string(APPEND failures "${binary} needs ${import}\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
