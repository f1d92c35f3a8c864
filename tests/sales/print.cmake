velmora_add_test(sales_print_test
  SOURCES print_test.cpp
  LIBS velmora_sales_core)
