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
  # One self-contained set of binaries: no libgcc or libstdc++ DLLs to ship next to them.
  target_link_options(oe_options INTERFACE -static)
endif()
