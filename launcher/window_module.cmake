# Where the window host's module is: a folder of its own under the library folder. The
# launcher looks for it beside the program (the build tree), then this way from the
# program's folder, so an installed tree may move as a whole. Read by the launcher,
# which loads the module, and by the window host, which installs it.
include(GNUInstallDirs)
set(WINDOW_MODULE_FILE ${CMAKE_SHARED_MODULE_PREFIX}window_host${CMAKE_SHARED_MODULE_SUFFIX})
set(WINDOW_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/${PROJECT_NAME})
file(RELATIVE_PATH WINDOW_MODULE_DIR_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${WINDOW_MODULE_INSTALL_DIR})
