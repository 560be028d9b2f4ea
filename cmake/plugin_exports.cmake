# Checks what a plug-in library exports: its four entry points, and beyond them only what the
# toolchain itself must export. Run as a test by qx_plugin:
#   cmake -D NM=<nm> -D LIBRARY=<plug-in> -P plugin_exports.cmake
#
# Allowed beside the entry points:
#   __bss_start _edata _end      the linker's bounds of the data segment
#   std::... and the typeinfo, typeinfo name, vtable and guard variable of std:: names
#                                the C++ library's templates instantiated in the plug-in;
#                                libstdc++ gives namespace std default visibility so their type
#                                identities and static locals stay one per process

cmake_minimum_required(VERSION 3.25)

set(entry_points DllRegisterServer DllUnregisterServer DllGetClassObject DllCanUnloadNow)
set(linker_symbols __bss_start _edata _end)
set(cxx_library "^((typeinfo|typeinfo name|vtable|guard variable) for )?std::")

execute_process(COMMAND ${NM} --dynamic --defined-only --demangle --format=just-symbols
    ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot list the dynamic symbols of ${LIBRARY}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" symbols "${listing}")

set(unexpected "")
foreach(symbol IN LISTS symbols)
  if(symbol STREQUAL "" OR symbol IN_LIST entry_points OR symbol IN_LIST linker_symbols
     OR symbol MATCHES "${cxx_library}")
    continue()
  endif()
  list(APPEND unexpected "${symbol}")
endforeach()
set(missing "")
foreach(entry IN LISTS entry_points)
  if(NOT entry IN_LIST symbols)
    list(APPEND missing ${entry})
  endif()
endforeach()

set(report "")
if(missing)
  string(APPEND report "missing entry points: ${missing}\n")
endif()
if(unexpected)
  list(LENGTH unexpected count)
  list(SUBLIST unexpected 0 20 shown)
  list(JOIN shown "\n  " shown)
  string(APPEND report "${count} symbols exported beyond the entry points, among them:\n  ${shown}")
endif()
if(report)
  message(FATAL_ERROR "${LIBRARY}\n${report}")
endif()
