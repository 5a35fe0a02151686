# Starts Kitehawk as a user would and checks its exit code, its standard error
# and the log file it leaves.
#   KITEHAWK      the program; EMULATOR runs it where it cannot run itself
#   WORK_DIR      a folder of this test alone (emptied first)
#   ARGS          the arguments, separated by "~"
#   ENV           NAME=VALUE pairs, separated by "~"
#   EXPECT_EXIT   the exit code as the shell shows it (-2 is 254)
#   EXPECT_LOG    regular expressions the log must hold, separated by "~"
#   EXPECT_ONCE   regular expressions the log must hold exactly once, separated by "~"
#   EXPECT_ABSENT regular expressions the log must not hold, separated by "~"
#   EXPECT_STDERR regular expressions standard error must hold, separated by "~"
#   EXPECT_NO_LOG set when the core must not have been started
#   PREPARE       folders to make under WORK_DIR first, separated by "~"
#   GONE          a folder under WORK_DIR that must not exist afterwards
#   KEPT          a folder under WORK_DIR that must still exist afterwards
#   FROM_DEEP     set to start the program by its relative path from a current
#                 folder of more than 256 characters
#   LONG_INSTALL  set to start it as ./Kitehawk in a bin folder of more than
#                 256 characters (hard links of the program and its libraries)
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(log_file "${WORK_DIR}/Kitehawk.log")

string(REPLACE "~" ";" prepare_list "${PREPARE}")
foreach(entry IN LISTS prepare_list)
  file(MAKE_DIRECTORY "${WORK_DIR}/${entry}")
endforeach()

string(REPLACE "~" ";" env_list "${ENV}")
foreach(entry IN LISTS env_list)
  string(FIND "${entry}" "=" equals)
  string(SUBSTRING "${entry}" 0 ${equals} name)
  math(EXPR value_start "${equals} + 1")
  string(SUBSTRING "${entry}" ${value_start} -1 value)
  set(ENV{${name}} "${value}")
endforeach()

# A Windows program under an emulator sees the Unix root as drive Z:.
set(log_arg "${log_file}")
if(EMULATOR)
  string(REPLACE "/" "\\" log_arg "Z:${log_file}")
endif()

# Three components of 100 characters each.
string(REPEAT "d" 100 long_name)
set(long_folder "${WORK_DIR}/${long_name}/${long_name}/${long_name}")
set(program "${KITEHAWK}")
set(start_dir "${WORK_DIR}")
if(FROM_DEEP)
  file(MAKE_DIRECTORY "${long_folder}")
  set(start_dir "${long_folder}")
  file(RELATIVE_PATH program "${long_folder}" "${KITEHAWK}")
endif()
if(LONG_INSTALL)
  get_filename_component(bin_dir "${KITEHAWK}" DIRECTORY)
  set(long_bin "${long_folder}/bin/x64")
  file(MAKE_DIRECTORY "${long_bin}")
  file(GLOB libraries "${bin_dir}/Oriel*" "${bin_dir}/oeSteamStandin*")
  foreach(file IN LISTS libraries ITEMS "${KITEHAWK}")
    get_filename_component(name "${file}" NAME)
    file(CREATE_LINK "${file}" "${long_bin}/${name}" COPY_ON_ERROR)
  endforeach()
  get_filename_component(name "${KITEHAWK}" NAME)
  set(start_dir "${long_bin}")
  set(program "./${name}")
endif()

string(REPLACE "~" ";" arg_list "${ARGS}")
execute_process(
  COMMAND ${EMULATOR} "${program}" -Core.LogFile "${log_arg}" ${arg_list}
  WORKING_DIRECTORY "${start_dir}"
  RESULT_VARIABLE exit_code
  ERROR_VARIABLE stderr_text
  OUTPUT_VARIABLE stdout_text
  TIMEOUT 120)

set(failures "")
if(NOT "${exit_code}" STREQUAL "${EXPECT_EXIT}")
  string(APPEND failures "exit code ${exit_code}, expected ${EXPECT_EXIT}\n")
endif()

string(REPLACE "~" ";" stderr_list "${EXPECT_STDERR}")
foreach(pattern IN LISTS stderr_list)
  if(NOT stderr_text MATCHES "${pattern}")
    string(APPEND failures "standard error lacks: ${pattern}\n")
  endif()
endforeach()

set(log_text "")
if(EXISTS "${log_file}")
  file(READ "${log_file}" log_text)
  if(EXPECT_NO_LOG)
    string(APPEND failures "the core was started and wrote ${log_file}\n")
  endif()
elseif(NOT EXPECT_NO_LOG)
  string(APPEND failures "no log file ${log_file}\n")
endif()
string(REPLACE "~" ";" log_list "${EXPECT_LOG}")
foreach(pattern IN LISTS log_list)
  if(NOT log_text MATCHES "${pattern}")
    string(APPEND failures "log lacks: ${pattern}\n")
  endif()
endforeach()

string(REPLACE "~" ";" once_list "${EXPECT_ONCE}")
foreach(pattern IN LISTS once_list)
  string(REGEX MATCHALL "${pattern}" matches "${log_text}")
  list(LENGTH matches count)
  if(NOT count EQUAL 1)
    string(APPEND failures "log holds ${count} times, not once: ${pattern}\n")
  endif()
endforeach()

string(REPLACE "~" ";" absent_list "${EXPECT_ABSENT}")
foreach(pattern IN LISTS absent_list)
  if(log_text MATCHES "${pattern}")
    string(APPEND failures "log holds: ${pattern}\n")
  endif()
endforeach()

if(GONE AND EXISTS "${WORK_DIR}/${GONE}")
  string(APPEND failures "${WORK_DIR}/${GONE} still exists\n")
endif()

if(KEPT AND NOT IS_DIRECTORY "${WORK_DIR}/${KEPT}")
  string(APPEND failures "${WORK_DIR}/${KEPT} is gone\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}--- standard error:\n${stderr_text}\n--- log:\n${log_text}")
endif()
