velmora_add_test(lettrage_requests_test
  SOURCES lettrageRequests_test.cpp
  LIBS velmora_matching_core velmora_test_support)
