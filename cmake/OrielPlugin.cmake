# Shared by the source tree and the installed kit (OrielConfig.cmake).

# What every library on the kit needs beside the public tree and Oriel: on
# Linux it exports its entry points only, so the kit's copy of engine code
# never stands in for another library's; on Windows it carries its own C++
# run-time and shares the compiler's unwinder (the DLLs beside Kitehawk), as
# every binary of the system does, so that the core catches its exceptions.
function(oriel_kit_usage_requirements target scope)
  if(WIN32)
    target_link_options(${target} ${scope} -static-libstdc++ -shared-libgcc)
  else()
    target_compile_options(${target} ${scope} -fvisibility=hidden -fvisibility-inlines-hidden)
  endif()
endfunction()

# oriel_add_plugin(<name> <source>...): a library the core loads by name,
# "<name>.dll" (the core reads a ".dll" name as ".so" on Linux), linked with
# Oriel::Kit and finding Oriel beside itself.
function(oriel_add_plugin name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  target_link_libraries(${name} PRIVATE Oriel::Kit)
endfunction()
