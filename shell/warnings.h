#pragma once
// The warnings list: validation messages and service errors waiting to be
// shown in the warnings panel. The list is emptied at every answer and at
// logout; screens that validate a form append every problem, then ask the
// main window to show the panel once. The panel itself is a Qt widget that
// reads this list. Main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr int kWarningKindWarning = 1;
inline constexpr int kWarningKindError = 2;
inline constexpr int kWarningKindInfo = 3;  // any kind but 1 and 2 reads as information

struct TWarning {
  int kind = kWarningKindInfo;
  std::string text;
};

// In the order the warnings were added.
extern std::vector<TWarning> warningList;

void ClearWarnings();
void AddWarning(int kind, std::string text);

// The "Message Type" column of the panel: "Warning" for 1, "Erreur" for 2,
// "Info" for any other kind. These captions are not translated.
std::string_view WarningLevelCaption(int kind);

}  // namespace velmora
