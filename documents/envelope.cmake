# The envelope screen, its tree builders, downloads, listing and upload.
list(APPEND DOCUMENTS_CORE_SOURCES)
list(APPEND DOCUMENTS_GUI_SOURCES)
