# Contacts: the rules of a contact, the import of contact files, and the
# contacts screen with its editor and import preview.
list(APPEND SALES_CORE_SOURCES contactRules.cpp contactRules.h csvContacts.cpp csvContacts.h)
list(APPEND SALES_CORE_LIBS velmora_accounts_core velmora_platform_core)
list(APPEND SALES_GUI_SOURCES client.cpp client.h clientList.cpp clientList.h contactEditor.cpp contactEditor.h)
