/*
 * Holds the envelope browser's rules without any widget: which nodes the trees have, which
 * documents an envelope keeps, what each cell, colour and button shows, and what the printed
 * listing says. The functions read the store and return plain values. A node's EnvelopeNodeData
 * ties the parts together: the tree builders set it, and DocumentChooser turns it into a test
 * applied to one document at a time. The cell texts are used again beyond display, as
 * EnvelopeRowOrder sorts on texts handed to it and the search reads the same DocDisplayInfoOf as
 * the cells.
 */
#include "documents/envelopUtils.h"

#include <array>
#include <cstdio>

#include "protocol/requestData.h"
#include "shell/langDesc.h"
#include "shell/listSort.h"
#include "shell/utils.h"

namespace velmora {

namespace {

constexpr MessagePair kWhyClosed{"The fiscal period is closed", "L'exercice fiscal est clôturé"};
constexpr MessagePair kWhyNoDocument{"Choose a document first", "Choisissez d'abord un document"};
constexpr MessagePair kWhyNoPeriod{"Choose a fiscal period in the tree first", "Choisissez d'abord un exercice dans l'arbre"};
constexpr MessagePair kWhyDeleted{"The document is deleted", "Le document est supprimé"};
constexpr MessagePair kWhyMatched{"Un document pointé ne peut pas être supprimé",
                                  "Un document pointé ne peut pas être supprimé"};
constexpr MessagePair kWhyProcessed{"A processed document is changed by the accountant",
                                    "Un document traité se modifie par le gestionnaire"};
// The three engage texts are used by DocStatusText for accounting type 7 only.
constexpr MessagePair kEngageEntered{"Saisie", "Saisie"};
constexpr MessagePair kEngagePartlyLettered{"P. lettrée", "P. lettrée"};
constexpr MessagePair kEngageLettered{"Lettrée", "Lettrée"};

// The byte length of the first `chars` characters of a UTF-8 text (all of
// it when shorter), and how many characters it holds.
size_t Utf8Prefix(std::string_view text, size_t chars, size_t& counted) {
  counted = 0;
  size_t i = 0;
  while (i < text.size() && counted < chars) {
    // Steps over a lead byte, then over its continuation bytes (10xxxxxx), so the cut never falls
    // inside a character. For "été" and two characters the result is 3 bytes: two for "é" and one
    // for "t".
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++counted;
  }
  return i;
}

// Case and accents folded, as the list's text order reads them.
std::string Folded(std::string_view text) {
  // The sort key is kept only up to its first NUL, since anything behind it would get in the way
  // of the substring search in DocMatchesSearch.
  std::string key = TextSortKey(text);
  const size_t end = key.find('\0');
  if (end != std::string::npos) key.resize(end);
  return key;
}

// The period stays owned by the store; nullptr when no period has that id.
const TFiscalPeriod* FindPeriod(const Store& store, int id) {
  for (const auto& p : store.fiscalPeriodList)
    if (p->id == id) return p.get();
  return nullptr;
}

EnvelopeTreeNode TypeNode(int periodId, int typeId, std::string caption) {
  EnvelopeTreeNode node;
  node.data = {EnvelopeNodeKind::Type, periodId, typeId};
  node.caption = std::move(caption);
  node.image = 0;
  node.selectedImage = 13;
  return node;
}

// The root and one node per period; `fill` adds each period's children.
template <class Fill>
EnvelopeTreeNode EnvelopeRoot(const Store& store, int languageIndex, Fill fill) {
  EnvelopeTreeNode root;
  root.data.kind = EnvelopeNodeKind::Root;
  root.caption = "Enveloppes";
  root.image = root.selectedImage = 10;
  root.expanded = true;
  for (const auto& p : store.fiscalPeriodList) {
    EnvelopeTreeNode period;
    period.data = {EnvelopeNodeKind::Period, p->id, 0};
    period.caption = PeriodCaption(*p, languageIndex);
    period.image = period.selectedImage = 1;
    // Only the current period is opened, compared by id; without a current period they all start
    // closed.
    period.expanded = store.currentFiscalPeriod != nullptr && store.currentFiscalPeriod->id == p->id;
    fill(*p, period.children);
    root.children.push_back(std::move(period));
  }
  return root;
}

}  // namespace

// --- trees ---

std::string PeriodCaption(const TFiscalPeriod& period, int languageIndex) {
  return std::string(msgFiscalPeriod[languageIndex]) + ": [ " + ToShortDate(period.date_start) + "  ..   " +
         ToShortDate(period.date_end) + " ]";
}

EnvelopeTreeNode EnvelopesByType(const Store& store, int languageIndex) {
  return EnvelopeRoot(store, languageIndex, [&store](const TFiscalPeriod& p, std::vector<EnvelopeTreeNode>& out) {
    // The unclassified envelope comes first in each period. It stands for no folder of the store,
    // so it is added by hand.
    out.push_back(TypeNode(p.id, UnclassifiedTypeId, "Non classés"));
    for (const auto& folder : store.folderList) out.push_back(TypeNode(p.id, folder->id, folder->desc));
  });
}

EnvelopeTreeNode EnvelopesByMonth(const Store& store, int languageIndex) {
  return EnvelopeRoot(store, languageIndex,
                      [&store, languageIndex](const TFiscalPeriod& p, std::vector<EnvelopeTreeNode>& out) {
                        // The node's value is the month's place in the period, not the calendar
                        // month. Only the caption goes through fiscalMonthOrder: place 3 is named
                        // after fiscalMonthOrder[2]. DocumentChooser counts from the period's
                        // start in the same way.
                        for (int month = 1; month <= 12; ++month) {
                          EnvelopeTreeNode node;
                          node.data = {EnvelopeNodeKind::Month, p.id, month};
                          node.caption = std::string(ShortMonthName(
                              store.fiscalMonthOrder[static_cast<size_t>(month - 1)], languageIndex));
                          node.image = 0;
                          node.selectedImage = 13;
                          out.push_back(std::move(node));
                        }
                      });
}

EnvelopeTreeNode PermanentTree(const Store& store) {
  EnvelopeTreeNode root;
  root.data.kind = EnvelopeNodeKind::Root;
  root.caption = "Dossier permanent";
  root.image = root.selectedImage = 10;
  root.expanded = true;
  for (const auto& folder : store.folderList) {
    // Period 0 marks a node outside any period, and UploadFolderId relies on it to offer no type
    // for these nodes.
    EnvelopeTreeNode node = TypeNode(0, folder->id, folder->desc);
    node.expanded = true;
    root.children.push_back(std::move(node));
  }
  return root;
}

// --- choosing ---

MatchFolderIndex::MatchFolderIndex(const Store& store) {
  // One pass over the match lines spares DocInType a scan of the whole list for each document. A
  // document with several lines gets several folders, repeats included.
  for (const auto& line : store.matchLineList) folders_[line->scandoc_id].push_back(line->folder_id);
}

const std::vector<int>& MatchFolderIndex::FoldersOf(int scandocId) const {
  // A shared empty vector lets the method return a reference even when the document has no match
  // line.
  static const std::vector<int> none;
  const auto it = folders_.find(scandocId);
  return it == folders_.end() ? none : it->second;
}

// Both end dates belong to the period.
bool InPeriod(const TFiscalPeriod& period, const TScandoc& doc) {
  return doc.date_creation >= period.date_start && doc.date_creation <= period.date_end;
}

// The type of a document still in the basket. A linked invoice decides first, whatever the extra
// information says; a missing record or a doc_type of 0 both mean unclassified.
int BasketTypeOf(const Store& store, const TScandoc& doc) {
  if (doc.invoice_id > 0) return kInvoiceTypeId;
  const TDocExtraInfo* info = store.FindDocExtraInfo(doc.id);
  if (info == nullptr || info->doc_type == 0) return UnclassifiedTypeId;
  return info->doc_type;
}

bool DocInType(int type, const TScandoc& doc, const MatchFolderIndex& matches) {
  // A type is matched either exactly or through its tens, so a parent type also gathers its
  // subtypes. A split document has no single type and is judged by the folders of its match lines:
  // a line in folder 42 puts it under type 42 and under type 4, and one fitting line is enough.
  if (doc.subtype_id != kSplitSubtypeId) return type == doc.subtype_id || type == doc.subtype_id / 10;
  for (int folder : matches.FoldersOf(doc.id))
    if (folder == type || folder / 10 == type) return true;
  return false;
}

DocumentChooser::DocumentChooser(const Store& store, const EnvelopeNodeData& node) {
  // When the node's id names no period, the chooser stays as default-constructed.
  if (const TFiscalPeriod* period = FindPeriod(store, node.periodId)) *this = DocumentChooser(store, *period, node);
}

// The period and the node are copied, but the store is kept as a pointer and has to outlive the
// chooser.
DocumentChooser::DocumentChooser(const Store& store, const TFiscalPeriod& period, const EnvelopeNodeData& node)
    : store_(&store), node_(node), period_(period) {
  hasPeriod_ = node.kind == EnvelopeNodeKind::Period || node.kind == EnvelopeNodeKind::Month ||
               node.kind == EnvelopeNodeKind::Type;
  // Only the Type case of Keeps reads the match index, so the other kinds do not pay for building
  // it.
  if (node.kind == EnvelopeNodeKind::Type) matches_ = MatchFolderIndex(store);
  if (node.kind == EnvelopeNodeKind::Month) {
    // The month's bounds, once: a date past the twelfth month counts as the
    // first, as MonthOfPeriod has it.
    int y = 0, m = 0, d = 0;
    // If the start date cannot be decoded, the bounds stay unknown and Keeps asks MonthOfPeriod
    // for each document instead.
    if (DecodeDate(period.date_start, y, m, d)) {
      // Gives the first day of the month `step` months after the period's starting month, carrying
      // into the next year. For a period starting in April 2023, step 9 gives index 3 + 9 = 12,
      // which is 1 January 2024.
      auto first = [y, m](int step) {
        const int index = m - 1 + step;
        return EncodeDate(y + index / 12, index % 12 + 1, 1);
      };
      monthFrom_ = first(node.value - 1);
      monthTo_ = first(node.value);
      // With the same April 2023 start this is 1 April 2024, the first day past the twelve months.
      afterTwelve_ = first(12);
      // Bounds worked out from a month outside 1 to 12 mean nothing, so they are left unused.
      boundsKnown_ = node.value >= 1 && node.value <= 12;
    }
  }
}

bool DocumentChooser::Keeps(const TScandoc& doc) const {
  // Being in the period comes first for every kind of node; the cases below only narrow it
  // further.
  if (!hasPeriod_ || !InPeriod(period_, doc)) return false;
  switch (node_.kind) {
    case EnvelopeNodeKind::Period:
      return true;
    case EnvelopeNodeKind::Month:
      if (!boundsKnown_) return MonthOfPeriod(period_, doc.date_creation) == node_.value;
      // The upper bound is excluded: the first day of the next month belongs to the next node,
      // while any time of day on the last day still counts here.
      if (doc.date_creation >= monthFrom_ && doc.date_creation < monthTo_) return true;
      // A period longer than twelve months has no thirteenth node, so its later dates fall under
      // the first month. With a start in April 2023, a document of 10 April 2024 is listed under
      // month 1.
      return node_.value == 1 && doc.date_creation >= afterTwelve_;
    case EnvelopeNodeKind::Type:
      // A document with status 0 is sorted by its invoice link or extra information, any other by
      // its subtype or match lines. A change of status can therefore move it to another envelope.
      if (doc.status == 0) return BasketTypeOf(*store_, doc) == node_.value;
      return DocInType(node_.value, doc, matches_);
    default:
      return false;
  }
}

namespace {

// Shared by the three List functions: one chooser is built, then every document goes through it,
// and the ids come out in the store's order. Deleted documents are not left out; EnvelopeCellText
// marks them instead.
std::vector<int> Chosen(const Store& store, const TFiscalPeriod& period, EnvelopeNodeKind kind, int value) {
  const DocumentChooser chooser(store, period, {kind, period.id, value});
  std::vector<int> ids;
  for (const auto& doc : store.scandocList)
    if (chooser.Keeps(*doc)) ids.push_back(doc->id);
  return ids;
}

}  // namespace

std::vector<int> ListPeriodDocuments(const Store& store, const TFiscalPeriod& period) {
  return Chosen(store, period, EnvelopeNodeKind::Period, 0);
}
std::vector<int> ListMonthDocuments(const Store& store, const TFiscalPeriod& period, int month) {
  return Chosen(store, period, EnvelopeNodeKind::Month, month);
}
std::vector<int> ListTypeDocuments(const Store& store, const TFiscalPeriod& period, int type) {
  return Chosen(store, period, EnvelopeNodeKind::Type, type);
}

// --- rows ---

TDocDisplayInfo DocDisplayInfoOf(const Store& store, const TScandoc& doc) {
  // Two sources are merged. For a document linked to an invoice, the number, amount and contact
  // come from the invoice, and stay empty if the store does not find it. The name and comment come
  // from the extra information when there is some, otherwise from the document itself.
  TDocDisplayInfo out;
  const bool invoice = doc.invoice_id > 0;
  if (invoice) {
    if (const TInvoice* inv = store.FindInvoice(doc.invoice_id)) {
      out.invoiceNumber = inv->number;
      out.amount = FormatAmount(2, inv->totalTTC);
      if (const TClient* client = store.FindClient(inv->client_id)) out.contact = client->legalName;
    }
  }
  const TDocExtraInfo* info = store.FindDocExtraInfo(doc.id);
  if (info == nullptr) {
    out.name = doc.name;
    out.comment = doc.comment;
    return out;
  }
  out.name = info->name;
  out.comment = info->comment;
  if (!invoice) {
    out.invoiceNumber = info->number;
    // The stored amount is shown with a minus sign for transtype 1: 120 is formatted as -120. An
    // amount of zero or less gives an empty cell.
    out.amount = info->amount > 0 ? FormatAmount(2, info->transtype == 1 ? -info->amount : info->amount) : "";
    out.contact.clear();
    if (info->client_id > 0)
      if (const TClient* client = store.FindClient(info->client_id)) out.contact = client->legalName;
  }
  return out;
}

std::string DocStatusText(const TScandoc& doc, int accountingType, int languageIndex) {
  // Accounting type 7 reads its state from engage and ignores status here; the others do the
  // opposite. An unknown engage value counts as archived, whereas an unknown status is shown as
  // "undefined".
  if (accountingType == 7) {
    switch (doc.engage) {
      case 0: return std::string(msgBasket[languageIndex]);
      case 1: return std::string(kEngageEntered[languageIndex]);
      case 2: return std::string(kEngagePartlyLettered[languageIndex]);
      case 3: return std::string(kEngageLettered[languageIndex]);
      default: return std::string(msgArchive[languageIndex]);
    }
  }
  switch (doc.status) {
    case 0: return std::string(msgBasket[languageIndex]);
    case 1: return std::string(msgPartial[languageIndex]);
    case 2: return std::string(msgMatched[languageIndex]);
    case 3: return std::string(msgArchive[languageIndex]);
    default: return "undefined";
  }
}

std::string EnvelopeCellText(const Store& store, const TScandoc& doc, int column, int languageIndex) {
  // The number and the creation date are answered before the deleted test, so a deleted row still
  // shows them.
  switch (column) {
    case kColNumber: return std::to_string(doc.number);
    case kColCreated: return doc.date_creation.IsZero() ? std::string() : ToShortDate(doc.date_creation);
    default: break;
  }
  // A deleted document keeps its name and comment, and its status cell says so. The other columns
  // are left empty.
  if (doc.deleted) {
    switch (column) {
      case kColStatus: return "Supprimé";
      case kColName: return DocName(store, doc);
      case kColComment: return DocComment(store, doc);
      default: return {};
    }
  }
  if (column == kColStatus) return DocStatusText(doc, store.currentSubscriber.accounting_type, languageIndex);
  if (column == kColSource) return doc.invoice_id > 0 ? "Interne" : "";
  // Left until here because it makes several lookups in the store, which the columns above do not
  // need.
  TDocDisplayInfo info = DocDisplayInfoOf(store, doc);
  switch (column) {
    case kColContact: return std::move(info.contact);
    case kColName: return std::move(info.name);
    case kColComment: return std::move(info.comment);
    case kColInvoiceNumber: return std::move(info.invoiceNumber);
    case kColAmount: return std::move(info.amount);
    default: return {};
  }
}

// The deleted image wins over the validated one; -1 stands for neither.
int EnvelopeRowImage(const TScandoc& doc) {
  if (doc.deleted) return 4;
  return doc.validated ? 9 : -1;
}

RowColour EnvelopeRowColour(const TScandoc& doc, int accountingType) {
  // The values are written blue, green, red: 0x52ACDC is blue 0x52, green 0xAC, red 0xDC.
  auto rgb = [](std::uint32_t bgr) { return RowColour{RowColour::Rgb, bgr}; };
  const RowColour face{RowColour::ButtonFace, 0};
  if (accountingType == 7) {
    // For accounting type 7 the archived status comes before engage, so an archived row has the
    // button face colour whatever its engage value.
    if (doc.status == 3) return face;
    switch (doc.engage) {
      case 0: return rgb(0xFFFFFF);
      case 1: return rgb(0xB3FFB3);
      case 2: return rgb(0x75E0FB);
      case 3: return rgb(0x9DFFFF);
      default: return face;
    }
  }
  switch (doc.status) {
    case 0: return rgb(0xFFFFFF);
    case 1: return rgb(0x52ACDC);
    case 2: return rgb(0xB3FFB3);
    case 3: return face;
    default: return {};
  }
}

// Position i of `docs` and of `texts` must describe the same row. `texts` may be shorter, its
// missing cells sorting as 0 or as empty text, and a null document gets the id -1 and a key of 0.
std::vector<int> EnvelopeRowOrder(const std::vector<const TScandoc*>& docs, const std::vector<std::string>& texts,
                                  int column, bool reversed) {
  const size_t n = docs.size();
  std::vector<std::int64_t> ids(n, -1);
  for (size_t i = 0; i < n; ++i)
    if (docs[i] != nullptr) ids[i] = docs[i]->id;
  // These columns sort as numbers, since as text "10" would come before "9". The amount is read
  // back from its displayed text, so an empty cell takes part too, while number and date come from
  // the document.
  if (column == kColNumber || column == kColCreated || column == kColAmount) {
    std::vector<double> keys(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
      if (column == kColAmount) {
        keys[i] = i < texts.size() ? ParseAmount(texts[i]) : 0.0;
      } else if (docs[i] != nullptr) {
        keys[i] = column == kColNumber ? static_cast<double>(docs[i]->number) : docs[i]->date_creation.value;
      }
    }
    // The amount's natural order puts the larger first.
    const bool natural = column != kColAmount;
    // For the number and date `natural` is true, so the flag passed is true unless reversed; for
    // the amount it is false, so the flag becomes true only when reversed.
    return SortedRowOrder(keys, ids, natural != reversed);
  }
  std::vector<std::string> keys(n);
  for (size_t i = 0; i < n && i < texts.size(); ++i) keys[i] = TextSortKey(texts[i]);
  return SortedRowOrder(keys, ids, !reversed);
}

// Every word of the search has to occur somewhere in the row, in any order and in any field, as a
// part of a word too. Both sides are folded alike, so case and accents do not matter.
bool DocMatchesSearch(const Store& store, const TScandoc& doc, std::string_view search) {
  std::string needle = Folded(search);
  // A search that is empty or only spaces keeps every document.
  if (needle.find_first_not_of(' ') == std::string::npos) return true;
  const TDocDisplayInfo info = DocDisplayInfoOf(store, doc);
  std::string amount = info.amount;
  // The amount is searched both as displayed and without spaces. The search text is split at its
  // spaces, so a figure typed in one piece, such as 1250, would miss an amount written 1 250
  // without this second form.
  std::erase(amount, ' ');
  // The line breaks keep the fields apart, so that a word cannot match the end of one field joined
  // to the start of the next.
  const std::string hay = Folded(std::to_string(doc.number) + "\n" + info.name + "\n" + info.contact + "\n" +
                                 info.comment + "\n" + info.invoiceNumber + "\n" + info.amount + "\n" + amount);
  size_t pos = 0;
  while (pos < needle.size()) {
    // Takes the words one by one. For "ab  cd" the first word runs from 0 to 2, then the search
    // for a non-space from 2 finds 4, and the second word ends with the text. Trailing spaces find
    // no start and end the loop.
    const size_t start = needle.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    size_t end = needle.find(' ', start);
    if (end == std::string::npos) end = needle.size();
    if (hay.find(std::string_view(needle).substr(start, end - start)) == std::string::npos) return false;
    pos = end;
  }
  return true;
}

// --- buttons and actions ---

bool CurrentPeriodClosed(const Store& store) {
  // This looks at the store's current period, not at the one chosen in the tree; without a current
  // period nothing counts as closed.
  return store.currentFiscalPeriod != nullptr && store.currentFiscalPeriod->status == 1;
}

// Works out which buttons are enabled and, for a disabled one, the reason to show. Without a
// document the flags for a single document keep their default values and only their reasons are
// filled in.
EnvelopeButtonStates EnvelopeButtons(const Store& store, bool periodNodeSelected, const TScandoc* doc,
                                     int languageIndex) {
  EnvelopeButtonStates s;
  const bool closed = CurrentPeriodClosed(store);
  const std::string closedWhy(kWhyClosed[languageIndex]);
  s.add = !closed;
  s.print = periodNodeSelected;
  s.validateVisible = store.signedInGroupId >= 0;
  if (doc != nullptr) {
    // A negative group id is a subscriber, who may change the status only while the document has
    // status 0. Other groups are not held by this rule.
    const bool subscriberLocked = store.signedInGroupId < 0 && doc->status != 0;
    s.editStatus = !doc->deleted && !subscriberLocked && !closed;
    s.deleteDoc = !doc->deleted && doc->status == 0 && !closed;
    s.validate = !doc->deleted;
    const std::string deleted(kWhyDeleted[languageIndex]);
    // The reasons are tried in a fixed order and the first that applies is shown: a deleted
    // document in a closed period is reported as deleted. Each condition in a flag above needs its
    // branch here, or the button would be disabled with no reason given.
    s.editStatusWhy = doc->deleted ? deleted : subscriberLocked ? std::string(kWhyProcessed[languageIndex])
                                                                 : closed ? closedWhy : "";
    s.deleteDocWhy = doc->deleted        ? deleted
                     : doc->status != 0  ? std::string(kWhyMatched[languageIndex])
                     : closed            ? closedWhy
                                         : "";
    s.validateWhy = doc->deleted ? deleted : "";
  } else {
    const std::string none(kWhyNoDocument[languageIndex]);
    s.editStatusWhy = s.deleteDocWhy = s.validateWhy = none;
  }
  if (!s.add) s.addWhy = closedWhy;
  if (!s.print) s.printWhy = std::string(kWhyNoPeriod[languageIndex]);
  return s;
}

// The checks run from the most general to the most particular and the first refusal wins. The
// status rule holds for everyone, the invoice rule for all groups but 0, and the validated rule
// for group -1 alone. Confirm is not a refusal: its text is the question to ask before deleting.
// The deleted mark and the closed period are tested in EnvelopeButtons, not here.
DeleteVerdict CheckDocumentDelete(const TScandoc& doc, int signedInGroupId) {
  if (doc.status > 0) return {DeleteStep::Matched, "Un document pointé ne peut pas être supprimé"};
  if (signedInGroupId != 0 && doc.invoice_id > 0)
    return {DeleteStep::Invoice, "La facture ne peut pas être supprimée"};
  if (signedInGroupId == -1 && doc.validated)
    return {DeleteStep::Validated, "Un document saisie comptable ne peut pas être supprimé"};
  return {DeleteStep::Confirm, "Voulez-vous supprimer le document " + std::to_string(doc.number) + " ?"};
}

std::string ScandocIdData(int scandocId) { return RequestData().Int("scandoc_id", scandocId).str(); }

// Sends the opposite of the present mark, so the document must still hold its old value when this
// is called: a validated one gives 0.
std::string ValidatedMarkData(const TScandoc& doc) {
  return RequestData().Int("validated", doc.validated ? 0 : 1).Int("scandoc_id", doc.id).str();
}

// Returns 0 when the node offers no type: no node at all, a node that is not a type, one of the
// permanent tree (period 0), or the unclassified envelope.
int UploadFolderId(const EnvelopeNodeData* node) {
  if (node == nullptr || node->kind != EnvelopeNodeKind::Type || node->periodId == 0) return 0;
  return node->value == UnclassifiedTypeId ? 0 : node->value;
}

// --- listing ---

std::string PadField(std::string_view text, int width, bool rightAlign) {
  // The width counts characters, not bytes, so accented text takes the same room as plain text.
  // Longer text loses its end whichever way it is aligned, and a width of zero or less gives an
  // empty text. "42" in width 5, aligned right, becomes three spaces and "42".
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  size_t chars = 0;
  const size_t bytes = Utf8Prefix(text, w, chars);
  std::string out(text.substr(0, bytes));
  if (chars < w) {
    const std::string fill(w - chars, ' ');
    out = rightAlign ? fill + out : out + fill;
  }
  return out;
}

std::vector<std::string> EnvelopeListingLines(const Store& store, const TFiscalPeriod& period, int languageIndex) {
  std::vector<std::string> lines;
  lines.push_back(PeriodCaption(period, languageIndex));
  lines.emplace_back();
  lines.emplace_back("Number   Name           Doc.Date  CreationDate  Type                Comment");
  lines.emplace_back(84, '-');
  for (const auto& doc : store.scandocList) {
    // The period is the only test, so deleted documents are listed as well, in the store's order.
    if (!InPeriod(period, *doc)) continue;
    int y = 0, m = 0, d = 0;
    std::string created;
    if (DecodeDate(doc->date_creation, y, m, d)) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%d-%02d-%02d", y, m, d);
      created = buf;
    }
    // The column widths are fixed here and the heading above is a literal text, so a change to one
    // has to be carried over to the other by hand.
    lines.push_back(PadField(std::to_string(doc->number), 5, true) + "   " + PadField(DocName(store, *doc), 14, false) +
                    "  " + PadField(doc->dateText, 10, false) + "  " + created + "  " +
                    PadField(DocTypeName(store, doc->subtype_id), 16, false) + "    " +
                    PadField(DocComment(store, *doc), 20, false));
  }
  return lines;
}

}  // namespace velmora
