# Invoices and credit notes: their rules, the screen with its chart and PDF
# preview, the wizard, the editor, the status dialog and the proposal picker.
list(APPEND SALES_CORE_SOURCES invoiceRules.cpp invoiceRules.h)
list(APPEND SALES_GUI_SOURCES invoices.cpp invoices.h invoiceWizard.cpp invoiceWizard.h editJob.cpp editJob.h
  invoiceStatusDlg.cpp invoiceStatusDlg.h chooseProposal.cpp chooseProposal.h)
list(APPEND SALES_GUI_LIBS Qt6::Charts)
