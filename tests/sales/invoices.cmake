velmora_add_test(sales_invoices_test
  SOURCES invoices_test.cpp
  LIBS velmora_sales_core velmora_test_support)
