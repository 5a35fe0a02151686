# Lua 5.1 as one target, oeLua: Debian's library on Linux; on the Windows
# target a static library built here from Debian's lua5.1 source package,
# which tools/setup.sh fetches into build/deps (outside every preset's folder,
# so a clean preset build keeps it).
if(CMAKE_CROSSCOMPILING)
  set(OE_LUA_SOURCE_DIR ${CMAKE_SOURCE_DIR}/build/deps/lua5.1 CACHE PATH
      "Unpacked lua5.1 source package for the cross build")
  if(NOT EXISTS ${OE_LUA_SOURCE_DIR}/src/lua.h)
    message(FATAL_ERROR "Lua 5.1 sources not found in ${OE_LUA_SOURCE_DIR}: run tools/setup.sh windows")
  endif()
  # The core and the standard libraries; lua.c and luac.c are the stand-alone programs.
  file(GLOB OE_LUA_SOURCES ${OE_LUA_SOURCE_DIR}/src/l*.c)
  list(REMOVE_ITEM OE_LUA_SOURCES ${OE_LUA_SOURCE_DIR}/src/lua.c ${OE_LUA_SOURCE_DIR}/src/luac.c)
  add_library(oeLua STATIC ${OE_LUA_SOURCES})
  set_source_files_properties(${OE_LUA_SOURCES} PROPERTIES LANGUAGE C)
  # Third-party code: built as its own makefile builds it, without our warnings.
  target_compile_options(oeLua PRIVATE -w)
  # lua.hpp lives in etc/.
  target_include_directories(oeLua SYSTEM PUBLIC ${OE_LUA_SOURCE_DIR}/src ${OE_LUA_SOURCE_DIR}/etc)
else()
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(OE_LUA51 QUIET IMPORTED_TARGET lua5.1)
  endif()
  add_library(oeLua INTERFACE)
  if(OE_LUA51_FOUND)
    target_link_libraries(oeLua INTERFACE PkgConfig::OE_LUA51)
  else()
    find_package(Lua51 REQUIRED)
    target_include_directories(oeLua SYSTEM INTERFACE ${LUA_INCLUDE_DIR})
    target_link_libraries(oeLua INTERFACE ${LUA_LIBRARIES})
  endif()
endif()
