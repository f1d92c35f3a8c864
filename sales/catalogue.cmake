# The catalogue of categories and articles: its rules, and the screen with
# its editor and the charts of an entry's use.
list(APPEND SALES_CORE_SOURCES catalogueRules.cpp catalogueRules.h)
list(APPEND SALES_CORE_LIBS velmora_accounts_core)
list(APPEND SALES_GUI_SOURCES categories.cpp categories.h categoryEditor.cpp categoryEditor.h linesGridView.cpp linesGridView.h)
list(APPEND SALES_GUI_LIBS Qt6::Charts)
