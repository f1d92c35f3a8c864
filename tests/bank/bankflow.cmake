velmora_add_test(bankflow_test
  SOURCES bankflow_test.cpp
  LIBS velmora_bank_core velmora_test_support)
