velmora_add_test(gui_saisie_test GUI
  SOURCES saisie_test.cpp
  LIBS velmora_test_support_gui velmora_matching velmora_documents)
