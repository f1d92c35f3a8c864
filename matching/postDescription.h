#pragma once
// "Description du poste": the post's dossier in a window beside the dialog
// that asked for it, which stays usable meanwhile.
#include <string>

#include "shell/langDesc.h"

class QWidget;

namespace velmora {

inline constexpr MessagePair msgPostDescription{"Post description", "Description du poste"};

// Dossiers are written as RTF; an older plain text shows as it stands.
void ShowPostDescription(QWidget* owner, const std::string& dossier);

}  // namespace velmora
