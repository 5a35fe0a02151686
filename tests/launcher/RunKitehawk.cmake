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
#   EXPECT_FILES  "name:regular expression" entries, separated by "~": files
#                 under WORK_DIR that the run must leave, each holding a match
#   FROM_DEEP     set to start the program by its relative path from a current
#                 folder of more than 256 characters
#   LONG_INSTALL  set to start it as ./Kitehawk in a bin folder of more than
#                 256 characters (hard links of the program and its libraries)
#   OWN_ROOT      set to give the run a root folder of its own, WORK_DIR/root,
#                 for its crash dumps; the environment and the packages stay
#                 the build's
#   DUMP_NAME     a regular expression the name of the one dump under
#                 WORK_DIR/root/env/dump must match
#   DUMP          regular expressions the dump must hold, separated by "~"
#   DUMP_ABSENT   regular expressions the dump must not hold, separated by "~"
#   DUMP_WIDE     texts the dump must hold in UTF-16, as a mini-dump names its
#                 modules, separated by "~"
#   NO_DUMP       set when no dump may be there
#   REPORT        regular expressions the crash-report stand-in's record of its
#                 arguments must hold, separated by "~"; <ROOT>, <DUMP> and
#                 <LOG> stand for the root, the dump and the log file as the
#                 stand-in must receive them (paths the system opens)
#   NO_REPORT     set when the crash-report stand-in must not have run
#   STDERR_ABSENT regular expressions standard error must not hold, separated by "~"
#   PACKAGES      a packages folder in place of the build's (-Core.PackageDir),
#                 which runs may share; FRESH_PACKAGES set fills it with a copy
#                 of the build's first
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(log_file "${WORK_DIR}/Kitehawk.log")

string(REPLACE "~" ";" prepare_list "${PREPARE}")
foreach(entry IN LISTS prepare_list)
  file(MAKE_DIRECTORY "${WORK_DIR}/${entry}")
endforeach()

# Cuts "name<separator>value" at the first separator.
function(split_entry entry separator name_var value_var)
  string(FIND "${entry}" "${separator}" at)
  string(SUBSTRING "${entry}" 0 ${at} name)
  math(EXPR value_start "${at} + 1")
  string(SUBSTRING "${entry}" ${value_start} -1 value)
  set(${name_var} "${name}" PARENT_SCOPE)
  set(${value_var} "${value}" PARENT_SCOPE)
endfunction()

string(REPLACE "~" ";" env_list "${ENV}")
foreach(entry IN LISTS env_list)
  split_entry("${entry}" "=" name value)
  set(ENV{${name}} "${value}")
endforeach()

# A Windows program under an emulator sees the Unix root as drive Z:.
function(program_path out path)
  if(EMULATOR)
    string(REPLACE "/" "\\" path "Z:${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
program_path(log_arg "${log_file}")

set(root_args "")
set(dump_dir "${WORK_DIR}/root/env/dump")
if(OWN_ROOT)
  file(MAKE_DIRECTORY "${WORK_DIR}/root/env")
  get_filename_component(build_bin "${KITEHAWK}" DIRECTORY)
  get_filename_component(build_root "${build_bin}/../.." ABSOLUTE)
  # Without closing separators, which Windows would read as escapes of the
  # closing quote; the core adds its own.
  program_path(root_arg "${WORK_DIR}/root")
  program_path(env_arg "${build_root}/env")
  program_path(packages_arg "${build_root}/packages")
  set(root_args -Core.RootDir "${root_arg}" -Core.EnvDir "${env_arg}" -Core.PackageDir "${packages_arg}")
endif()

if(PACKAGES)
  if(FRESH_PACKAGES)
    get_filename_component(build_bin "${KITEHAWK}" DIRECTORY)
    file(REMOVE_RECURSE "${PACKAGES}")
    file(COPY "${build_bin}/../../packages/" DESTINATION "${PACKAGES}")
  endif()
  program_path(own_packages_arg "${PACKAGES}")
  list(APPEND root_args -Core.PackageDir "${own_packages_arg}")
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
  COMMAND ${EMULATOR} "${program}" -Core.LogFile "${log_arg}" ${root_args} ${arg_list}
  WORKING_DIRECTORY "${start_dir}"
  RESULT_VARIABLE exit_code
  ERROR_VARIABLE stderr_text
  OUTPUT_VARIABLE stdout_text
  TIMEOUT 120)

set(failures "")
if(NOT "${exit_code}" STREQUAL "${EXPECT_EXIT}")
  string(APPEND failures "exit code ${exit_code}, expected ${EXPECT_EXIT}\n")
endif()

# Every "~"-separated pattern of <wanted> must match <text> and none of <unwanted>.
function(check_patterns text what wanted unwanted)
  set(found "")
  string(REPLACE "~" ";" wanted_list "${wanted}")
  foreach(pattern IN LISTS wanted_list)
    if(NOT text MATCHES "${pattern}")
      string(APPEND found "${what} lacks: ${pattern}\n")
    endif()
  endforeach()
  string(REPLACE "~" ";" unwanted_list "${unwanted}")
  foreach(pattern IN LISTS unwanted_list)
    if(text MATCHES "${pattern}")
      string(APPEND found "${what} holds: ${pattern}\n")
    endif()
  endforeach()
  set(failures "${failures}${found}" PARENT_SCOPE)
endfunction()

check_patterns("${stderr_text}" "standard error" "${EXPECT_STDERR}" "${EXPECT_STDERR_ABSENT}")

function(escape_regex out text)
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(GLOB dumps "${dump_dir}/*.dmp")
list(LENGTH dumps num_dumps)
if(NO_DUMP AND num_dumps GREATER 0)
  string(APPEND failures "a dump was written: ${dumps}\n")
endif()
set(dump_arg "")
if(DUMP_NAME OR EXPECT_DUMP)
  if(NOT num_dumps EQUAL 1)
    string(APPEND failures "${num_dumps} dumps in ${dump_dir}, not one\n")
  else()
    get_filename_component(dump_name "${dumps}" NAME)
    if(NOT dump_name MATCHES "${DUMP_NAME}")
      string(APPEND failures "the dump ${dump_name} is not named as ${DUMP_NAME}\n")
    endif()
    file(STRINGS "${dumps}" dump_lines LIMIT_COUNT 400)
    string(REPLACE ";" "\n" dump_lines "${dump_lines}")
    check_patterns("${dump_lines}" "the dump" "${EXPECT_DUMP}" "${EXPECT_DUMP_ABSENT}")
    string(REPLACE "~" ";" dump_wide_list "${EXPECT_DUMP_WIDE}")
    if(dump_wide_list)
      file(READ "${dumps}" dump_hex HEX)
      foreach(text IN LISTS dump_wide_list)
        # Each character of these ASCII texts a byte and then a zero byte.
        string(HEX "${text}" text_hex)
        string(REGEX REPLACE "(..)" "\\100" text_hex "${text_hex}")
        string(FIND "${dump_hex}" "${text_hex}" at)
        if(at EQUAL -1)
          string(APPEND failures "the dump does not name: ${text}\n")
        endif()
      endforeach()
    endif()
    # As the crash-report program receives it: on Windows the root as given
    # and then the launcher's own separators, elsewhere the system's path.
    if(EMULATOR)
      set(dump_arg "${root_arg}\\env/dump/${dump_name}")
    else()
      set(dump_arg "${root_arg}/env/dump/${dump_name}")
    endif()
  endif()
endif()

# The stand-in runs on its own once started: its record may come late.
file(GLOB records "${dump_dir}/*.args")
if(EXPECT_REPORT)
  foreach(attempt RANGE 200)
    if(records)
      break()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
    file(GLOB records "${dump_dir}/*.args")
  endforeach()
  if(NOT records)
    string(APPEND failures "the crash-report stand-in left no record in ${dump_dir}\n")
  else()
    # Complete once it ends in the log file's line.
    foreach(attempt RANGE 50)
      file(READ "${records}" report_text)
      if(report_text MATCHES "\n.*\n.*\n$")
        break()
      endif()
      execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
    endforeach()
    if(EMULATOR)
      escape_regex(root_pattern "${root_arg}\\")
    else()
      escape_regex(root_pattern "${root_arg}/")
    endif()
    escape_regex(dump_pattern "${dump_arg}")
    escape_regex(log_pattern "${log_arg}")
    string(REPLACE "~" ";" report_list "${EXPECT_REPORT}")
    foreach(pattern IN LISTS report_list)
      string(REPLACE "<ROOT>" "${root_pattern}" pattern "${pattern}")
      string(REPLACE "<DUMP>" "${dump_pattern}" pattern "${pattern}")
      string(REPLACE "<LOG>" "${log_pattern}" pattern "${pattern}")
      if(NOT report_text MATCHES "${pattern}")
        string(APPEND failures "the crash report's record lacks: ${pattern}\n--- record:\n${report_text}\n")
      endif()
    endforeach()
  endif()
endif()
if(NO_REPORT)
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
  file(GLOB records "${dump_dir}/*.args")
  if(records)
    string(APPEND failures "the crash-report stand-in ran: ${records}\n")
  endif()
endif()

set(log_text "")
if(EXISTS "${log_file}")
  file(READ "${log_file}" log_text)
  if(EXPECT_NO_LOG)
    string(APPEND failures "the core was started and wrote ${log_file}\n")
  endif()
elseif(NOT EXPECT_NO_LOG)
  string(APPEND failures "no log file ${log_file}\n")
endif()
check_patterns("${log_text}" "log" "${EXPECT_LOG}" "${EXPECT_ABSENT}")

string(REPLACE "~" ";" once_list "${EXPECT_ONCE}")
foreach(pattern IN LISTS once_list)
  string(REGEX MATCHALL "${pattern}" matches "${log_text}")
  list(LENGTH matches count)
  if(NOT count EQUAL 1)
    string(APPEND failures "log holds ${count} times, not once: ${pattern}\n")
  endif()
endforeach()

if(GONE AND EXISTS "${WORK_DIR}/${GONE}")
  string(APPEND failures "${WORK_DIR}/${GONE} still exists\n")
endif()

if(KEPT AND NOT IS_DIRECTORY "${WORK_DIR}/${KEPT}")
  string(APPEND failures "${WORK_DIR}/${KEPT} is gone\n")
endif()

string(REPLACE "~" ";" files_list "${EXPECT_FILES}")
foreach(entry IN LISTS files_list)
  split_entry("${entry}" ":" name pattern)
  if(NOT EXISTS "${WORK_DIR}/${name}")
    string(APPEND failures "the run left no ${WORK_DIR}/${name}\n")
  else()
    file(READ "${WORK_DIR}/${name}" file_text)
    if(NOT file_text MATCHES "${pattern}")
      string(APPEND failures "${name} lacks: ${pattern}\n")
    endif()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}--- standard error:\n${stderr_text}\n--- log:\n${log_text}")
endif()
