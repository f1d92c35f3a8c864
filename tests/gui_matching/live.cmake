velmora_add_test(gui_matching_live_test GUI
  SOURCES matchingLive_test.cpp
  LIBS velmora_test_support_gui velmora_matching velmora_documents)
