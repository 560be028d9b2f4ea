# Where an installation puts things (GNU layout) and the rules that put them there. Our shared
# libraries are private to the programs, so they live in their own folder beside the plug-ins;
# every RUNPATH is relative ($ORIGIN), so an installed tree works wherever it is installed.

# One documentation folder, named as the package is (GNUInstallDirs would use the project's
# capitalised name).
set(CMAKE_INSTALL_DOCDIR share/doc/quillex CACHE PATH "Documentation folder")
include(GNUInstallDirs)

set(QX_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/quillex)
set(QX_INSTALL_PLUGINDIR ${QX_INSTALL_LIBDIR}/plugins)
set(QX_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/quillex)
set(QX_INSTALL_REGISTRY ${QX_INSTALL_DATADIR}/registry/system.reg)
# The automation library finds the installed system registry from its own folder.
file(RELATIVE_PATH QX_REGISTRY_FROM_LIBDIR /${QX_INSTALL_LIBDIR} /${QX_INSTALL_REGISTRY})
# ... and the prefix, whose etc/quillex holds the administrator's registrations.
file(RELATIVE_PATH QX_PREFIX_FROM_LIBDIR /${QX_INSTALL_LIBDIR} /)

# Programs, into bin/.
function(qx_install_programs)
  file(RELATIVE_PATH libs /${CMAKE_INSTALL_BINDIR} /${QX_INSTALL_LIBDIR})
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${libs}")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
endfunction()

# Shared libraries the programs and plug-ins link.
function(qx_install_libraries)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${target} LIBRARY DESTINATION ${QX_INSTALL_LIBDIR})
  endforeach()
endfunction()

# Plug-ins: registered in the installed system registry when the installation is made.
function(qx_install_plugins)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
    install(TARGETS ${target} LIBRARY DESTINATION ${QX_INSTALL_PLUGINDIR})
    set_property(GLOBAL APPEND PROPERTY QX_INSTALLED_PLUGINS $<TARGET_FILE_NAME:${target}>)
  endforeach()
endfunction()
