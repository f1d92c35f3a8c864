velmora_add_test(gui_proposals_test GUI
  SOURCES proposals_test.cpp
  LIBS velmora_test_support_gui velmora_sales)
