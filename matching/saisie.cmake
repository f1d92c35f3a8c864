# The accounting entry: its checks and request (GUI-free), the entry screen,
# its dialog and the multi-post panel.
list(APPEND MATCHING_CORE_SOURCES saisieRules.cpp saisieRules.h)
list(APPEND MATCHING_CORE_LIBS velmora_accounts_core velmora_documents_core)
list(APPEND MATCHING_GUI_SOURCES matching_saisie.cpp matching_saisie.h saisieMatchingDlg.cpp saisieMatchingDlg.h
  saisieMultiMatching.cpp saisieMultiMatching.h)
