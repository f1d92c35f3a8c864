# Statement import: reading any statement file into the preview's lines and
# the import command's data (core), and the preview dialog (screens).
list(APPEND BANK_CORE_SOURCES bankImport.cpp)
list(APPEND BANK_CORE_LIBS velmora_platform_core)
list(APPEND BANK_GUI_SOURCES bankFlowImport.cpp bankFlowImport.h)
