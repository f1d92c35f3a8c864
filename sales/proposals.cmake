# Proposals: their rules and request data, the proposals screen with its
# wizard, its editor and its status dialog.
list(APPEND SALES_CORE_SOURCES proposalRules.cpp proposalRules.h)
list(APPEND SALES_GUI_SOURCES proposal.cpp proposal.h proposalLines.cpp proposalLines.h proposalWizard.cpp
     proposalWizard.h editProposal.cpp editProposal.h proposalStatusDlg.cpp proposalStatusDlg.h)
