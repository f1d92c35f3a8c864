/*
 * Answers the catalogue screen's questions from the store, which these functions only read; no
 * state is kept between calls. CatalogueRows, EntryInvoices and EntryMonths gather what the screen
 * displays. An edit runs through PrepareEditor, which turns a mode and a selected id into the
 * editor's contents, then ValidateEntry on the typed input, then BuildEntryXml with EntryCommand
 * for the request. ValidateEntry itself calls BuildEntryXml as a trial, so what is checked is what
 * is sent. A delete goes through CheckEntryDelete, which refuses when EntryInUse finds a line
 * naming the entry.
 */
#include "sales/catalogueRules.h"

#include <cstdio>

#include "accounts/accountRules.h"
#include "protocol/textValues.h"
#include "sales/totals.h"
#include "shell/listSort.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// The folded part of a sort key: what a search compares.
std::string Folded(std::string_view text) {
  // If the key has a NUL, only what stands before it is kept. A search that kept its NUL and tail
  // could match a field only at the end of its folded part, so typing the start of a name would
  // find nothing.
  std::string key = TextSortKey(text);
  const size_t cut = key.find('\0');
  if (cut != std::string::npos) key.resize(cut);
  return key;
}

bool Matches(const TCategories& entry, const std::string& foldedSearch) {
  for (const std::string* field : {&entry.name, &entry.comment, &entry.retailPrice})
    if (Folded(*field).find(foldedSearch) != std::string::npos) return true;
  return false;
}

CatalogueRow CategoryRow(const TCategories& c) {
  CatalogueRow row;
  row.id = c.id;
  row.name = c.name;
  row.vat = FormatAmount(2, c.vat);
  row.comment = c.comment;
  return row;
}

CatalogueRow ArticleRow(const TCategories& a) {
  CatalogueRow row;
  row.id = a.id;
  row.parentId = a.parent_id;
  row.isArticle = true;
  row.name = a.name;
  row.price = a.retailPrice;
  row.unit = std::string(UnitName(a.unittype));
  row.comment = a.comment;
  return row;
}

// dd/mm/yyyy, with hh:mm:ss after it when the moment is not midnight.
std::string DateAndTimeText(DateTime d) {
  std::string text = ToShortDate(d);
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(d, h, m, s, ms);
  if (h != 0 || m != 0 || s != 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", h, m, s);
    text += buf;
  }
  return text;
}

const TCategories* CategoryOf(const Store& store, const TCategories& entry) {
  // The entry is its own category when parent_id is 0 or less. A parent that is missing, or is
  // itself an article, gives nullptr, which callers must test.
  if (entry.parent_id <= 0) return &entry;
  const TCategories* parent = store.FindCategory(entry.parent_id);
  return parent != nullptr && parent->parent_id <= 0 ? parent : nullptr;
}

}  // namespace

std::string_view UnitName(int unittype) {
  // Unit 1 is index 0 and unit 8 is index 7; 0 or 9 leaves here with an empty text, before the
  // unchecked array access.
  if (unittype < 1 || unittype > static_cast<int>(kUnitNames.size())) return {};
  return kUnitNames[static_cast<size_t>(unittype - 1)];
}

std::vector<CatalogueRow> CatalogueRows(const Store& store, std::string_view search) {
  const std::string folded = Folded(Trim(search));
  std::vector<CatalogueRow> rows;
  for (const auto& c : store.categoryList) {
    if (c->parent_id > 0) continue;
    const bool categoryMatches = folded.empty() || Matches(*c, folded);
    // Articles are gathered before the category row is written, because a category that does not
    // match is still needed as the heading of any article that does.
    std::vector<CatalogueRow> articles;
    for (const auto& a : store.categoryList)
      if (a->parent_id == c->id && (categoryMatches || Matches(*a, folded))) articles.push_back(ArticleRow(*a));
    if (!categoryMatches && articles.empty()) continue;
    rows.push_back(CategoryRow(*c));
    rows.insert(rows.end(), articles.begin(), articles.end());
  }
  return rows;
}

// An entryId of 0 would match lines whose id1 or id2 is unset, so callers must pass a real id.
bool LineUsesEntry(const TProposalJob& line, int entryId) { return line.id1 == entryId || line.id2 == entryId; }

std::vector<EntryInvoiceRow> EntryInvoices(const Store& store, int entryId) {
  std::vector<EntryInvoiceRow> rows;
  for (const TInvoice* invoice : store.periodInvoiceList) {
    const JobList* lines = InvoiceLines(store, *invoice);
    if (lines == nullptr) continue;
    // Kept apart from the sum, since matching lines can total 0 and the invoice must still be
    // listed.
    bool used = false;
    double sum = 0.0;
    for (const auto& line : *lines) {
      if (!LineUsesEntry(*line, entryId)) continue;
      used = true;
      sum += LineTotal(*line);
    }
    if (!used) continue;
    EntryInvoiceRow row;
    row.invoiceId = invoice->id;
    // With status 0 the id stands in for the number: invoice 42 shows as A_42 when invoice_type is
    // not 0, else as P_42.
    if (invoice->status != 0)
      row.caption = invoice->number;
    else
      row.caption = (invoice->invoice_type != 0 ? "A_" : "P_") + std::to_string(invoice->id);
    row.date = DateAndTimeText(invoice->day_creation);
    row.amount = sum;
    row.amountText = FormatAmount(2, sum);
    rows.push_back(std::move(row));
  }
  return rows;
}

EntryMonthFigures EntryMonths(const Store& store, int entryId, int languageIndex) {
  EntryMonthFigures f;
  for (size_t i = 0; i < 12; ++i) {
    const int month = store.fiscalMonthOrder[i];
    // A month outside 1..12 in the store's order falls back to calendar order, so position 0 is
    // then labelled with month 1.
    f.labels[i] = std::string(ShortMonthName(month >= 1 && month <= 12 ? month : static_cast<int>(i) + 1, languageIndex));
  }
  for (const TInvoice* invoice : store.periodInvoiceList) {
    const JobList* lines = InvoiceLines(store, *invoice);
    if (lines == nullptr) continue;
    // Turns the month into a 0-based index. A result of 0 gives -1, which wraps to a huge size_t,
    // so the single test against 12 drops values on both sides of the range.
    const size_t month = static_cast<size_t>(MonthOfPeriod(store, invoice->day_creation) - 1);
    if (month >= 12) continue;
    for (const auto& line : *lines) {
      if (!LineUsesEntry(*line, entryId)) continue;
      ++f.lines[month];
      f.amounts[month] += LineTotal(*line);
    }
  }
  return f;
}

bool EntryInUse(const Store& store, int entryId) {
  auto uses = [entryId](const JobList& lines) {
    for (const auto& line : lines)
      if (LineUsesEntry(*line, entryId)) return true;
    return false;
  };
  for (const auto& invoice : store.invoiceList)
    if (uses(invoice->jobs)) return true;
  // An invoice made from a proposal uses that proposal's lines: checking
  // every proposal covers it.
  for (const auto& proposal : store.proposalList)
    if (uses(proposal->jobs)) return true;
  return false;
}

std::optional<EntryEditor> PrepareEditor(const Store& store, int mode, int selectedId) {
  EntryEditor e;
  e.mode = mode;
  const TCategories* selected = store.FindCategory(selectedId);
  switch (mode) {
    case kModeCreateCategory:
      e.title = msgCreateCategoryTitle;
      e.vatIndex = store.vatRateList.empty() ? -1 : 0;
      return e;
    case kModeCreateArticle: {
      if (selected == nullptr) return std::nullopt;
      // Under a selected article, the new one goes into that article's category.
      const TCategories* category = CategoryOf(store, *selected);
      if (category == nullptr) return std::nullopt;
      e.article = true;
      e.parentId = category->id;
      e.title = msgCreateArticleTitle;
      e.categoryName = category->name;
      // An article displays its category's rate and cannot change it; BuildEntryXml sends no vat
      // for it.
      e.vatIndex = VatRateIndex(store, category->vat);
      e.vatEnabled = false;
      return e;
    }
    case kModeModify: {
      if (selected == nullptr) return std::nullopt;
      e.entryId = selected->id;
      e.label = selected->name;
      e.comment = selected->comment;
      if (selected->parent_id <= 0) {
        e.title = msgModifyCategoryTitle;
        e.vatIndex = VatRateIndex(store, selected->vat);
        return e;
      }
      const TCategories* category = CategoryOf(store, *selected);
      e.article = true;
      e.parentId = selected->parent_id;
      e.title = msgModifyArticleTitle;
      // An article whose category cannot be found still opens, with an empty category name and no
      // rate; its parent_id is sent back unchanged.
      e.categoryName = category != nullptr ? category->name : std::string();
      e.vatIndex = category != nullptr ? VatRateIndex(store, category->vat) : -1;
      e.vatEnabled = false;
      e.price = selected->retailPrice;
      // A unittype of 3 selects index 2 and BuildEntryXml adds the 1 back; 0 gives -1, no unit,
      // which is sent as 0 again.
      e.unitIndex = selected->unittype - 1;
      return e;
    }
    default:
      return std::nullopt;
  }
}

bool IsRetailPrice(std::string_view text) {
  return Trim(text).size() <= kMaxPriceLength && IsPlainDecimal(text);
}

std::vector<EntryProblem> ValidateEntry(const Store& store, const EntryEditor& editor, const EntryInput& input) {
  std::vector<EntryProblem> problems;
  if (Trim(input.label).empty()) problems.push_back({msgLibelleIsRequired, EntryField::Label});
  // The rate is required only on creation: a category modified with no rate selected passes, and
  // BuildEntryXml then leaves vat out.
  if (editor.mode == kModeCreateCategory &&
      (input.vatIndex < 0 || static_cast<size_t>(input.vatIndex) >= store.vatRateList.size()))
    problems.push_back({msgTvaIsRequired, EntryField::Vat});
  // A price is checked whenever an article is sent, created or modified:
  // the service and the documents read it as a number.
  if (editor.article && !IsRetailPrice(input.price)) problems.push_back({msgNotValidRetailPrice, EntryField::Price});
  // The trial build runs only when the fields themselves pass, so this message never joins another
  // one.
  if (problems.empty() && !BuildEntryXml(store, editor, input).Sendable())
    problems.push_back({msgEntryUnsendable, EntryField::Label});
  return problems;
}

RequestData BuildEntryXml(const Store& store, const EntryEditor& editor, const EntryInput& input) {
  RequestData data;
  data.Text("name", Trim(input.label)).Text("comment", Trim(input.comment));
  if (editor.mode == kModeModify) data.Int("id", editor.entryId);
  if (!editor.article) {
    if (editor.mode == kModeCreateCategory) data.Int("parent_id", 0);
    if (input.vatIndex >= 0 && static_cast<size_t>(input.vatIndex) < store.vatRateList.size())
      data.Text("vat", Trim(store.vatRateList[static_cast<size_t>(input.vatIndex)]));
  } else {
    data.Text("retailprice", Trim(input.price))
        .Int("parent_id", editor.parentId)
        .Int("unittype", input.unitIndex >= 0 ? input.unitIndex + 1 : 0);
  }
  return data;
}

int EntryCommand(const EntryEditor& editor) { return editor.mode == kModeModify ? 18 : 17; }

DeleteCheck CheckEntryDelete(const Store& store, int entryId, int languageIndex) {
  DeleteCheck check;
  const TCategories* entry = store.FindCategory(entryId);
  // An unknown id leaves allowed false and the refusal empty, which the screen takes as nothing to
  // say.
  if (entry == nullptr) return check;
  if (EntryInUse(store, entryId)) {
    check.refusal = msgYouCanNotDeleteThisCategory;
    return check;
  }
  check.allowed = true;
  check.question = std::string(msgAskDeleteEntry[languageIndex]) + entry->name + " ?";
  check.data = RequestData().Int("category_id", entryId).str();
  return check;
}

}  // namespace velmora
