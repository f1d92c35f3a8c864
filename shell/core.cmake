# The shell's GUI-free core: dispatcher, message tables, warnings, shared
# utilities, folders, column model and layout settings. Listed one by one:
# the Qt files of the shell live in the same folder.
velmora_add_core(velmora_shell_core
  SOURCES langDesc.cpp warnings.cpp utils.cpp folders.cpp columns.cpp layoutSettings.cpp dispatcher.cpp listSort.cpp commandOutcome.cpp formCheck.cpp updateRules.cpp updateSignature.cpp
  PUBLIC velmora_protocol_core
  PRIVATE OpenSSL::Crypto)
# Only the signature check is rebuilt when the update key changes.
set_source_files_properties(updateSignature.cpp PROPERTIES
  COMPILE_DEFINITIONS "VELMORA_UPDATE_PUBLIC_KEY=\"${VELMORA_UPDATE_PUBLIC_KEY}\"")
