velmora_add_test(gui_invoices_test GUI
  SOURCES invoices_test.cpp
  LIBS velmora_test_support_gui velmora_sales)
velmora_add_test(gui_sales_live_test GUI
  SOURCES salesLive_test.cpp
  LIBS velmora_test_support_gui velmora_sales Qt6::Pdf)
