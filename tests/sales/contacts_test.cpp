/*
 * Exercises the rules for contacts: checking a typed contact, building its XML, refusing a
 * deletion, and importing contacts from CSV text, a sheet or a file. Tests that need stored
 * contacts start from FillStore, whose prefixes, accounts and two contacts decide which codes
 * pass. An import runs in steps: reading yields a ContactImport with an entry for each line that
 * is not empty, ValidateCodes then marks entries in place by looking at the store, and
 * ContactImportData leaves out the skipped ones and writes the text that ParseContactImportText
 * reads back. Messages are compared word for word, so their spelling and spacing are part of the
 * tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/workbook.h"
#include "sales/contactRules.h"
#include "sales/csvContacts.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

using testing::StoreBuilder;

// A subscriber with the prefixes CLI and FOU, the sales account 411000, the
// supplier account 401000, a tax account 445710 and two contacts.
void FillStore(Store& store) {
  // The two prefixes must differ: CLI009 is a good client code, and the tests expect it to be
  // refused for a supplier.
  store.currentSubscriber.extra.client_code = "CLI";
  store.currentSubscriber.extra.supplier_code = "FOU";
  // Account codes not added here, such as 999999 and ZZZ999, are what the tests use as unknown
  // accounts.
  StoreBuilder(store)
      .Account("411000", 41)
      .Account("401000", 11)
      .Account("445710", 61)
      .Add(&Store::clientList, [](TClient& c) {
        // Tests pass 10 and 11 as the edited or deleted contact. 0 stands for a new contact and 12
        // for one without documents, so keep both ids free.
        c.id = 10;
        c.legalName = "Boulangerie Martin";
        c.code_of_contact = "CLI001";
      })
      .Add(&Store::clientList, [](TClient& c) {
        c.id = 11;
        c.legalName = "Moulins de Savoie";
        c.supplier = 1;
        c.code_of_contact = "FOU001";
      });
}

// Gives the French texts in the order ValidateContact added them, so a case fixes the order as
// well as the wording. With editedId 0 the contact is new; another value names the contact whose
// own code does not count as taken. An empty result means the contact is accepted.
std::vector<std::string> Problems(const Store& store, const TClient& typed, int editedId) {
  FormCheck check;
  ValidateContact(store, typed, editedId, check);
  std::vector<std::string> out;
  for (const FormProblem& p : check.problems()) out.push_back(p.Text(kLanguageFrench));
  return out;
}

// The defaults are an empty account and a name that passes, so a case meets only the problems it
// sets up. An empty account is accepted for types 0, 1 and 2 but not for a fiscal body, type 3.
TClient Typed(int supplier, std::string code, std::string acc = "", std::string name = "Société Test") {
  TClient c;
  c.supplier = supplier;
  c.code_of_contact = std::move(code);
  c.acc = std::move(acc);
  c.legalName = std::move(name);
  return c;
}

TEST(ValidateContact, CodesPrefixesAccountsAndNames) {
  Store store;
  FillStore(store);
  using V = std::vector<std::string>;
  // A code needs six characters, and a trailing blank is not one of them. "XCL01 " therefore gets
  // the length message alone, without the prefix message, while "XCLI01" has its six characters
  // and is refused for its prefix.
  const struct {
    const char* what;
    TClient typed;
    // CLI001 belongs to contact 10, so it is refused for 0 and 11 and accepted for 10.
    int editedId;
    V expected;
  } cases[] = {
      {"client with its prefix", Typed(0, "CLI002"), 0, {}},
      {"client code not beginning with the prefix", Typed(0, "XCLI01"), 0,
       {"Le code contact doit commencer par la valeur \"CLI\""}},
      {"five characters typed: no prefix rule", Typed(0, "XCL01 "), 0, {"Code client n'est pas valide"}},
      {"seven characters", Typed(0, "CLI0001"), 0, {"Code client n'est pas valide"}},
      {"supplier takes the supplier prefix", Typed(1, "CLI009"), 0,
       {"Le code contact doit commencer par la valeur \"FOU\""}},
      {"fiscal body has no prefix rule but needs an account", Typed(3, "URSSAF"), 0,
       {"Code comptable is not selected"}},
      {"fiscal body with an account", Typed(3, "445710", "445710   TVA collectée"), 0, {}},
      {"either type: no prefix rule", Typed(2, "ZZZ001"), 0, {}},
      {"code of another contact", Typed(0, "CLI001"), 0, {"Le code contact \"CLI001\" est déjà utilisé"}},
      {"its own code when modified", Typed(0, "CLI001"), 10, {}},
      {"another's code when modified", Typed(0, "CLI001"), 11, {"Le code contact \"CLI001\" est déjà utilisé"}},
      {"unknown account", Typed(0, "CLI003", "999999"), 0, {"Code comptable is not valid"}},
      {"client on a purchase account", Typed(0, "CLI003", "401000"), 0,
       {"Code comptable is not belonging to \"Ventes\""}},
      {"supplier on a tax account", Typed(1, "FOU003", "445710"), 0,
       {"Code comptable is not belonging to \"Achats\" or \"Frais généraux\" or \"Frais de déplacement\" "}},
      {"blank name, and the account problem first", Typed(0, "CLI003", "401000", "   "), 0,
       {"Code comptable is not belonging to \"Ventes\"", "Raison sociale exigée"}},
  };
  // Whole lists are compared, so a missing, extra or misplaced message fails the case.
  for (const auto& c : cases) EXPECT_EQ(Problems(store, c.typed, c.editedId), c.expected) << c.what;
}

// Every text begins with an empty prefix, so the rule drops out. With CLI still set, ABC123 would
// be refused.
TEST(ValidateContact, EmptyPrefixAcceptsEveryCode) {
  Store store;
  FillStore(store);
  store.currentSubscriber.extra.client_code.clear();
  EXPECT_TRUE(Problems(store, Typed(0, "ABC123"), 0).empty());
}

// Type 2 is not offered for contacts of the types 0, 1 and 3. A contact that already has it gets
// it added at the end of the list, so editing does not force another type on it.
TEST(ContactTypes, EitherTypeIsListedOnlyForItsContactsAndSentBackAsIs) {
  EXPECT_EQ(EditorContactTypes(0), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(EditorContactTypes(1), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(EditorContactTypes(3), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(EditorContactTypes(2), (std::vector<int>{0, 1, 3, 2}));
  EXPECT_EQ(ContactTypeName(2), "Indifférent");
  EXPECT_EQ(ContactTypeName(4), "");
  const std::string xml = BuildContactXml(Typed(2, "ZZZ001"), 5);
  EXPECT_NE(xml.find("<supplier>2</supplier>"), std::string::npos) << xml;
  // Types 2 and 3 share one account kind, so the result is not simply the type handed back.
  EXPECT_EQ(ContactAccountKind(2), 2);
  EXPECT_EQ(ContactAccountKind(3), 2);
}

// The string is compared whole, which makes the element order part of the contract. Empty texts
// still get their element; only id and acc can be absent, id when it is 0 and acc when the account
// is empty.
TEST(BuildContactXml, EveryTextEscapedInOrderWithOptionalIdAndAccount) {
  // The account is given as code and label together, and only 401000 may reach the XML. The
  // contact code holds the five characters that XML escapes.
  TClient c = Typed(1, "F&<'\">", "401000   Fournisseurs", "Dupont & Fils <SA>");
  c.paymentMethod = 2;
  c.town = "L'Isle-d'Abeau";
  c.status = 1;
  c.clientType = 3;
  c.origin = 8;
  EXPECT_EQ(BuildContactXml(c, 0),
            "<legalName>Dupont &amp; Fils &lt;SA&gt;</legalName><paymentMethod>2</paymentMethod><address1></address1>"
            "<address2></address2><postalCode></postalCode><town>L&apos;Isle-d&apos;Abeau</town><country></country>"
            "<phone></phone><fax></fax><email></email><webSite></webSite><contactName></contactName>"
            "<contactPrename></contactPrename><vats></vats><status>1</status><comments></comments>"
            "<clientType>3</clientType><origin>8</origin><supplier>1</supplier>"
            "<code_of_contact>F&amp;&lt;&apos;&quot;&gt;</code_of_contact><acc>401000</acc>");
  c.acc.clear();
  const std::string modify = BuildContactXml(c, 42);
  EXPECT_TRUE(modify.starts_with("<id>42</id><legalName>")) << modify;
  EXPECT_EQ(modify.find("<acc>"), std::string::npos);
}

// Contact 10 has one proposal and two invoices, which gives one problem per kind of document,
// proposals first, each listing its numbers with a blank after every one. D2024-002 belongs to
// contact 11 and must not appear.
TEST(CheckContactDeletion, ListsProposalsAndInvoicesOfTheContactOnly) {
  Store store;
  FillStore(store);
  StoreBuilder(store)
      .Add(&Store::proposalList, [](TProposal& p) { p.client_id = 10, p.number = "D2024-001"; })
      .Add(&Store::proposalList, [](TProposal& p) { p.client_id = 11, p.number = "D2024-002"; })
      .Add(&Store::invoiceList, [](TInvoice& i) { i.client_id = 10, i.number = "F0007"; })
      .Add(&Store::invoiceList, [](TInvoice& i) { i.client_id = 10, i.number = "F0009"; });
  FormCheck both;
  CheckContactDeletion(store, 10, both);
  ASSERT_EQ(both.problems().size(), 2u);
  // One problem is read in French and the other in English: the language is chosen when the text
  // is asked for, not when the check runs.
  EXPECT_EQ(both.problems()[0].Text(kLanguageFrench),
            "Le client ne peut pas être supprimé car des devis lui sont attachés. N° de devis :D2024-001 ");
  EXPECT_EQ(both.problems()[1].Text(kLanguageEnglish),
            "Client can not be deleted. There are created invloices for this client. Invoice Numbers:F0007 F0009 ");
  FormCheck none;
  // No document refers to 12, so nothing is added and the check passes, even though the store has
  // no such contact.
  CheckContactDeletion(store, 12, none);
  EXPECT_TRUE(none.passed());
}

// The part of an import line that the reading tests compare. The line number and the badCode flag
// are left out here and have tests of their own.
struct Line {
  std::string name, code;
  int type;
  ImportSkip skip;
  bool operator==(const Line&) const = default;
};
// GoogleTest uses this to print a mismatch; without it a failure would show the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& o, const Line& l) {
  return o << "{" << l.name << "|" << l.code << "|" << l.type << "|" << static_cast<int>(l.skip) << "}";
}

// Skipped lines stay in the result with their reason, so a test sees what was dropped as well as
// what was kept.
std::vector<Line> Lines(const ContactImport& import) {
  std::vector<Line> out;
  for (const auto& l : import.lines) out.push_back({l.legalName, l.code, l.supplier, l.skip});
  return out;
}

// Says only that a line is not skipped. A bad code is a separate flag, so a line marked kKeep can
// still be refused by ValidateCodes.
constexpr auto kKeep = ImportSkip::None;

// A line with a single separator is skipped but keeps the name and code already read. An empty
// type or an unknown one such as "?" gives a client. The type goes by its first letter, which is
// why the heading "Type" yields 3, the same as "Tiers", although its line is skipped as a header.
// A line break inside quotes turns into a blank in the name.
TEST(ReadCsvText, RealWorldFiles) {
  const struct {
    const char* what;
    // A std::string, because the UTF-16 case contains zero bytes and needs its length of 24 given:
    // 2 bytes of mark and 11 characters of 2 bytes. A plain literal would end at the first zero.
    // The digits there are written as \x30 because a 0 right after \0 would be read as part of the
    // octal escape.
    std::string bytes;
    std::vector<Line> expected;
    // Lines without content leave no entry and only raise this count. In the byte-order mark case
    // these are a blank line, ";;" and a lone line break, hence 3.
    int emptyLines;
  } cases[] = {
      {"one separator skipped, ending with the second one a client, the word fournisseur a supplier",
       "Dupont;CLI001\nMartin;CLI002;\nMoulins;FOU001;fournisseur\n",
       {{"Dupont", "CLI001", 0, ImportSkip::TooFewFields}, {"Martin", "CLI002", 0, kKeep},
        {"Moulins", "FOU001", 1, kKeep}},
       0},
      {"commas, types by first letter, further separators dropped",
       "A,CLI001,Client\r\nB,FOU002,F\r\nC,445710,indifférent,x\r\nD,URSSAF,Tiers\r\nE,CLI003,?\r\nF,CLI004,,T",
       {{"A", "CLI001", 0, kKeep}, {"B", "FOU002", 1, kKeep}, {"C", "445710", 2, kKeep},
        {"D", "URSSAF", 3, kKeep}, {"E", "CLI003", 0, kKeep}, {"F", "CLI004", 3, kKeep}},
       0},
      {"UTF-8 byte-order mark, blanks trimmed, empty lines counted",
       "\xEF\xBB\xBF  Café du Port ; CLI001 ; C \n\n;;\n\r\nÉcole Sainte-Anne;CLI002;C\n",
       {{"Café du Port", "CLI001", 0, kKeep}, {"École Sainte-Anne", "CLI002", 0, kKeep}},
       3},
      {"Windows-1252 accents and the euro sign",
       "Boucherie B\xE9raud;CLI001;C\nSoci\xE9t\xE9 \x80uro;FOU001;F\n",
       {{"Boucherie Béraud", "CLI001", 0, kKeep}, {"Société €uro", "FOU001", 1, kKeep}},
       0},
      {"quoted fields hold separators, quotes and line breaks; semicolons win over commas",
       "\"Dupont, Fils & Cie\";CLI001;C\n\"Le \"\"Petit\"\" Zinc\";CLI002;C\n\"Garage\ndu Centre\";CLI003;C\n",
       {{"Dupont, Fils & Cie", "CLI001", 0, kKeep}, {"Le \"Petit\" Zinc", "CLI002", 0, kKeep},
        {"Garage du Centre", "CLI003", 0, kKeep}},
       0},
      {"a heading line, a line without name",
       "Raison sociale;Code;Type\n;CLI001;C\nBoulangerie;CLI002;C",
       {{"Raison sociale", "Code", 3, ImportSkip::Header}, {"", "CLI001", 0, ImportSkip::NoName},
        {"Boulangerie", "CLI002", 0, kKeep}},
       0},
      {"UTF-16 from a spreadsheet, tab separated",
       std::string("\xFF\xFE" "A\0\t\0C\0L\0I\0\x30\0\x30\0\x31\0\t\0C\0\n\0", 24),
       {{"A", "CLI001", 0, kKeep}},
       0},
      {"an unclosed quote runs to the end", "\"Sans fin;CLI001;C\nB;CLI002;C",
       {{"Sans fin;CLI001;C B;CLI002;C", "", 0, ImportSkip::TooFewFields}},
       0},
      {"nothing at all", "", {}, 0},
  };
  for (const auto& c : cases) {
    // No encoding is passed in: it is worked out from the bytes, and accented names come out alike
    // from UTF-8 and Windows-1252 input.
    const ContactImport import = ReadCsvText(c.bytes);
    EXPECT_EQ(Lines(import), c.expected) << c.what;
    EXPECT_EQ(import.emptyLines, c.emptyLines) << c.what;
  }
}

TEST(ReadCsvText, LineNumbersCountLinesInsideQuotes) {
  const ContactImport import = ReadCsvText("\"A\r\nB\";CLI001;C\r\n\r\nC;CLI002;C\n");
  ASSERT_EQ(import.lines.size(), 2u);
  EXPECT_EQ(import.lines[0].line, 1);
  EXPECT_EQ(import.lines[1].line, 4);
}

TEST(ValidateCodes, RefusesBadCodesAndSkipsKnownOrRepeatedOnes) {
  Store store;
  FillStore(store);
  ContactImport import = ReadCsvText(
      "Alpha;CLI002;C\n"
      "Beta;XCLI01;C\n"       // wrong client prefix
      "Gamma;FOU002;F\n"
      "Delta;CLI001;C\n"      // a contact has it
      "Epsilon;CLI002;C\n"    // the first line has it
      "Zeta;445710;I\n"       // an account code: good for either type
      "Eta;ZZZ999;I\n"        // no such account
      "Theta;URSSAF;T\n"      // never bad
      "Iota;CLI0001;C\n");    // seven characters
  // Names just the bad codes, in file order. CLI001 and the second CLI002 are skipped instead of
  // refused, so they are missing from the message.
  EXPECT_EQ(ValidateCodes(store, import), "Code comptabe XCLI01, ZZZ999, CLI0001  not valid");
  std::vector<std::pair<ImportSkip, bool>> states;
  for (const auto& l : import.lines) states.push_back({l.skip, l.badCode});
  const std::vector<std::pair<ImportSkip, bool>> expected{
      {kKeep, false}, {kKeep, true},  {kKeep, false}, {ImportSkip::CodeInUse, false}, {ImportSkip::DuplicateInFile, false},
      {kKeep, false}, {kKeep, true},  {kKeep, false}, {kKeep, true}};
  EXPECT_EQ(states, expected);
  EXPECT_EQ(std::string(ImportLineStatus(import.lines[3])[kLanguageFrench]), "ignorée : un contact a déjà ce code");
}

TEST(ContactImportData, EscapedRecordsRoundTripThroughTheServiceReading) {
  Store store;
  FillStore(store);
  ContactImport import = ReadCsvText(
      "\"Dupont, Fils & <Cie>\";CLI002;C\nMoulins d'Or;FOU002;F\nSans code;CLI001;C\n");
  // Must run before ContactImportData: it marks the third line, whose code contact 10 already has,
  // and that line is then left out. The empty message means that no code is bad, not that no line
  // is skipped.
  ASSERT_EQ(ValidateCodes(store, import), "");
  const RequestData data = ContactImportData(import);
  ASSERT_TRUE(data.Sendable());
  // A record is name, code and type joined by commas and closed by " ###". Markup characters are
  // escaped, but the comma inside the name is written as it is.
  EXPECT_EQ(data.str(),
            "<csv>Dupont, Fils &amp; &lt;Cie&gt;,CLI002,0 ###Moulins d&apos;Or,FOU002,1 ###</csv>");
  std::vector<ImportedContact> back;
  // The input is the same text with its XML escapes undone. Because the name has a comma of its
  // own, the fields have to be found from the right: type 0, code CLI002, and the rest is the
  // name.
  ASSERT_TRUE(ParseContactImportText("Dupont, Fils & <Cie>,CLI002,0 ###Moulins d'Or,FOU002,1 ###", back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].legalName, "Dupont, Fils & <Cie>");
  EXPECT_EQ(back[0].code, "CLI002");
  EXPECT_EQ(back[1].supplier, 1);
  // Refused in turn for a missing end mark, a type out of range, missing commas and a type that is
  // not a number.
  for (const char* bad : {"A,B,0", "A,B,7 ###", "AB0 ###", "A,B,x ###"})
    EXPECT_FALSE(ParseContactImportText(bad, back)) << bad;
  // Blank text is a valid import of nothing, and no record of the earlier calls is left in the
  // vector.
  EXPECT_TRUE(ParseContactImportText("  ", back));
  EXPECT_TRUE(back.empty());
}

TEST(ReadContactSheet, RowsOfTheFirstSheetAreLines) {
  Sheet sheet;
  sheet.Set(1, 1, Cell::MakeText("Raison sociale"));
  sheet.Set(1, 2, Cell::MakeText("Code"));
  sheet.Set(1, 3, Cell::MakeText("Type"));
  sheet.Set(2, 1, Cell::MakeText("Garage du Centre"));
  // This row has no type cell. Unlike a text line with one separator, it is still kept, as a
  // client.
  sheet.Set(2, 2, Cell::MakeText("CLI001"));
  sheet.Set(4, 1, Cell::MakeText("Trésor public"));
  // A number cell has to come out as plain "445710", without decimals, to match an account code.
  sheet.Set(4, 2, Cell::MakeNumber(445710));
  sheet.Set(4, 3, Cell::MakeText("I"));
  const ContactImport import = ReadContactSheet(sheet);
  EXPECT_EQ(Lines(import), (std::vector<Line>{{"Raison sociale", "Code", 3, ImportSkip::Header},
                                              {"Garage du Centre", "CLI001", 0, kKeep},
                                              {"Trésor public", "445710", 2, kKeep}}));
  EXPECT_EQ(import.lines[2].line, 4);
  EXPECT_EQ(import.emptyLines, 1);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(ReadContactFile, WorkbooksAreToldByTheirBytesNotTheirName) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmora_contact_files";
  // Also succeeds when the directory is already there.
  std::filesystem::create_directories(dir);
  WorkbookWriter book;
  ASSERT_TRUE(book.AddSheet("Contacts"));
  book.WriteText(1, 1, "Boulangerie Martin");
  book.WriteText(1, 2, "CLI001");
  book.WriteText(1, 3, "Client");
  book.WriteText(2, 1, "Trésor public");
  book.WriteNumber(2, 2, 445710);
  book.WriteText(2, 3, "Indifférent");
  const std::string named = (dir / "contacts.csv").string();  // a workbook under a CSV name
  std::string error;
  ASSERT_TRUE(book.SaveAs(named, error)) << error;
  ContactImport import;
  ASSERT_TRUE(ReadContactFile(named, import, error)) << error;
  // Shows which way the file was read: going by the name would have treated it as CSV text.
  EXPECT_EQ(import.encoding, "xlsx");
  EXPECT_EQ(Lines(import), (std::vector<Line>{{"Boulangerie Martin", "CLI001", 0, kKeep},
                                              {"Trésor public", "445710", 2, kKeep}}));
  EXPECT_FALSE(ReadContactFile((dir / "missing.csv").string(), import, error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmora
