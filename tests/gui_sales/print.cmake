velmora_add_test(gui_print_test GUI
  SOURCES print_test.cpp
  LIBS velmora_sales Qt6::Pdf Qt6::Gui)
