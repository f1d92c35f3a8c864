# The Qt shell: the main window, the ribbon, the login, welcome and warnings
# panels, the base list screen and the shell's dialogs, and the program.

# GUI-free rules of the shell's windows (ribbon, command line), tested alone.
add_library(velmora_shell_rules STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/ribbonRules.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/appRules.cpp)
target_include_directories(velmora_shell_rules PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(velmora_shell_rules PUBLIC velmora_protocol_core PRIVATE velmora_warnings)

find_package(Qt6 REQUIRED COMPONENTS Svg)

set(_velmora_shell_sources
  baseForm.cpp baseForm.h
  coumnSettings.cpp coumnSettings.h
  groupRules.cpp groupRules.h
  login.cpp login.h
  main.cpp main.h
  progressWindow.cpp progressWindow.h
  ribbon.cpp ribbon.h
  settingsDialog.cpp settingsDialog.h
  styles.cpp styles.h
  warningsPanel.cpp warningsPanel.h
  wellcome.cpp wellcome.h
  whatsNew.cpp whatsNew.h
  icons/iconSet.cpp icons/iconSet.h
  shell.qrc)
list(TRANSFORM _velmora_shell_sources PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
add_library(velmora_shell STATIC ${_velmora_shell_sources})
target_include_directories(velmora_shell PUBLIC "${PROJECT_SOURCE_DIR}")
target_compile_definitions(velmora_shell PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
target_link_libraries(velmora_shell
  PUBLIC velmora_shell_rules velmora_shell_core velmora_protocol_core velmora_platform
         Qt6::Widgets Qt6::Gui Qt6::Core
  PRIVATE Qt6::Svg velmora_warnings)

# The program. Every product folder's Qt library registers its screens from
# static initialisers, so each is linked whole; folders not built yet are
# simply absent.
add_executable(velmora ${CMAKE_CURRENT_SOURCE_DIR}/app.cpp)
set_target_properties(velmora PROPERTIES OUTPUT_NAME velmora WIN32_EXECUTABLE ON
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
target_compile_definitions(velmora PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
foreach(_folder documents matching sales accounts bank budget vat admin)
  target_link_libraries(velmora PRIVATE
    "$<$<TARGET_EXISTS:velmora_${_folder}>:$<LINK_LIBRARY:WHOLE_ARCHIVE,velmora_${_folder}>>")
endforeach()
target_link_libraries(velmora PRIVATE velmora_shell velmora_warnings)
