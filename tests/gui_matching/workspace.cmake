velmora_add_test(gui_matching_workspace_test GUI
  SOURCES matching_test.cpp
  LIBS velmora_test_support_gui velmora_matching velmora_documents)
