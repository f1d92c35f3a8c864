/*
 * Turns a selection of documents and bank lines into request data for the service, or into a
 * refusal with its message. BuildLettrageXml rejects an empty side, sends a pair to BuildSingleXml
 * and anything larger to BuildMultiXml, which picks a builder by the side that holds several. The
 * builders run their checks before writing any field and end in Finished, which has the last word.
 * LettrageSelectionSummary is a separate path that gives the texts and enabled states for the same
 * kind of selection. Sums and comparisons stay in whole cents, and the store is only read.
 */
#include "matching/lettrageRequests.h"

#include <cstdlib>

#include "matching/lettering.h"
#include "protocol/requestData.h"
#include "shell/utils.h"

namespace velmora {
namespace {

// Shared by the three request shapes. They differ in multi_lettrage: absent for a pair, 1 for one
// document with several bank lines, 2 for several documents with one bank line.
constexpr int kLetteringType = 5;
constexpr MessagePair kMatchedWord{"matched", "pointé"};

std::string Text(const MessagePair& pair, int languageIndex) { return std::string(pair[languageIndex]); }

// The leading newline puts this note on its own line below the amount it is appended to.
std::string PartlyLetteredLine(long long cents, int languageIndex) {
  return "\n" + Text(msgPartially, languageIndex) + " " + Text(kMatchedWord, languageIndex) + " " + CentsText(cents);
}

// One document: its entry on the side it was entered, and what is already
// lettered of that side when it is partly lettered.
std::string DocumentInfo(const Store& store, const TScandoc& document, int languageIndex) {
  const CentsPair entry = SaisieAmounts(store, document.id);
  // A document with nothing entered falls to the credit side and shows a credit of zero.
  const bool debitSide = entry.debit != 0;
  std::string info = debitSide ? "Saisie TTC: debit " + CentsText(entry.debit)
                               : "Saisie TTC: credit " + CentsText(entry.credit);
  if (document.engage == 2) {
    const CentsPair lettered = LetteredAmounts(store, document.id);
    // Only what is lettered on the entry's own side is reported; a sum found solely on the other
    // side adds no line.
    const long long same = debitSide ? lettered.debit : lettered.credit;
    if (same != 0) info += PartlyLetteredLine(same, languageIndex);
  }
  return info;
}

// Same layout as DocumentInfo, but the partly lettered state of a bank line is matched == 1, while
// a document's is engage == 2.
std::string BankLineInfo(const Store& store, const TBankflow& line, int languageIndex) {
  const CentsPair amounts = BankLineAmounts(line);
  const bool debitSide = amounts.debit != 0;
  std::string info = debitSide ? "Debit " + CentsText(amounts.debit) : "Credit " + CentsText(amounts.credit);
  if (line.matched == 1) {
    const CentsPair lettered = BankLetteredAmounts(store, line.id);
    const long long same = debitSide ? lettered.debit : lettered.credit;
    if (same != 0) info += PartlyLetteredLine(same, languageIndex);
  }
  return info;
}

LettrageRequest Refusal(std::string text) { return LettrageRequest{false, std::move(text), {}}; }
LettrageRequest Refusal(const MessagePair& message, int languageIndex) {
  return Refusal(Text(message, languageIndex));
}

LettrageRequest Finished(const RequestData& data, int languageIndex) {
  // Asked once the last field is in, so the answer covers the whole request. The refusal joins the
  // general message and the data's own problem text.
  if (!data.Sendable()) return Refusal(Text(msgLettrageUnsendable, languageIndex) + data.Problem());
  return LettrageRequest{true, {}, data.str()};
}

// The direction of a document's entry against a bank line: a debit entry
// is settled by a debit line, a credit entry by a credit line.
const MessagePair* DirectionRefusal(const CentsPair& entry, const CentsPair& bank) {
  // Null means no objection, and an entry of zero on both sides gets none. A debit entry of 12000
  // cents against a bank credit of 12000 is refused although the figures agree. The returned
  // pointers name constants, so they stay valid after the call.
  if (entry.debit != 0 && bank.credit != 0) return &msgRequireDebitBankflow;
  if (entry.credit != 0 && bank.debit != 0) return &msgRequireCreditBankflow;
  return nullptr;
}

// The conversion comes last, when a value is written out: 12030 cents become 120.30.
double Amount(long long cents) { return static_cast<double>(cents) / 100.0; }

// One document with several bank lines.
LettrageRequest OneDocumentSeveralLines(const Store& store, const TScandoc& document,
                                        const std::vector<const TBankflow*>& lines, int languageIndex) {
  if (document.engage == 2) return Refusal(msgDocumentPartlyLettered, languageIndex);
  const CentsPair entry = SaisieAmounts(store, document.id);
  CommaList ids, credits, debits, dates;
  // Counts from 1 in selection order, so the refusal can tell the user which bank line is meant.
  int number = 0;
  for (const TBankflow* line : lines) {
    ++number;
    // Tested before the direction, so a line that fails both is reported as partly matched.
    if (line->matched == 1) return Refusal("Bankflow " + std::to_string(number) + "  is partialy matched");
    const CentsPair bank = BankLineAmounts(*line);
    if (const MessagePair* refusal = DirectionRefusal(entry, bank)) return Refusal(*refusal, languageIndex);
    // The four lists grow together, one value per bank line, so the same position in each belongs
    // to the same line. Adding to one without the others would shift the pairing.
    ids.Int(line->id);
    credits.Amount(bank.Credit());
    // The sign is dropped here: a stored debit of -5000 cents is sent as 50.00.
    debits.Amount(Amount(std::llabs(bank.debit)));
    dates.Date(line->date1);
  }
  // Looked up after the loop, so an unsuitable bank line is reported ahead of a missing booking.
  const TJournal* booking = DocumentBooking(store, document.id);
  if (booking == nullptr) return Refusal(msgBookingMissing, languageIndex);
  RequestData data;
  data.Int("matching_type", kLetteringType).Int("multi_lettrage", 1);
  data.List("lettrage_date", dates).List("bank_id", ids).List("bank_credit", credits).List("bank_debit", debits);
  data.Int("invoice_id", document.invoice_id).Int("doc_id", document.id);
  data.Amount("saisie_credit", entry.Credit()).Amount("saisie_debit", entry.Debit());
  data.Int("category_id", booking->category_id).Text("code_of_contact", booking->acc);
  data.Int("client_id", booking->client_id).Int("transtype", booking->transaction_type);
  data.Date("saisie_date", booking->date);
  return Finished(data, languageIndex);
}

// Several documents with one bank line.
LettrageRequest SeveralDocumentsOneLine(const Store& store, const std::vector<const TScandoc*>& documents,
                                        const TBankflow& line, int languageIndex) {
  if (line.matched == 1) return Refusal(msgBankLinePartlyLettered, languageIndex);
  const CentsPair bank = BankLineAmounts(line);
  CommaList ids, credits, debits, clients, codes, categories, transtypes, dates, invoices;
  int number = 0;
  for (const TScandoc* document : documents) {
    ++number;
    const CentsPair entry = SaisieAmounts(store, document->id);
    // The direction comes before the partly lettered test here, the reverse of
    // OneDocumentSeveralLines, which decides the message when both apply.
    if (const MessagePair* refusal = DirectionRefusal(entry, bank)) return Refusal(*refusal, languageIndex);
    if (document->engage == 2) return Refusal("Document " + std::to_string(number) + " is partialy matched");
    const TJournal* booking = DocumentBooking(store, document->id);
    // One document without a booking refuses the whole selection; skipping it would letter fewer
    // documents than were selected.
    if (booking == nullptr) return Refusal(msgBookingMissing, languageIndex);
    // Nine parallel lists, one value per document in selection order; a new per-document field
    // needs its own list filled in this same pass.
    ids.Int(document->id);
    credits.Amount(entry.Credit());
    debits.Amount(entry.Debit());
    clients.Int(booking->client_id);
    codes.Text(booking->acc);
    categories.Int(booking->category_id);
    transtypes.Int(booking->transaction_type);
    dates.Date(booking->date);
    invoices.Int(document->invoice_id);
  }
  RequestData data;
  data.Int("matching_type", kLetteringType).Int("multi_lettrage", 2);
  data.List("doc_id", ids).List("saisie_credit", credits).List("saisie_debit", debits);
  data.List("client_id", clients).List("code_of_contact", codes).List("category_id", categories);
  data.List("transtype", transtypes).List("saisie_date", dates);
  // The mirror of the other multiple request: the bank line's fields are single values and the
  // document's are lists.
  data.Date("lettrage_date", line.date1).Int("bank_id", line.id);
  data.Amount("bank_credit", bank.Credit()).Amount("bank_debit", bank.Debit());
  data.List("invoice_id", invoices);
  return Finished(data, languageIndex);
}

}  // namespace

std::string CentsText(long long cents) { return RequestAmount(Amount(cents)); }

// Returns the first matching entry in list order, ignoring later ones, or null when there is none.
// The store keeps ownership, so the pointer is good only while that entry stays in the journal
// list.
const TJournal* DocumentBooking(const Store& store, int scandocId) {
  for (const auto& entry : store.journalList)
    if (entry->scandoc_id == scandocId && entry->vat == 2) return entry.get();
  return nullptr;
}

LettrageSelectionState LettrageSelectionSummary(const Store& store, const LettrageSelection& selection,
                                                int languageIndex) {
  LettrageSelectionState state;
  const size_t documents = selection.documents.size();
  const size_t lines = selection.bankLines.size();
  // With at most one item on each side the texts give details instead of totals. A pair enables
  // the run without looking at direction or amounts; CheckSingleLettering does that when the
  // request is built. The two add flags keep their defaults.
  if (documents <= 1 && lines <= 1) {
    if (documents == 1) state.documentInfo = DocumentInfo(store, *selection.documents.front(), languageIndex);
    if (lines == 1) state.bankInfo = BankLineInfo(store, *selection.bankLines.front(), languageIndex);
    state.runEnabled = documents == 1 && lines == 1;
    return state;
  }
  const SelectionTotals docTotals = DocumentTotals(store, selection.documents);
  const SelectionTotals bankTotals = BankTotals(selection.bankLines);
  // An empty side says nothing rather than a total of zero.
  if (documents > 0) {
    if (WrongDocumentSequence(docTotals))
      state.documentInfo = Text(msgWrongDocumentSequence, languageIndex);
    else if (docTotals.debit != 0)
      state.documentInfo = "Saisie TTC: debit " + CentsText(docTotals.debit);
    else
      state.documentInfo = "Saisie TTC: credit " + CentsText(docTotals.credit);
  }
  if (lines > 0) {
    if (WrongBankSequence(bankTotals))
      state.bankInfo = Text(msgWrongBankSequence, languageIndex);
    else if (bankTotals.debit != 0)
      state.bankInfo = "Debit " + CentsText(bankTotals.debit);
    else
      state.bankInfo = "Credit " + CentsText(bankTotals.credit);
  }
  // Two documents with credits of 6010 and 6020 cents enable the run against a bank credit of
  // 12030, but not against 12029.
  state.runEnabled = documents > 0 && lines > 0 && SelectionBalances(docTotals, bankTotals);
  // Keeps one side single. With several bank lines, more lines may join but a document only while
  // there is none. The other branch means several documents, since smaller selections returned
  // above: with three documents and one line, only another document may be added.
  if (lines > 1) {
    state.addDocumentEnabled = documents == 0;
    state.addBankLineEnabled = true;
  } else {
    state.addDocumentEnabled = true;
    state.addBankLineEnabled = lines == 0;
  }
  return state;
}

LettrageRequest BuildSingleXml(const Store& store, const TScandoc& document, const TBankflow& line,
                               int languageIndex) {
  // Partly lettered items are allowed here, unlike in the multiple requests, as long as the amount
  // fits what is left; the sums already lettered on both sides are therefore sent along.
  const LetteringCheck check = CheckSingleLettering(store, document, line);
  if (!check.passed) return Refusal(check.message, languageIndex);
  const CentsPair entry = SaisieAmounts(store, document.id);
  const CentsPair lettered = LetteredAmounts(store, document.id);
  const CentsPair bankLettered = BankLetteredAmounts(store, line.id);
  RequestData data;
  data.Int("matching_type", kLetteringType).Int("doc_id", document.id).Int("invoice_id", document.invoice_id);
  data.Amount("saisie_credit", entry.Credit()).Amount("saisie_debit", entry.Debit());
  data.Amount("lettrage_doc_credit", lettered.Credit()).Amount("lettrage_doc_debit", lettered.Debit());
  data.Amount("lettrage_bank_credit", bankLettered.Credit()).Amount("lettrage_bank_debit", bankLettered.Debit());
  // The booking on the contact's account; else another entry of the
  // document whose contact is known, with that contact's code.
  const TJournal* booking = DocumentBooking(store, document.id);
  std::string contactCode = booking ? booking->acc : std::string();
  if (booking == nullptr) {
    for (const auto& entryRow : store.journalList) {
      // The fallback takes the first entry with vat 0 whose client is found in the store, and
      // skips those whose client is unknown. The code then comes from the client record, not from
      // the entry's acc.
      if (entryRow->scandoc_id != document.id || entryRow->vat != 0) continue;
      if (const TClient* contact = store.FindClient(entryRow->client_id)) {
        booking = entryRow.get();
        contactCode = contact->code_of_contact;
        break;
      }
    }
  }
  // When neither search finds an entry, these five fields are left out and the request still goes
  // on to Finished, whereas the multiple requests refuse without a booking.
  if (booking != nullptr) {
    data.Int("category_id", booking->category_id).Text("code_of_contact", contactCode);
    data.Int("client_id", booking->client_id).Int("transtype", booking->transaction_type);
    data.Date("date", booking->date);
  }
  const CentsPair bank = BankLineAmounts(line);
  data.Date("lettrage_date", line.date1).Int("bank_id", line.id);
  data.Amount("bank_credit", bank.Credit()).Amount("bank_debit", bank.Debit());
  return Finished(data, languageIndex);
}

LettrageRequest BuildMultiXml(const Store& store, const LettrageSelection& selection, int languageIndex) {
  const size_t documents = selection.documents.size();
  const size_t lines = selection.bankLines.size();
  // Repeats the caller's test because this function can also be called directly, and front() on an
  // empty vector is undefined.
  if (documents == 0 || lines == 0) return Refusal(msgNothingToLetter, languageIndex);
  if (documents > 1 && lines > 1) return Refusal(msgSeveralWithSeveral, languageIndex);
  // After the two refusals at least one side holds exactly one item. A pair passed straight to
  // this function also takes this branch, and goes out as one document with a list of one bank
  // line.
  if (documents == 1)
    return OneDocumentSeveralLines(store, *selection.documents.front(), selection.bankLines, languageIndex);
  return SeveralDocumentsOneLine(store, selection.documents, *selection.bankLines.front(), languageIndex);
}

LettrageRequest BuildLettrageXml(const Store& store, const LettrageSelection& selection, int languageIndex) {
  if (selection.documents.empty() || selection.bankLines.empty()) return Refusal(msgNothingToLetter, languageIndex);
  // Both sides are known to be filled here, so failing this test leaves exactly one of each for
  // front().
  if (selection.documents.size() > 1 || selection.bankLines.size() > 1)
    return BuildMultiXml(store, selection, languageIndex);
  return BuildSingleXml(store, *selection.documents.front(), *selection.bankLines.front(), languageIndex);
}

}  // namespace velmora
