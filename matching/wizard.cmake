# The matching wizard and its steps.
list(APPEND MATCHING_GUI_SOURCES matchingWizard.cpp matchingWizard.h)
list(APPEND MATCHING_CORE_SOURCES wizardRules.cpp)
list(APPEND MATCHING_CORE_LIBS velmora_accounts_core velmora_sales_core)
list(APPEND MATCHING_GUI_SOURCES StepClassify.cpp StepClassify.h step3.cpp step3.h Step_Finish.cpp Step_Finish.h)
