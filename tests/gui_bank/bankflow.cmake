velmora_add_test(gui_bankflow_test GUI
  SOURCES bankflow_test.cpp
  LIBS velmora_test_support_gui velmora_bank)
