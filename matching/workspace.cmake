# The matching workspace: its rules (basket, open bank lines, box texts, the
# direction check, suggestion texts) and the screen. The pen opens the
# documents' characteristics dialog: the programs link the documents' screens
# whole beside this library (velmora_link_screens), and a test program names
# velmora_documents itself; naming it here too would put it twice on the
# programs' link lines.
list(APPEND MATCHING_CORE_SOURCES workspaceRules.cpp workspaceRules.h basketColumns.cpp)
list(APPEND MATCHING_CORE_LIBS velmora_bank_core velmora_documents_core)
list(APPEND MATCHING_GUI_SOURCES matching.cpp matching.h)
