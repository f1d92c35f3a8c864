#pragma once
// The sales catalogue without widgets: the category/article tree as rows,
// the invoices and monthly figures of one entry, the editor's three modes,
// the check of what was typed, the request data of commands 17 and 18, and
// the check before a delete.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/requestData.h"
#include "protocol/store.h"
#include "shell/langDesc.h"

namespace velmora {

// --- texts of the catalogue ---
inline constexpr MessagePair msgLibelleIsRequired{"Libelle is required", "Le libellé est obligatoire"};
inline constexpr MessagePair msgTvaIsRequired{"TVA is required", "La TVA est obligatoire"};
inline constexpr MessagePair msgCreateCategoryTitle{"Create Category", "Créer une catégorie"};
inline constexpr MessagePair msgCreateArticleTitle{"Create Article", "Créer un article"};
inline constexpr MessagePair msgModifyCategoryTitle{"Modify Category", "Modifier une catégorie"};
inline constexpr MessagePair msgModifyArticleTitle{"Modify Category", "Modifier un article"};
inline constexpr MessagePair msgAskDeleteEntry{"Do you want to delete this category or article ",
                                               "Souhaitez-vous supprimer cette catégorie ou cet article "};
// The entry's text went through the escaper but cannot travel as typed.
inline constexpr MessagePair msgEntryUnsendable{
    "The text contains a control character that cannot be sent; please type it again.",
    "Le texte contient un caractère de contrôle qui ne peut pas être envoyé ; veuillez le saisir à nouveau."};

// Units of an article (unittype 1..8); "" for any other value.
inline constexpr std::array<std::string_view, 8> kUnitNames{"pièce", "kg",    "heure", "litre",
                                                            "mètre", "m²", "Km",    "Tonne"};
std::string_view UnitName(int unittype);

// --- the tree ---
struct CatalogueRow {
  int id = 0;
  int parentId = 0;       // 0 for a category row
  bool isArticle = false;
  std::string name;
  std::string vat;        // categories: FormatAmount of the rate
  std::string price;      // articles: retailPrice as stored
  std::string unit;       // articles: UnitName
  std::string comment;
};

// Each category in store order followed by its articles in store order;
// articles whose parent is no category are left out. A non-empty search
// keeps the categories that match (with all their articles) and the
// articles that match (under their category); it matches name, code and
// price, case and accents folded.
std::vector<CatalogueRow> CatalogueRows(const Store& store, std::string_view search = {});

// --- what uses an entry ---

// Whether a line names the entry as its category (id1) or its article (id2).
bool LineUsesEntry(const TProposalJob& line, int entryId);

struct EntryInvoiceRow {
  int invoiceId = 0;
  std::string caption;  // number, or "A_"/"P_" + id while not numbered
  std::string date;     // dd/mm/yyyy, the time after it when not midnight
  double amount = 0.0;  // the sum of the line totals that use the entry
  std::string amountText;
};
// The invoices of the current period that use the entry, in list order.
std::vector<EntryInvoiceRow> EntryInvoices(const Store& store, int entryId);

struct EntryMonthFigures {
  std::array<int, 12> lines{};      // lines that use the entry, per fiscal month
  std::array<double, 12> amounts{}; // their line totals
  std::array<std::string, 12> labels;  // short month names, fiscal order
};
EntryMonthFigures EntryMonths(const Store& store, int entryId, int languageIndex);

// True when any invoice or proposal the store holds, of whatever period,
// has a line that uses the entry.
bool EntryInUse(const Store& store, int entryId);

// --- the editor ---
enum CatalogueMode { kModeBrowse = 0, kModeCreateCategory = 1, kModeCreateArticle = 2, kModeModify = 3 };

// What the editor shows when a mode is entered.
struct EntryEditor {
  int mode = kModeBrowse;
  bool article = false;     // the price and unit rows are shown
  int entryId = 0;          // the entry modified (mode 3)
  int parentId = 0;         // the category of an article, 0 for a category
  MessagePair title;
  std::string categoryName; // shown for an article
  std::string label;
  int vatIndex = -1;        // index in vatRateList, -1 none
  bool vatEnabled = true;   // only a category chooses its rate
  std::string price;
  int unitIndex = -1;       // unittype - 1
  std::string comment;
};
// None when the mode needs a selected entry and selectedId names none.
std::optional<EntryEditor> PrepareEditor(const Store& store, int mode, int selectedId);

// What was typed.
struct EntryInput {
  std::string label;
  int vatIndex = -1;
  std::string price;
  int unitIndex = -1;
  std::string comment;
};

enum class EntryField { Label, Vat, Price, Comment };
struct EntryProblem {
  MessagePair message;
  EntryField field;
};
// Empty when the entry may be sent. A price is a plain decimal number with a
// point, 0 or more, the whole text of it, in every mode an article is edited.
std::vector<EntryProblem> ValidateEntry(const Store& store, const EntryEditor& editor, const EntryInput& input);

// The longest price text the service keeps.
inline constexpr size_t kMaxPriceLength = 20;
// The whole trimmed text is a decimal number (digits, one optional point)
// that is 0 or more, kMaxPriceLength characters at most.
bool IsRetailPrice(std::string_view text);

// The data of command 17 (modes 1, 2) or 18 (mode 3).
RequestData BuildEntryXml(const Store& store, const EntryEditor& editor, const EntryInput& input);
int EntryCommand(const EntryEditor& editor);

// --- delete ---
struct DeleteCheck {
  bool allowed = false;
  MessagePair refusal;    // when not allowed
  std::string question;   // when allowed, in that language
  std::string data;       // command 19's data
};
DeleteCheck CheckEntryDelete(const Store& store, int entryId, int languageIndex);

}  // namespace velmora
