velmora_add_test(gui_invoices_test GUI
  SOURCES invoices_test.cpp
  LIBS velmora_test_support_gui velmora_sales)
