velmora_add_test(matching_wizard_test
  SOURCES wizardRules_test.cpp
  LIBS velmora_matching_core velmora_test_support)
