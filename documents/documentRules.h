#pragma once
// GUI-free rules of the document dialogs: the document types a user
// classifies into, the contacts offered for each, and what
// "Caractéristiques" sends.

#include <string_view>

namespace velmora {

// The index is the `doc_type` sent and also the id of the top-level folder.
inline constexpr int kDocTypeCount = 9;

// "Non classés", "Achats", ... ; empty outside 0..8.
std::string_view DocTypeCaption(int docType);

}  // namespace velmora
