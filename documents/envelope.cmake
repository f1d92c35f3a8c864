# The envelope screen, its tree builders, downloads, listing and upload.
list(APPEND DOCUMENTS_CORE_SOURCES envelopUtils.cpp envelopUtils.h)
list(APPEND DOCUMENTS_GUI_SOURCES
  envelop.cpp envelop.h
  envelopTree.cpp envelopTree.h
  addMultiPdf.cpp addMultiPdf.h
  uploadDlg.cpp uploadDlg.h
  downloadAlldocDlg.cpp downloadAlldocDlg.h
  envelopPRN.cpp envelopPRN.h
  envelopWidgets.h)
if(VELMORA_GUI)
  # The listing goes to the printer through Qt's print dialog.
  find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
  list(APPEND DOCUMENTS_GUI_LIBS Qt6::PrintSupport)
endif()
