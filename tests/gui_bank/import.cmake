velmora_add_test(gui_bank_import_test
  SOURCES bankFlowImport_test.cpp
  LIBS velmora_bank velmora_test_support_gui
  GUI)
