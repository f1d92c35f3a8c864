#pragma once
// GUI-free rules of the envelope browser: which documents an envelope node
// lists, the trees of envelopes (periods, months, types) as plain data, the
// texts, colours and order of the document rows, the button and delete
// rules, the requests the screen sends, and the fixed-width listing.
//
// Every chooser reads the store once per call: a document's classification
// is found through the store's index, the match lines of split documents
// through an index built once per chooser, never by scanning a list per row.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "protocol/store.h"
#include "protocol/vdate.h"
#include "protocol/vesk_types.h"

namespace velmora {

// The "Non classés" node of a period; uploads into it go out as folder 0.
inline constexpr int UnclassifiedTypeId = 100;
// A document split over several types: its types are its match lines'.
inline constexpr int kSplitSubtypeId = 5555;
// The type of a basket document produced by the internal invoicing.
inline constexpr int kInvoiceTypeId = 4;

// --- envelope nodes ---

enum class EnvelopeNodeKind { None, Root, Period, Month, Type };

// What a tree node stands for: a period by its id, a fiscal month 1..12 or a
// type id inside the period `periodId`.
struct EnvelopeNodeData {
  EnvelopeNodeKind kind = EnvelopeNodeKind::None;
  int periodId = 0;
  int value = 0;
};

struct EnvelopeTreeNode {
  EnvelopeNodeData data;
  std::string caption;
  int image = -1;
  int selectedImage = -1;
  bool expanded = false;
  std::vector<EnvelopeTreeNode> children;
};

// The period's caption: label + ": [ " + start + "  ..   " + end + " ]".
std::string PeriodCaption(const TFiscalPeriod& period, int languageIndex);

// "Enveloppes", the periods in list order, under each "Non classés" then
// the types of folderList. The current period is expanded, the root too.
EnvelopeTreeNode EnvelopesByType(const Store& store, int languageIndex);
// The same root and periods, under each the twelve fiscal months.
EnvelopeTreeNode EnvelopesByMonth(const Store& store, int languageIndex);
// "Dossier permanent" with one node per type, all expanded.
EnvelopeTreeNode PermanentTree(const Store& store);

// --- choosing documents ---

// Scandoc id -> the folder ids of its match lines, built in one pass.
class MatchFolderIndex {
 public:
  MatchFolderIndex() = default;
  explicit MatchFolderIndex(const Store& store);
  // Folder ids of that document's match lines (empty for none).
  const std::vector<int>& FoldersOf(int scandocId) const;

 private:
  std::unordered_map<int, std::vector<int>> folders_;
};

// True when the document's date_creation lies within the period, both ends
// included, compared as date-time values.
bool InPeriod(const TFiscalPeriod& period, const TScandoc& doc);
// The type a basket document (status 0) is filed under: 4 for an internal
// invoice, else its classification's doc_type, 100 without one or for 0.
int BasketTypeOf(const Store& store, const TScandoc& doc);
// A processed document (status above 0) in that type: its subtype or its
// subtype's parent; a split document (5555) through its match lines.
bool DocInType(int type, const TScandoc& doc, const MatchFolderIndex& matches);

// Which documents a node lists. Built once per fill; Keeps is then a
// constant-time test per document. A node without a period keeps nothing.
class DocumentChooser {
 public:
  DocumentChooser() = default;
  // The node's period found in the store by id (none: keeps nothing).
  DocumentChooser(const Store& store, const EnvelopeNodeData& node);
  // That period, whether or not the store lists it.
  DocumentChooser(const Store& store, const TFiscalPeriod& period, const EnvelopeNodeData& node);
  bool Keeps(const TScandoc& doc) const;
  bool empty() const { return !hasPeriod_; }

 private:
  const Store* store_ = nullptr;
  EnvelopeNodeData node_;
  TFiscalPeriod period_;
  bool hasPeriod_ = false;
  MatchFolderIndex matches_;
  bool boundsKnown_ = false;
  DateTime monthFrom_, monthTo_, afterTwelve_;
};

// The ids of the documents, in scandocList order.
std::vector<int> ListPeriodDocuments(const Store& store, const TFiscalPeriod& period);
std::vector<int> ListMonthDocuments(const Store& store, const TFiscalPeriod& period, int month);
std::vector<int> ListTypeDocuments(const Store& store, const TFiscalPeriod& period, int type);

// --- rows ---

struct TDocDisplayInfo {
  std::string name;
  std::string comment;
  std::string contact;
  std::string amount;
  std::string invoiceNumber;
};

// The five texts shown for a document: an internal invoice's own number,
// total and client; else its classification's, else its own name and
// comment.
TDocDisplayInfo DocDisplayInfoOf(const Store& store, const TScandoc& doc);
// The status column: engage for accounting type 7, else status.
std::string DocStatusText(const TScandoc& doc, int accountingType, int languageIndex);

// The list's columns, in order.
enum EnvelopeColumn {
  kColNumber = 0,
  kColCreated,
  kColStatus,
  kColContact,
  kColName,
  kColComment,
  kColInvoiceNumber,
  kColAmount,
  kColSource,
  kEnvelopeColumnCount
};
// The text of one cell of a document's row.
std::string EnvelopeCellText(const Store& store, const TScandoc& doc, int column, int languageIndex);
// 4 for a deleted document, 9 for a validated one, -1 for none.
int EnvelopeRowImage(const TScandoc& doc);

struct RowColour {
  enum Kind { Unchanged, ButtonFace, Rgb } kind = Unchanged;
  std::uint32_t bgr = 0;  // 0x00BBGGRR when kind is Rgb
};
RowColour EnvelopeRowColour(const TScandoc& doc, int accountingType);

// The rows' order after a click on `column`: number and creation date
// ascending, the amount (read with ParseAmount) larger first, the other
// columns by text without case; `reversed` turns it round, and the first
// click sets it. Equal keys go by id, so the order is total.
// One entry per row: the document (nullptr for a row whose record is gone,
// sorted first as empty) and the cell text of that column.
std::vector<int> EnvelopeRowOrder(const std::vector<const TScandoc*>& docs, const std::vector<std::string>& texts,
                                  int column, bool reversed);

// The words of the search box found in the row's number, name, contact,
// comment or amount, case and accents ignored; an empty search keeps all.
bool DocMatchesSearch(const Store& store, const TScandoc& doc, std::string_view search);

// --- buttons and actions ---

// Each button's state, and for a greyed one why, in the run's language.
struct EnvelopeButtonStates {
  bool add = false;
  bool print = false;
  bool editStatus = false;
  bool deleteDoc = false;
  bool validate = false;
  bool validateVisible = false;
  std::string addWhy, printWhy, editStatusWhy, deleteDocWhy, validateWhy;
};
// doc: the selected document, nullptr for none.
EnvelopeButtonStates EnvelopeButtons(const Store& store, bool periodNodeSelected, const TScandoc* doc,
                                     int languageIndex = 1);
bool CurrentPeriodClosed(const Store& store);

enum class DeleteStep { Matched, Invoice, Validated, Confirm };
struct DeleteVerdict {
  DeleteStep step = DeleteStep::Confirm;
  std::string message;  // the refusal, or the question when step is Confirm
};
// The checks of a delete, in their order.
DeleteVerdict CheckDocumentDelete(const TScandoc& doc, int signedInGroupId);

// "<scandoc_id>id</scandoc_id>": commands 42 and 46.
std::string ScandocIdData(int scandocId);
// Command 402: the mark turned round, then the document.
std::string ValidatedMarkData(const TScandoc& doc);
// The folder an upload goes to from the chosen node: a type node's id,
// 0 for "Non classés", for a period, the root or nothing.
int UploadFolderId(const EnvelopeNodeData* node);

// --- listing ---

// Cut to `width` characters, or filled with blanks before (right) or after.
std::string PadField(std::string_view text, int width, bool rightAlign);
// The whole listing of the period, one entry a line.
std::vector<std::string> EnvelopeListingLines(const Store& store, const TFiscalPeriod& period, int languageIndex);

}  // namespace velmora
