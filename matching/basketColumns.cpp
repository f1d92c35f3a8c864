// The basket's columns read the envelope screen's row texts; they live apart
// from the bank-side rules, whose column names would clash with them.
#include "documents/envelopUtils.h"
#include "matching/workspaceRules.h"
#include "shell/utils.h"

namespace velmora {

namespace {

constexpr MessagePair kTypeCaption{"Type de document", "Type de document"};
constexpr MessagePair kAmountCaption{"Montant TTC", "Montant TTC"};
constexpr MessagePair kCommentCaption{"Commentaire", "Commentaire"};
constexpr MessagePair kInvoiceNumberCaption{"Numéro de facture", "Numéro de facture"};

// Builds a text column over one member of the display info, chosen by field. The info is worked
// out again each time a cell is read. The lambda holds the store by reference, so the store must
// outlive the columns.
RecordColumn<TScandoc> DocumentText(int id, const char* key, MessagePair caption, int width,
                                    std::string TDocDisplayInfo::*field, const Store& store) {
  return TextColumn<TScandoc>(
      id, key, caption, [&store, field](const TScandoc& d) { return DocDisplayInfoOf(store, d).*field; }, width);
}

}  // namespace

std::vector<RecordColumn<TScandoc>> BasketColumns(const Store& store) {
  // Built ahead of the list because it needs more than DocumentText sets; it still takes fifth
  // place below, in line with its id.
  RecordColumn<TScandoc> amount = DocumentText(5, "amount", kAmountCaption, 95, &TDocDisplayInfo::amount, store);
  amount.align = ColumnAlign::Right;
  amount.sortAs = SortAs::Number;
  // The amount is display text, and compared as text "100" would come before "95". Parsing the
  // same text back gives a number that agrees with what the cell shows.
  amount.number = [&store](const TScandoc& d) { return ParseAmount(DocDisplayInfoOf(store, d).amount); };
  return {IntegerColumn<TScandoc>(1, "number", msgNumber, [](const TScandoc& d) { return d.number; }, 72),
          DateColumn<TScandoc>(2, "created", msgCreationDate, [](const TScandoc& d) { return d.date_creation; }, 105),
          TextColumn<TScandoc>(3, "type", kTypeCaption, [&store](const TScandoc& d) { return DocTypeText(store, d); }, 116),
          DocumentText(4, "name", msgName, 100, &TDocDisplayInfo::name, store),
          std::move(amount),
          DocumentText(6, "comment", kCommentCaption, 150, &TDocDisplayInfo::comment, store),
          DocumentText(7, "invoice", kInvoiceNumberCaption, 125, &TDocDisplayInfo::invoiceNumber, store)};
}

}  // namespace velmora
