#pragma once
// What the lettering screen decides without its widgets: the summaries of
// the two selections with the buttons they enable, and the lettering request
// (command 71) for one document with one bank line, one document with
// several bank lines, or several documents with one bank line. Amounts are
// taken and compared in cents (matching/lettering.h).
#include <string>
#include <vector>

#include "protocol/store.h"
#include "shell/langDesc.h"

namespace velmora {

inline constexpr MessagePair msgWrongDocumentSequence{"Wrong Document sequense", "Wrong Document sequense"};
inline constexpr MessagePair msgWrongBankSequence{"Wrong Bankflow sequense", "Wrong Bankflow sequense"};
inline constexpr MessagePair msgDocumentPartlyLettered{"Document partialy matched", "Document partialy matched"};
inline constexpr MessagePair msgBankLinePartlyLettered{"Bankflow partialy matched", "Bankflow partialy matched"};
inline constexpr MessagePair msgBookingMissing{"Sasie inforamtion is missed in journal ",
                                               "Sasie inforamtion is missed in journal "};
inline constexpr MessagePair msgSeveralWithSeveral{
    "Several documents cannot be lettered with several bank lines at once",
    "Plusieurs documents ne peuvent pas être lettrés avec plusieurs lignes bancaires à la fois"};
inline constexpr MessagePair msgNothingToLetter{"Select a document and a bank line",
                                                "Sélectionnez un document et une ligne bancaire"};
inline constexpr MessagePair msgLettrageUnsendable{"The lettering cannot be sent: ",
                                                   "Le lettrage ne peut pas être envoyé : "};

// The two selections, in the order the user made them.
struct LettrageSelection {
  std::vector<const TScandoc*> documents;
  std::vector<const TBankflow*> bankLines;
};

// What the screen shows and enables for a selection.
struct LettrageSelectionState {
  std::string documentInfo;  // lblDocInfo
  std::string bankInfo;      // lblBankInfo
  bool runEnabled = false;
  bool addDocumentEnabled = true;
  bool addBankLineEnabled = true;
};
LettrageSelectionState LettrageSelectionSummary(const Store& store, const LettrageSelection& selection,
                                                int languageIndex);

// An amount of cents in the shortest decimal text ("120", "60.1", "-0.5").
std::string CentsText(long long cents);

// The document's booking on its contact's account (journal entry of kind 2),
// nullptr when it has none.
const TJournal* DocumentBooking(const Store& store, int scandocId);

// A lettering request: the data of command 71, or why it cannot be sent (in
// the user's language; the selection is left as it was).
struct LettrageRequest {
  bool ok = false;
  std::string error;
  std::string data;
};

LettrageRequest BuildSingleXml(const Store& store, const TScandoc& document, const TBankflow& line,
                               int languageIndex);
// One document with several bank lines, or several documents with one.
LettrageRequest BuildMultiXml(const Store& store, const LettrageSelection& selection, int languageIndex);
// The request for the selection, whichever its shape.
LettrageRequest BuildLettrageXml(const Store& store, const LettrageSelection& selection, int languageIndex);

}  // namespace velmora
