velmora_add_test(bank_import_test
  SOURCES import_test.cpp
  LIBS velmora_bank_core velmora_test_support)
