# The envelope screen, its tree builders, downloads, listing and upload.
list(APPEND DOCUMENTS_CORE_SOURCES envelopUtils.cpp envelopUtils.h)
list(APPEND DOCUMENTS_GUI_SOURCES)
