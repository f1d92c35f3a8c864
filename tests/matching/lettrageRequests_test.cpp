/*
 * Checks the request text built from a selection of documents and bank lines, and the summary that
 * tells the user what the selection allows. Tests fill the store through the fixture's helpers,
 * turn ids into a selection with Select() and pass it to BuildLettrageXml() or
 * LettrageSelectionSummary(). Documents and lines must be in the store before Select() looks them
 * up. A refused request carries a message and no data, so the refusal tests check both.
 */
#include "matching/lettrageRequests.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matching/lettering.h"
#include "protocol/vdate.h"
#include "tests/matching/letteringStore.h"

namespace velmora {
namespace {

constexpr int kFr = kLanguageFrench;
constexpr int kEn = kLanguageEnglish;

// Entered documents with their bookings, bank lines and match lines.
class LettrageRequests : public LetteringStore {
 protected:
  // The entry is written as a match line with bank id 0, and only when an amount is given: two
  // zeros make a document with nothing entered.
  TScandoc& Document(int id, int engage, double entryCredit, double entryDebit, int invoiceId = 0) {
    TScandoc& doc = LetteringStore::Document(id, engage);
    doc.invoice_id = invoiceId;
    if (entryCredit != 0 || entryDebit != 0) Match(id, 0, entryCredit, entryDebit);
    return doc;
  }
  TBankflow& BankLine(int id, double credit, double debit, int matched = 0, DateTime date = EncodeDate(2013, 1, 15)) {
    // The base class has to be named: a plain BankLine() with these four arguments would match
    // this very function, with its date defaulted, and call itself without end.
    TBankflow& line = LetteringStore::BankLine(id, credit, debit, matched);
    line.date1 = date;
    return line;
  }
  // The document's booking: kind 2 on the contact's account, 0 another.
  void Booking(int docId, int kind, int clientId, const std::string& acc, int category = 4, int transtype = 1,
               DateTime date = EncodeDate(2012, 12, 10)) {
    // Entries are numbered from the size of the list, 1, 2, 3 and so on, which stays unique
    // because the fixture removes none.
    auto j = std::make_unique<TJournal>();
    j->id = static_cast<int>(store.journalList.size()) + 1;
    j->scandoc_id = docId;
    j->vat = kind;
    j->client_id = clientId;
    j->acc = acc;
    j->category_id = category;
    j->transaction_type = transtype;
    j->date = date;
    store.journalList.push_back(std::move(j));
  }
  // Puts the contact in the client list. Tests without this call show that a booking of kind 2
  // needs no such contact, while the fallback to another entry does.
  void Contact(int id, const std::string& code) {
    auto c = std::make_unique<TClient>();
    c->id = id;
    c->code_of_contact = code;
    store.clientList.push_back(std::move(c));
  }
  // The order of the ids is kept, and the lists in a request for several follow it.
  LettrageSelection Select(std::vector<int> docs, std::vector<int> lines) {
    LettrageSelection s;
    for (int id : docs) s.documents.push_back(store.FindScandoc(id));
    for (int id : lines) s.bankLines.push_back(store.FindBankflow(id));
    return s;
  }
};

// --- one document, one bank line ---

TEST_F(LettrageRequests, SingleLetteringCarriesTheEntryTheBookingAndTheBankLine) {
  Document(1, 1, 120, 0, 33);
  BankLine(9, 120, 0);
  Booking(1, 1, 0, "445660");  // the VAT line is not the contact's booking
  Booking(1, 2, 2, "401DUP");
  const LettrageRequest r = BuildLettrageXml(store, Select({1}, {9}), kFr);
  ASSERT_TRUE(r.ok) << r.error;
  // The whole string is compared, so the order of the elements counts too. Category 4, transtype 1
  // and 2012-12-10 are the defaults of Booking(), and 2013-01-15 is that of BankLine(). The
  // contact code is the account of the booking, as no contact was added to the store.
  EXPECT_EQ(r.data,
            "<matching_type>5</matching_type><doc_id>1</doc_id><invoice_id>33</invoice_id>"
            "<saisie_credit>120</saisie_credit><saisie_debit>0</saisie_debit>"
            "<lettrage_doc_credit>0</lettrage_doc_credit><lettrage_doc_debit>0</lettrage_doc_debit>"
            "<lettrage_bank_credit>0</lettrage_bank_credit><lettrage_bank_debit>0</lettrage_bank_debit>"
            "<category_id>4</category_id><code_of_contact>401DUP</code_of_contact><client_id>2</client_id>"
            "<transtype>1</transtype><date>2012-12-10</date>"
            "<lettrage_date>2013-01-15</lettrage_date><bank_id>9</bank_id><bank_credit>120</bank_credit>"
            "<bank_debit>0</bank_debit>");
}

struct BookingCase {
  const char* what;
  int kind;          // the document's only journal entry: -1 none
  int clientId;      // its contact
  const char* part;  // what the request carries between the lettered amounts and the bank line
};

void PrintTo(const BookingCase& c, std::ostream* os) { *os << c.what; }

class SingleBooking : public LettrageRequests, public ::testing::WithParamInterface<BookingCase> {};

TEST_P(SingleBooking, FallsBackToAKnownContactsEntryOrLeavesTheBookingOut) {
  const BookingCase& c = GetParam();
  // The ampersand makes the escaping visible. The code also differs from the entry's account,
  // 512100, so the result shows which of the two the fallback sends.
  Contact(2, "C&DUP");
  Document(1, 1, 0, 80.5);
  BankLine(9, 0, 80.5);
  if (c.kind >= 0) Booking(1, c.kind, c.clientId, "512100", 7, 2, EncodeDate(2013, 2, 1));
  const LettrageRequest r = BuildLettrageXml(store, Select({1}, {9}), kFr);
  ASSERT_TRUE(r.ok) << r.error;
  const std::string before = "<lettrage_bank_debit>0</lettrage_bank_debit>";
  // Cuts out what stands between the last lettered amount and the lettering date. An empty part
  // means that the two elements touch, with the booking left out.
  const size_t from = r.data.find(before) + before.size();
  EXPECT_EQ(r.data.substr(from, r.data.find("<lettrage_date>") - from), c.part);
  EXPECT_NE(r.data.find("<saisie_debit>80.5</saisie_debit>"), std::string::npos);
}

// Contact 2 is in the store and contact 5 is not, so an entry of kind 0 serves for the first
// alone. A VAT line does not serve even for the known contact.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleBooking,
    ::testing::Values(BookingCase{"no entry", -1, 0, ""},
                      BookingCase{"another entry of a known contact", 0, 2,
                                  "<category_id>7</category_id><code_of_contact>C&amp;DUP</code_of_contact>"
                                  "<client_id>2</client_id><transtype>2</transtype><date>2013-02-01</date>"},
                      BookingCase{"another entry of an unknown contact", 0, 5, ""},
                      BookingCase{"a VAT line", 1, 2, ""}));

TEST_F(LettrageRequests, APartlyLetteredDocumentTakesWhatIsLeftAndSaysWhatIsLettered) {
  Document(1, 2, 120, 0);
  Match(1, 4, 100, 0);
  BankLine(4, 100, 0, 2);
  BankLine(9, 20, 0);
  BankLine(10, 30, 0);
  const LettrageRequest accepted = BuildLettrageXml(store, Select({1}, {9}), kFr);
  ASSERT_TRUE(accepted.ok) << accepted.error;
  EXPECT_NE(accepted.data.find("<lettrage_doc_credit>100</lettrage_doc_credit><lettrage_doc_debit>0"),
            std::string::npos);
  const LettrageRequest refused = BuildLettrageXml(store, Select({1}, {10}), kFr);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, msgLetteringAboveBalance.fr);
  EXPECT_TRUE(refused.data.empty());
}

struct RefusalCase {
  const char* what;
  double entryCredit, entryDebit;
  int engage;
  double bankCredit, bankDebit;
  int matched;
  int language;
  std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

class SingleRefusal : public LettrageRequests, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SingleRefusal, SendsNothingAndSaysWhy) {
  const RefusalCase& c = GetParam();
  Document(1, c.engage, c.entryCredit, c.entryDebit);
  if (c.engage == 2) Match(1, 4, c.entryCredit / 2, c.entryDebit / 2);
  BankLine(9, c.bankCredit, c.bankDebit, c.matched);
  if (c.matched == 1) Match(2, 9, c.bankCredit / 2, c.bankDebit / 2);
  const LettrageRequest r = BuildLettrageXml(store, Select({1}, {9}), c.language);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, c.message);
  EXPECT_TRUE(r.data.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleRefusal,
    ::testing::Values(
        RefusalCase{"debit entry, credit line", 0, 50, 1, 50, 0, 0, kFr,
                    "Le document sélectionnée nécessite une ligne \"débit\""},
        RefusalCase{"debit entry, credit line, English", 0, 50, 1, 50, 0, 0, kEn,
                    "Document require debit type bankflow"},
        RefusalCase{"credit entry, debit line", 50, 0, 1, 0, 50, 0, kFr,
                    "Le document sélectionnée nécessite une ligne \"crédit\""},
        RefusalCase{"both partly", 120, 0, 2, 20, 0, 1, kFr, "Document and Bankflow partialy matched"},
        RefusalCase{"line partly, entry above what is left", 80, 0, 1, 100, 0, 1, kFr,
                    std::string(msgLetteringAboveBalance.fr)}));

// --- several documents or several bank lines ---

TEST_F(LettrageRequests, OneDocumentWithSeveralBankLines) {
  Document(1, 1, 0, 150.3, 12);
  Booking(1, 2, 3, "401MET", 9, 1, EncodeDate(2012, 11, 5));
  // The time of day is there to be dropped: the request carries 2012-11-20 alone.
  BankLine(7, 0, 100.2, 0, EncodeDateTime(2012, 11, 20, 9, 30, 0));
  BankLine(8, 0, -50.1, 0, EncodeDate(2012, 12, 2));
  const LettrageRequest r = BuildLettrageXml(store, Select({1}, {7, 8}), kFr);
  ASSERT_TRUE(r.ok) << r.error;
  // Values of the bank lines travel as comma lists in which the same position belongs to the same
  // line; the document's own values appear once. The debit stored as -50.1 is sent as 50.1, and
  // 100.2 + 50.1 makes the 150.3 entered.
  EXPECT_EQ(r.data,
            "<matching_type>5</matching_type><multi_lettrage>1</multi_lettrage>"
            "<lettrage_date>2012-11-20,2012-12-02</lettrage_date><bank_id>7,8</bank_id>"
            "<bank_credit>0,0</bank_credit><bank_debit>100.2,50.1</bank_debit>"
            "<invoice_id>12</invoice_id><doc_id>1</doc_id><saisie_credit>0</saisie_credit>"
            "<saisie_debit>150.3</saisie_debit><category_id>9</category_id><code_of_contact>401MET</code_of_contact>"
            "<client_id>3</client_id><transtype>1</transtype><saisie_date>2012-11-05</saisie_date>");
}

TEST_F(LettrageRequests, SeveralDocumentsWithOneBankLine) {
  Document(1, 1, 60.1, 0, 0);
  Document(2, 1, 60.2, 0, 21);
  Booking(1, 2, 3, "411DUP", 5, 2, EncodeDate(2012, 10, 3));
  Booking(2, 2, 4, "411MAR", 6, 4, EncodeDate(2012, 10, 9));
  BankLine(9, 120.3, 0, 0, EncodeDate(2012, 10, 30));
  // The documents are chosen in the reverse of their order in the store, which shows that the
  // lists follow the selection: 2,1 and with it 60.2,60.1.
  const LettrageRequest r = BuildLettrageXml(store, Select({2, 1}, {9}), kFr);
  ASSERT_TRUE(r.ok) << r.error;
  // Here the document values are the lists and the bank line stands alone, marked by
  // multi_lettrage 2 where one document with several lines has 1. Document 1 has no invoice, and
  // its 0 holds the place in the list so that 21 stays with document 2.
  EXPECT_EQ(r.data,
            "<matching_type>5</matching_type><multi_lettrage>2</multi_lettrage>"
            "<doc_id>2,1</doc_id><saisie_credit>60.2,60.1</saisie_credit><saisie_debit>0,0</saisie_debit>"
            "<client_id>4,3</client_id><code_of_contact>411MAR,411DUP</code_of_contact>"
            "<category_id>6,5</category_id><transtype>4,2</transtype>"
            "<saisie_date>2012-10-09,2012-10-03</saisie_date>"
            "<lettrage_date>2012-10-30</lettrage_date><bank_id>9</bank_id><bank_credit>120.3</bank_credit>"
            "<bank_debit>0</bank_debit><invoice_id>21,0</invoice_id>");
}

struct MultiCase {
  const char* what;
  std::vector<int> documents;
  std::vector<int> lines;
  std::string message;
};

void PrintTo(const MultiCase& c, std::ostream* os) { *os << c.what; }

class MultiRefusal : public LettrageRequests, public ::testing::WithParamInterface<MultiCase> {
 protected:
  void SetUp() override {
    Document(1, 1, 0, 100);  // debit entry, booked
    Booking(1, 2, 3, "401A");
    Document(2, 1, 0, 40);  // debit entry, booked
    Booking(2, 2, 3, "401B");
    Document(3, 2, 0, 40);  // partly lettered
    Booking(3, 2, 3, "401C");
    Document(4, 1, 0, 40);  // no booking
    Document(5, 1, 40, 0);  // credit entry, booked
    Booking(5, 2, 3, "411E");
    BankLine(11, 0, 60);
    BankLine(12, 0, 40);
    BankLine(13, 0, 40, 1);  // partly matched
    BankLine(14, 40, 0);     // a credit
  }
};

TEST_P(MultiRefusal, StopsAtTheFirstFaultAndSendsNothing) {
  const MultiCase& c = GetParam();
  const LettrageRequest r = BuildLettrageXml(store, Select(c.documents, c.lines), kFr);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, c.message);
  EXPECT_TRUE(r.data.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultiRefusal,
    ::testing::Values(
        MultiCase{"document partly lettered", {3}, {11, 12}, "Document partialy matched"},
        MultiCase{"second line partly matched", {1}, {11, 13}, "Bankflow 2  is partialy matched"},
        MultiCase{"debit entry, a credit line", {1}, {11, 14}, "Le document sélectionnée nécessite une ligne \"débit\""},
        MultiCase{"credit entry, a debit line", {5}, {14, 12}, "Le document sélectionnée nécessite une ligne \"crédit\""},
        MultiCase{"document without booking", {4}, {11, 12}, "Sasie inforamtion is missed in journal "},
        MultiCase{"line partly matched", {1, 2}, {13}, "Bankflow partialy matched"},
        MultiCase{"second document partly lettered", {1, 3}, {11}, "Document 2 is partialy matched"},
        MultiCase{"a credit document, a debit line", {1, 5}, {11}, "Le document sélectionnée nécessite une ligne \"crédit\""},
        MultiCase{"second document without booking", {2, 4}, {11}, "Sasie inforamtion is missed in journal "},
        MultiCase{"several with several", {1, 2}, {11, 12}, std::string(msgSeveralWithSeveral.fr)}));

// The comma separates the values of a list, so 411,A would read as two codes and shift those after
// it. The amounts agree, 10 + 10 against 20, which leaves the code as the reason for the refusal.
TEST_F(LettrageRequests, AContactCodeWithACommaCannotTravelInAList) {
  Document(1, 1, 10, 0);
  Document(2, 1, 10, 0);
  Booking(1, 2, 3, "411,A");
  Booking(2, 2, 3, "411B");
  BankLine(9, 20, 0);
  const LettrageRequest r = BuildLettrageXml(store, Select({1, 2}, {9}), kEn);
  EXPECT_FALSE(r.ok);
  // rfind() with position 0 tests whether the text starts this way, which leaves the rest of the
  // message free.
  EXPECT_EQ(r.error.rfind("The lettering cannot be sent: code_of_contact", 0), 0u) << r.error;
}

// --- the summaries and what they enable ---

struct SummaryCase {
  const char* what;
  std::vector<int> documents;
  std::vector<int> lines;
  std::string documentInfo;
  std::string bankInfo;
  bool run, addDocument, addBankLine;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.what; }

class Summary : public LettrageRequests, public ::testing::WithParamInterface<SummaryCase> {
 protected:
  void SetUp() override {
    Document(1, 1, 60, 0);
    Document(2, 1, 60, 0);
    Document(3, 1, 60.1, 0);
    Document(4, 1, 60.2, 0);
    Document(5, 1, 0, -45.5);  // a debit stored negative
    Document(6, 2, 120, 0);    // partly lettered for 100
    Match(6, 25, 100, 0);
    Document(7, 1, 0, 0);      // nothing entered
    Document(8, 1, 0, 0);
    BankLine(20, 120, 0);
    BankLine(21, 119.99, 0, 1);  // partly matched for 50.5
    Match(9, 21, 50.5, 0);
    BankLine(22, 120.3, 0);
    BankLine(23, 0, 45.5);
    BankLine(24, 0, 10);
  }
};

TEST_P(Summary, ShowsTotalsAndEnablesInCents) {
  const SummaryCase& c = GetParam();
  const LettrageSelectionState s = LettrageSelectionSummary(store, Select(c.documents, c.lines), kFr);
  EXPECT_EQ(s.documentInfo, c.documentInfo);
  EXPECT_EQ(s.bankInfo, c.bankInfo);
  EXPECT_EQ(s.runEnabled, c.run);
  EXPECT_EQ(s.addDocumentEnabled, c.addDocument);
  EXPECT_EQ(s.addBankLineEnabled, c.addBankLine);
}

// One document with one line can be run even at 120 against 119.99; from two on either side the
// totals must agree to the cent. Two documents shut out a second bank line, and two lines shut out
// a second document once one is chosen. A single pair shows a debit as stored, -45.5, while beside
// several lines it reads 45.5. Mixed sides replace the total with a message and cannot be run.
INSTANTIATE_TEST_SUITE_P(
    Cases, Summary,
    ::testing::Values(
        SummaryCase{"nothing", {}, {}, "", "", false, true, true},
        SummaryCase{"one document", {1}, {}, "Saisie TTC: credit 60", "", false, true, true},
        SummaryCase{"one of each", {5}, {23}, "Saisie TTC: debit -45.5", "Debit 45.5", true, true, true},
        SummaryCase{"partly on both sides", {6}, {21}, "Saisie TTC: credit 120\nPartiellement pointé 100",
                    "Credit 119.99\nPartiellement pointé 50.5", true, true, true},
        SummaryCase{"60 + 60 against 120", {1, 2}, {20}, "Saisie TTC: credit 120", "Credit 120", true, true, false},
        SummaryCase{"60 + 60 against 119.99", {1, 2}, {21}, "Saisie TTC: credit 120", "Credit 119.99", false, true,
                    false},
        SummaryCase{"60.10 + 60.20 against 120.30", {3, 4}, {22}, "Saisie TTC: credit 120.3", "Credit 120.3", true,
                    true, false},
        SummaryCase{"credit and debit documents", {1, 5}, {}, "Wrong Document sequense", "", false, true, true},
        SummaryCase{"credit and debit lines", {}, {20, 23}, "", "Wrong Bankflow sequense", false, true, true},
        SummaryCase{"two lines, one document", {5}, {23, 24}, "Saisie TTC: debit 45.5", "Debit 55.5", false, false,
                    true},
        SummaryCase{"two lines, no document yet", {}, {23, 24}, "", "Debit 55.5", false, true, true},
        SummaryCase{"nothing entered against a debit line", {7, 8}, {24}, "Saisie TTC: credit 0", "Debit 10", false,
                    true, false}));

// Zeros at the end go, and the point with them when no cents remain: 12030 gives 120.3 and 12000
// gives 120. Zeros after the point that carry value stay, so 1 gives 0.01, and the sign is kept.
TEST(LettrageCents, AmountsReadAsTheShortestDecimal) {
  EXPECT_EQ(CentsText(12030), "120.3");
  EXPECT_EQ(CentsText(12000), "120");
  EXPECT_EQ(CentsText(-4550), "-45.5");
  EXPECT_EQ(CentsText(1), "0.01");
  EXPECT_EQ(CentsText(0), "0");
}

}  // namespace
}  // namespace velmora
