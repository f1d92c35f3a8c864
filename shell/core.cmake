# The shell's GUI-free core: dispatcher, message tables, warnings, shared
# utilities, folders, column model and layout settings. Listed one by one:
# the Qt files of the shell live in the same folder.
set(_velmora_shell_core_sources
  langDesc.cpp
  warnings.cpp
  utils.cpp
  folders.cpp
  columns.cpp
  layoutSettings.cpp
  dispatcher.cpp
)
list(TRANSFORM _velmora_shell_core_sources PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
add_library(velmora_shell_core STATIC ${_velmora_shell_core_sources})
target_include_directories(velmora_shell_core PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(velmora_shell_core
  PUBLIC velmora_protocol_core
  PRIVATE velmora_warnings)
