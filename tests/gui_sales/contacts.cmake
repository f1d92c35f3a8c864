velmora_add_test(gui_sales_contacts_test GUI
  SOURCES contacts_test.cpp
  LIBS velmora_test_support_gui velmora_sales)
