#pragma once
// Qt's own texts (the standard buttons "Oui"/"Non", the file and colour
// dialogs) in the program's language, from the translations installed with
// Qt.
namespace velmora {

// Installs Qt's translation for the language index (0 English: Qt's own
// texts as they are; 1 French), replacing the one installed before. False
// when the translation is not installed; the standard texts then stay
// English.
bool UseQtTranslations(int languageIndex);

}  // namespace velmora
