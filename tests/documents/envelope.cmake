velmora_add_test(documents_envelope_test
  SOURCES envelopUtils_test.cpp
  LIBS velmora_documents_core velmora_test_support)
