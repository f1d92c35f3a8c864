# Invoices and credit notes: their rules, the screen with its chart and PDF
# preview, the wizard, the editor, the status dialog and the proposal picker.
list(APPEND SALES_CORE_SOURCES invoiceRules.cpp invoiceRules.h)
