# Proposals: their rules and request data, the proposals screen with its
# wizard, its editor and its status dialog.
list(APPEND SALES_CORE_SOURCES proposalRules.cpp proposalRules.h)
