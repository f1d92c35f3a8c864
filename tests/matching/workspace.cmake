velmora_add_test(matching_workspace_test
  SOURCES workspaceRules_test.cpp
  LIBS velmora_matching_core velmora_test_support)
