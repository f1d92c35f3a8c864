/*
 * Saves and restores the column layout of the screens as XML, and holds the small checks for the
 * displayed version and for a password change. Saving builds the whole text from the screens
 * before writing it. Loading first parses the file into plain entries, then applies them to the
 * screens with a matching tag, so the parser itself never touches a screen.
 */
#include "shell/layoutSettings.h"

#include <fstream>
#include <pugixml.hpp>
#include <system_error>

#include "protocol/saveFile.h"
#include "shell/utils.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// A whole attribute value as a decimal integer.
bool ReadInt(const pugi::xml_attribute& attribute, int& value) {
  // The attribute is tested first, so an absent one counts as a failure and not as an empty
  // number.
  return attribute && ReadInteger(attribute.value(), value);
}

// The first child element with that name, then every following element
// sibling whatever its name.
template <class F>
bool ForEachFrom(const pugi::xml_node& parent, const char* firstName, F&& visit) {
  for (pugi::xml_node node = parent.child(firstName); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    // One refusal ends the whole walk; a visitor that only wants to skip an element must return
    // true.
    if (!visit(node)) return false;
  }
  return true;
}

const char* Flag(bool b) { return b ? "1" : "0"; }

}  // namespace

std::string WriteColumnsXml(const ColumnModel& model, const std::vector<int>& listViewWidths) {
  std::string out;
  size_t visibleIndex = 0;
  for (const TVESKColumn& c : model.columns) {
    int width = c.width;
    if (c.visible) {
      // The list view knows visible columns only, so the index moves on for those alone. With A
      // visible, B hidden, C visible and widths 80 and 120, A gets 80, C gets 120 and B keeps its
      // stored width.
      if (visibleIndex < listViewWidths.size()) width = listViewWidths[visibleIndex];
      ++visibleIndex;
    }
    out += "<col id=\"" + std::to_string(c.id) + "\" width=\"" + std::to_string(width) + "\"  checked=\"" +
           Flag(c.visible) + "\" numeric=\"" + Flag(c.numeric) + "\"/>\r";
  }
  return out;
}

std::string BuildLayoutSettings(const std::vector<LayoutScreen>& screens) {
  std::string out = "<modules>\r";
  for (const LayoutScreen& screen : screens) {
    if (screen.columns == nullptr || !screen.columns->hasColumns) continue;
    out += "<module id=\"" + std::to_string(screen.moduleTag) + "\" sortid=\"" +
           std::to_string(screen.columns->sortColumnId) + "\">\r";
    out += WriteColumnsXml(*screen.columns, screen.listViewWidths);
    out += "</module>\r";
  }
  out += "</modules>\r\n";
  return out;
}

bool ParseLayoutSettings(std::string_view text, std::vector<LayoutModuleEntry>& out,
                         const std::function<bool(int moduleId)>& wanted) {
  pugi::xml_document doc;
  // Latin-1: every byte is a character, so no byte sequence is refused as
  // bad encoding; the values that matter are ASCII digits.
  pugi::xml_parse_result parsed =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_latin1);
  if (!parsed) return false;
  pugi::xml_node root = doc.document_element();
  if (!root) return false;
  return ForEachFrom(root, "module", [&](const pugi::xml_node& module) {
    LayoutModuleEntry entry;
    if (!ReadInt(module.attribute("id"), entry.id)) return false;
    // Added before its columns are read, so a bad value further on still leaves this module and
    // the columns read so far in the result.
    out.push_back(entry);
    if (wanted && !wanted(entry.id)) return true;
    return ForEachFrom(module, "col", [&](const pugi::xml_node& col) {
      LayoutColumnEntry c;
      if (!ReadInt(col.attribute("id"), c.id) || !ReadInt(col.attribute("width"), c.width)) return false;
      c.checked = std::string_view(col.attribute("checked").value()) == "1";
      c.numeric = std::string_view(col.attribute("numeric").value()) == "1";
      out.back().cols.push_back(c);
      return true;
    });
  });
}

namespace {

LayoutScreen* FindLayoutScreen(std::vector<LayoutScreen>& screens, int tag) {
  for (LayoutScreen& screen : screens)
    if (screen.moduleTag == tag) return &screen;
  return nullptr;
}

}  // namespace

void ApplyLayoutSettings(const std::vector<LayoutModuleEntry>& modules, std::vector<LayoutScreen>& screens) {
  for (const LayoutModuleEntry& module : modules) {
    LayoutScreen* screen = FindLayoutScreen(screens, module.id);
    if (screen == nullptr || screen->columns == nullptr) continue;
    int position = 0;
    // Positions count from 1 in file order, which is the order the sort below then works from.
    for (const LayoutColumnEntry& col : module.cols)
      SetColumn(*screen->columns, col.id, col.checked, col.numeric, ++position, col.width);
    SortColumnsByOrder(*screen->columns);
    if (screen->applyColumns) screen->applyColumns();
  }
}

bool LoadLayoutSettings(const fs::path& file, std::vector<LayoutScreen>& screens) {
  std::error_code ec;
  // The error_code overload reports a failed query through ec instead of throwing; a missing file
  // simply gives false.
  if (!fs::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<LayoutModuleEntry> modules;
  bool complete = ParseLayoutSettings(
      text, modules, [&](int id) { return FindLayoutScreen(screens, id) != nullptr; });
  // Runs even when parsing stopped early, so the entries read up to that point take effect
  // although the result is false.
  ApplyLayoutSettings(modules, screens);
  return complete;
}

bool SaveLayoutSettings(const fs::path& file, const std::vector<LayoutScreen>& screens) {
  std::string error;
  return WriteFileWhole(file, BuildLayoutSettings(screens), error);
}

bool DisplayedVersionIs(const DisplayedVersionStore& store, std::string_view version) {
  return store.ReadDisplayedVersion() == version;
}

void SetDisplayedVersion(DisplayedVersionStore& store, std::string_view version) {
  store.WriteDisplayedVersion(version);
}

PasswordCheck CheckPasswordChange(std::string_view currentPassword, std::string_view newPassword,
                                  std::string_view confirmation, std::string_view loginPassword) {
  // Trimming serves this emptiness test only. The comparisons below use the texts as typed, so
  // "abc" and "abc " differ.
  if (Trim(currentPassword).empty() || Trim(newPassword).empty() || Trim(confirmation).empty())
    return PasswordCheck::Incomplete;
  if (newPassword != confirmation) return PasswordCheck::NotConfirmed;
  if (currentPassword != loginPassword) return PasswordCheck::WrongCurrent;
  return PasswordCheck::Passed;
}

std::string_view PasswordCheckMessage(PasswordCheck result) {
  switch (result) {
    case PasswordCheck::NotConfirmed:
      return "Confirmed password is not same";
    case PasswordCheck::WrongCurrent:
      return "Password is wrong";
    // Incomplete and Passed both give an empty text, so a caller must test the result itself and
    // not the message.
    default:
      return {};
  }
}

}  // namespace velmora
