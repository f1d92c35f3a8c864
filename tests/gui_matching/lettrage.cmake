velmora_add_test(gui_lettrage_test GUI
  SOURCES lettrage_test.cpp
  LIBS velmora_test_support_gui velmora_matching velmora_documents)
