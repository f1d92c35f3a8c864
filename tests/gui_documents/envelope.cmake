velmora_add_test(gui_documents_envelope_test GUI
  SOURCES envelop_test.cpp uploadDlg_test.cpp envelopLive_test.cpp
  LIBS velmora_test_support_gui velmora_documents)
