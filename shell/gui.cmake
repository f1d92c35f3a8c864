# The Qt shell: the main window, the ribbon, the login, welcome and warnings
# panels, the base list screen and the shell's dialogs, and the program.

# GUI-free rules of the shell's windows (ribbon, command line), tested alone.
velmora_add_core(velmora_shell_rules SOURCES ribbonRules.cpp appRules.cpp PUBLIC velmora_protocol_core)

find_package(Qt6 REQUIRED COMPONENTS Svg)

velmora_add_gui(velmora_shell
  SOURCES
    baseForm.cpp baseForm.h recordListView.cpp recordListView.h
    coumnSettings.cpp coumnSettings.h
    displayedVersionStore.cpp displayedVersionStore.h
    editForm.cpp editForm.h formFields.h
    elidedLabel.cpp elidedLabel.h
    exchangeCancelButton.cpp exchangeCancelButton.h
    groupRules.cpp groupRules.h
    login.cpp login.h
    main.cpp main.h
    progressWindow.cpp progressWindow.h
    qtTranslations.cpp qtTranslations.h
    ribbon.cpp ribbon.h
    settingsDialog.cpp settingsDialog.h
    styles.cpp styles.h
    update.cpp update.h
    qtText.h
    userSettings.cpp userSettings.h
    warningsPanel.cpp warningsPanel.h
    wellcome.cpp wellcome.h
    whatsNew.cpp whatsNew.h
    icons/iconSet.cpp icons/iconSet.h
    shell.qrc
  PUBLIC velmora_shell_rules velmora_shell_core velmora_protocol_core velmora_platform
  PRIVATE Qt6::Svg)

# The program, with every screen the product folders register.
velmora_add_program(velmora GUI SOURCES app.cpp LIBS velmora_shell)
set_target_properties(velmora PROPERTIES OUTPUT_NAME velmora WIN32_EXECUTABLE ON
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
velmora_link_screens(velmora)
