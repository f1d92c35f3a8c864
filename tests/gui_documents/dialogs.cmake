velmora_add_test(gui_documents_dialogs_test GUI
  SOURCES classifiedDlg_test.cpp folderHelp_test.cpp
  LIBS velmora_documents velmora_test_support_gui)
