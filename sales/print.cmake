# The printed page of invoices, credit notes and proposals.
list(APPEND SALES_CORE_SOURCES printLayout.cpp)
list(APPEND SALES_GUI_SOURCES pdf.cpp)
list(APPEND SALES_GUI_LIBS velmora_documents_core)
