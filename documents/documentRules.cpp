#include "documents/documentRules.h"

#include <array>

namespace velmora {

std::string_view DocTypeCaption(int docType) {
  static constexpr std::array<std::string_view, kDocTypeCount> kNames = {
      "Non classés", "Achats", "Frais généraux", "Frais de déplacement", "Ventes",
      "Banque",      "Impôts", "Social",         "Juridique"};
  if (docType < 0 || docType >= kDocTypeCount) return {};
  return kNames[static_cast<size_t>(docType)];
}

}  // namespace velmora
