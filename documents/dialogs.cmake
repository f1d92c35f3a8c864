# "Caractéristiques", the folder help panel and the image size readers.
list(APPEND DOCUMENTS_CORE_SOURCES documentRules.cpp documentRules.h imgSize.cpp imgSize.h)
list(APPEND DOCUMENTS_GUI_SOURCES
  classifiedDlg.cpp classifiedDlg.h
  folderHelp.cpp folderHelp.h)
