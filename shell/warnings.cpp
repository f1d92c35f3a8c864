/*
 * Holds one list shared by the whole program, which callers append to and empty, and turns a
 * message kind into its fixed caption.
 */
#include "shell/warnings.h"

#include <utility>

namespace velmora {

std::vector<TWarning> warningList;

void ClearWarnings() { warningList.clear(); }

void AddWarning(int kind, std::string text) { warningList.push_back(TWarning{kind, std::move(text)}); }

std::string_view WarningLevelCaption(int kind) {
  switch (kind) {
    case kWarningKindWarning:
      return "Warning";
    case kWarningKindError:
      return "Erreur";
    default:
      return "Info";
  }
}

}  // namespace velmora
