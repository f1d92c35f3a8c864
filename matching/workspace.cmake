# The matching workspace: its rules (basket, open bank lines, box texts, the
# direction check, suggestion texts) and the screen. The pen opens the
# documents' characteristics dialog; their library is linked whole, as the
# programs link it, since a link item takes one form only.
list(APPEND MATCHING_CORE_SOURCES workspaceRules.cpp workspaceRules.h basketColumns.cpp)
list(APPEND MATCHING_CORE_LIBS velmora_bank_core velmora_documents_core)
list(APPEND MATCHING_GUI_SOURCES matching.cpp matching.h)
list(APPEND MATCHING_GUI_LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,velmora_documents>")
