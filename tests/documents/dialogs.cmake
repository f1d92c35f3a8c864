velmora_add_test(documents_dialogs_test
  SOURCES documentRules_test.cpp imgSize_test.cpp
  LIBS velmora_documents_core)
