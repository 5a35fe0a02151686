# Warnings and sanitizers shared by every target of the project.
add_library(oe_options INTERFACE)
target_compile_options(oe_options INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
if(OE_SANITIZE)
  target_compile_options(oe_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(oe_options INTERFACE -fsanitize=address,undefined)
endif()
if(OE_SANITIZE_THREAD)
  target_compile_options(oe_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(oe_options INTERFACE -fsanitize=thread)
endif()
if(OE_BUILD_FUZZ)
  # Coverage for libFuzzer in every target; only the fuzzers link its main.
  # UBSan aborts, so libFuzzer keeps the input; LeakSanitizer comes with ASan.
  target_compile_options(oe_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                         -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(oe_options INTERFACE -fsanitize=address,undefined)
endif()
if(WIN32)
  # Each binary carries its own C++ run-time, but all share the compiler's
  # unwinder: an exception thrown in a plug-in is caught by the core (with a
  # static unwinder per library it would end the process instead). The
  # unwinder's DLL and the threads DLL it needs ship beside the binaries.
  target_link_options(oe_options INTERFACE -static-libstdc++ -shared-libgcc)
  foreach(runtime libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${runtime_path}" OR NOT EXISTS "${runtime_path}")
      message(FATAL_ERROR "${runtime} not found by ${CMAKE_CXX_COMPILER}")
    endif()
    list(APPEND OE_RUNTIME_DLLS ${runtime_path})
  endforeach()
endif()
