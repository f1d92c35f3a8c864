velmora_add_test(proposal_rules_test
  SOURCES proposals_test.cpp
  LIBS velmora_sales_core velmora_test_support)
