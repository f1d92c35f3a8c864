# The lettering screen: its selections' summaries and requests in the core,
# the screen itself with its lists and preview.
list(APPEND MATCHING_CORE_SOURCES lettrageRequests.cpp lettrageRequests.h)
list(APPEND MATCHING_GUI_SOURCES matching_lettrage.cpp matching_lettrage.h)
list(APPEND MATCHING_GUI_LIBS velmora_documents_core)
