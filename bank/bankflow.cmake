# The bank-lines screen: its rules (balances, tree, charts, order, delete and
# comment data, export), the screen with its comment dialog, and the matching
# preview it opens.
list(APPEND BANK_CORE_SOURCES bankflowRules.cpp bankflowRules.h)
list(APPEND BANK_CORE_LIBS velmora_platform_core velmora_accounts_core)
list(APPEND BANK_GUI_SOURCES bankflow.cpp bankflow.h editCommentDlg.cpp editCommentDlg.h matchingPreview.cpp
  matchingPreview.h)
list(APPEND BANK_GUI_LIBS Qt6::Charts)
