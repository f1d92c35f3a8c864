#pragma once
// Dialogs that no screen opens by itself but the screen gallery shows: each
// registers a maker that builds the dialog in a telling state over the
// signed-in window's data (nullptr when that data cannot show it); the
// gallery shows, shoots and deletes it. Registration happens when the
// dialog's library is linked into the program, so the gallery names none.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace velmora {

class ShellServices;

struct GalleryStateMaker {
  std::string name;  // the picture's name after the login's
  std::function<QWidget*(ShellServices& shell, QWidget* parent)> make;
};

inline std::vector<GalleryStateMaker>& GalleryStateMakers() {
  static std::vector<GalleryStateMaker> makers;
  return makers;
}

// Returns true so that it can initialise a static.
inline bool RegisterGalleryState(std::string name, std::function<QWidget*(ShellServices&, QWidget*)> make) {
  GalleryStateMakers().push_back({std::move(name), std::move(make)});
  return true;
}

}  // namespace velmora
