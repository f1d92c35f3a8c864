# The matching wizard and its steps.
list(APPEND MATCHING_GUI_SOURCES matchingWizard.cpp matchingWizard.h)
