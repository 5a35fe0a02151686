# cmake --install: a root the program runs from (bin/<arch>/ with the program,
# Oriel, the Steam client stand-in and the sample game; log/, packages/ and
# env/ with the sample game's environment file and the crash-report stand-in
# beside it) and the plug-in kit (the public tree, the kit's sources and the
# package configuration that find_package(Oriel) reads).
set(OE_INSTALL_BIN_DIR bin/${OE_ARCH_DIR})
install(TARGETS Kitehawk Oriel oeSteamStandin oeGame
  RUNTIME DESTINATION ${OE_INSTALL_BIN_DIR}
  LIBRARY DESTINATION ${OE_INSTALL_BIN_DIR}
  ARCHIVE DESTINATION lib)
# The crash-report stand-in, where the program looks for it.
install(TARGETS oecrash RUNTIME DESTINATION env/dump/crash)
# The unwinder and threads DLLs that every Windows binary shares.
if(OE_RUNTIME_DLLS)
  install(FILES ${OE_RUNTIME_DLLS} DESTINATION ${OE_INSTALL_BIN_DIR})
endif()
install(DIRECTORY DESTINATION log)
install(DIRECTORY DESTINATION packages)
install(FILES ${PROJECT_SOURCE_DIR}/samples/oeGame/WingsparV1.env DESTINATION env)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/oeGame/templates DESTINATION packages/base)
install(FILES ${PROJECT_SOURCE_DIR}/samples/oeGame/commands/Game.cmd DESTINATION packages/base/commands)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/oeGame/levels DESTINATION packages/base)
install(FILES ${PROJECT_SOURCE_DIR}/samples/oeGame/commands/Core.cmd DESTINATION packages/base/commands)
install(DIRECTORY ${OE_PUBLIC_INCLUDE_DIR}/ DESTINATION include)

# The kit's sources keep their folders below src/.
set(OE_KIT_INSTALLED_SOURCES "")
foreach(source IN LISTS OE_KIT_SOURCES)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/packages/base/code/src ${source})
  get_filename_component(folder ${relative} DIRECTORY)
  install(FILES ${source} DESTINATION share/Oriel/kit/${folder})
  list(APPEND OE_KIT_INSTALLED_SOURCES "share/Oriel/kit/${relative}")
endforeach()

# Plug-ins link the import library on Windows, the library itself elsewhere.
if(WIN32)
  set(OE_ORIEL_LINK_PROPERTY "IMPORTED_IMPLIB \"\${_oriel_prefix}/lib/$<TARGET_LINKER_FILE_NAME:Oriel>\"")
else()
  set(OE_ORIEL_LINK_PROPERTY "IMPORTED_SONAME \"$<TARGET_SONAME_FILE_NAME:Oriel>\"")
endif()
set(OE_CONFIG_DIR ${CMAKE_BINARY_DIR}/kit)
configure_file(${PROJECT_SOURCE_DIR}/cmake/OrielConfig.cmake.in ${OE_CONFIG_DIR}/OrielConfig.cmake.tmp @ONLY)
# The library's own file names, as this toolchain makes them.
file(GENERATE OUTPUT ${OE_CONFIG_DIR}/OrielConfig.cmake INPUT ${OE_CONFIG_DIR}/OrielConfig.cmake.tmp)
include(CMakePackageConfigHelpers)
# The version file also refuses a kit of the other word size.
write_basic_package_version_file(${OE_CONFIG_DIR}/OrielConfigVersion.cmake
  VERSION 1000 COMPATIBILITY SameMajorVersion)
install(FILES ${OE_CONFIG_DIR}/OrielConfig.cmake ${OE_CONFIG_DIR}/OrielConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/OrielPlugin.cmake
  DESTINATION lib/cmake/Oriel)
if(WIN32)
  # Plug-ins for this kit are built with the same cross toolchain.
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake DESTINATION lib/cmake/Oriel)
endif()
