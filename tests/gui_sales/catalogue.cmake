velmora_add_test(gui_catalogue_test GUI
  SOURCES categories_test.cpp
  LIBS velmora_test_support_gui velmora_sales)
