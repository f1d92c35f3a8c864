velmora_add_test(gui_matching_wizard_test
  SOURCES matchingWizard_test.cpp
  LIBS velmora_matching velmora_documents velmora_test_support_gui
  GUI)
