velmora_add_test(saisie_test
  SOURCES saisieRules_test.cpp
  LIBS velmora_matching_core velmora_test_support)
