# Defaults every target of ours shares, set once, so that a folder's
# CMakeLists.txt only says what it builds and what it needs.
#
#   velmora_add_core(<name> SOURCES a.cpp ... [PUBLIC libs...] [PRIVATE libs...])
#       a GUI-free static library (never Qt Widgets)
#   velmora_add_gui(<name> SOURCES a.cpp a.h ... [PUBLIC libs...] [PRIVATE libs...])
#       a Qt 6 Widgets static library
#   velmora_add_program(<name> SOURCES main.cpp [GUI] [LIBS libs...])
#       an executable; GUI gives it the Qt defines
#   velmora_add_test(<name> SOURCES a_test.cpp ... [LIBS libs...] [GUI])
#       a GoogleTest program registered with CTest; GUI runs it offscreen
#
# Includes are rooted at the repository ("protocol/store.h"); our warnings
# apply to our sources only; Qt targets refuse implicit const char* <->
# QString conversions, so every text says which encoding it is in.

set(VELMORA_QT_DEFINES QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER)

function(_velmora_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE} velmora_warnings)
endfunction()

function(velmora_add_core name)
  _velmora_library(${name} ${ARGN})
  # Nothing GUI-free has Qt objects to generate code for.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
endfunction()

function(velmora_add_gui name)
  _velmora_library(${name} ${ARGN})
  target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::Gui Qt6::Core)
  target_compile_definitions(${name} PRIVATE ${VELMORA_QT_DEFINES})
endfunction()

function(velmora_add_program name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} velmora_warnings)
  if(A_GUI)
    target_compile_definitions(${name} PRIVATE ${VELMORA_QT_DEFINES})
  else()
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  endif()
endfunction()

# Tests find their fixtures in tests/<folder>/data (VELMORA_TEST_DATA) and the
# built programs under VELMORA_BINARY_DIR.
function(velmora_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock velmora_warnings)
  target_compile_definitions(${name} PRIVATE VELMORA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                             VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(props "")
  if(T_GUI)
    set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    target_compile_definitions(${name} PRIVATE ${VELMORA_QT_DEFINES})
  else()
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props} TIMEOUT 300)
endfunction()

# Links every product folder's Qt library whole into a program, so that the
# screens they register from static initialisers exist in it; folders not
# built yet are simply absent.
function(velmora_link_screens target)
  foreach(_folder documents matching sales accounts bank budget vat admin)
    target_link_libraries(${target} PRIVATE
      "$<$<TARGET_EXISTS:velmora_${_folder}>:$<LINK_LIBRARY:WHOLE_ARCHIVE,velmora_${_folder}>>")
  endforeach()
endfunction()
