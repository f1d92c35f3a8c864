/*
 * Checks the section parsers one by one with small hand-written payloads: how texts become
 * numbers, booleans, dates and UTF-8 strings, and what remains in the Store when something cannot
 * be read. Payloads are mostly built by wrapping a fragment with Xml, sometimes through helpers
 * such as Client, Job and RefreshSections. Each parser gets a Store and a payload, returns whether
 * the read succeeded and appends records to the Store's lists, which the tests then inspect.
 * Records read before a fault are kept, so most cases use a fresh Store. The last tests cover
 * oversized input and the folder help file, which is read from disk.
 */
#include "protocol/parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/store/payloads.h"

namespace velmora {
namespace {

using testing_payloads::Xml;

// A contact's required fields, without its name.
const std::string kClientRest =
    "<id>5</id><clientType>1</clientType><paymentMethod>2</paymentMethod><origin>0</origin>"
    "<status>1</status><supplier>0</supplier>";
// Has to be defined after kClientRest, because strings at namespace scope in one file are built in
// the order they are written.
const std::string kClientOk = "<legalName>Dupont</legalName>" + kClientRest;

std::string Client(const std::string& fields) { return "<client>" + fields + "</client>"; }

// Gives amount_1 to amount_12 as readable zeros, so that only the field under test can decide
// whether a budget is accepted.
std::string TwelveAmounts() {
  std::string a;
  for (int m = 1; m <= 12; ++m) {
    const std::string n = std::to_string(m);
    a += "<amount_" + n + ">0</amount_" + n + ">";
  }
  return a;
}

// How each conversion kind treats the same texts, through one field of each.
TEST(Parser, StrictAndLenientConversions) {
  // A strict field refuses the entry when its text cannot be converted; a lenient one takes 0 and
  // goes on. The whole text must convert, so "12abc" gives 0 and not 12, and "1.5" as an integer
  // gives 0 and not 1. "99999999999" does not fit an int but is a valid real.
  struct Case {
    const char* text;
    bool intOk;        // a strict integer accepts it
    int intValue;      // a lenient integer gives
    bool realOk;       // a strict real accepts it
    double realValue;  // a lenient real gives
  } cases[] = {
      {"12", true, 12, true, 12.0},
      {" -7 ", true, -7, true, -7.0},
      {"+3", true, 3, true, 3.0},
      {"1.5", false, 0, true, 1.5},
      {"-0.25", false, 0, true, -0.25},
      {"1e3", false, 0, true, 1000.0},
      {"", false, 0, false, 0.0},
      {"abc", false, 0, false, 0.0},
      {"1,5", false, 0, false, 0.0},
      {"12abc", false, 0, false, 0.0},
      {"99999999999", false, 0, true, 99999999999.0},
      {"nan", false, 0, false, 0.0},
      {"inf", false, 0, false, 0.0},
      {"-", false, 0, false, 0.0},
      {"+-5", false, 0, false, 0.0},
  };
  for (const Case& c : cases) {
    const std::string t = c.text;
    const std::string head = "<Budgets><budget><id>1</id><productandservice_id>2</productandservice_id>";
    // Budgets: distrib is a strict integer, total a strict real.
    Store s1;
    // The total is held at 1, so the result depends on distrib alone.
    EXPECT_EQ(ParseBudgets(s1, Xml(head + "<total>1</total>" + TwelveAmounts() + "<distrib>" + t +
                                   "</distrib><year>2012</year></budget></Budgets>")),
              c.intOk)
        << "strict int '" << t << "'";
    // The roles are swapped: distrib is fixed at 0 and total carries the text.
    Store s2;
    EXPECT_EQ(ParseBudgets(s2, Xml(head + "<total>" + t + "</total>" + TwelveAmounts() +
                                   "<distrib>0</distrib><year>2012</year></budget></Budgets>")),
              c.realOk)
        << "strict real '" << t << "'";
    // The list is empty if the expectation above has failed, and indexing it then would be
    // undefined.
    if (c.realOk && !s2.budgetList.empty()) {
      EXPECT_DOUBLE_EQ(s2.budgetList[0]->total, c.realValue);
    }

    // Bank lines: matched is a lenient integer, debit a lenient real.
    Store s3;
    // Has to succeed for each text in the table, "abc" and the empty one included, since a lenient
    // field cannot fail its row.
    ASSERT_TRUE(ParseBankflows(s3, Xml("<Bankflow><row><id>1</id><matched>" + t + "</matched><debit>" + t +
                                       "</debit></row></Bankflow>")));
    EXPECT_EQ(s3.bankflowList.at(0)->matched, c.intValue) << "lenient int '" << t << "'";
    EXPECT_DOUBLE_EQ(s3.bankflowList.at(0)->debit, c.realValue) << "lenient real '" << t << "'";
  }
}

TEST(Parser, BooleansAreTrueOnlyForExactlyOne) {
  struct Case {
    const char* text;
    bool value;
  } cases[] = {{"1", true}, {"0", false}, {"true", false}, {"11", false}, {"", false}};
  for (const Case& c : cases) {
    Store s;
    // The parse succeeds for the odd texts as well: "true" and "11" are read as false and do not
    // count as errors.
    ASSERT_TRUE(ParseScandocs(s, Xml(std::string("<Scandocs><doc><id>1</id><status>0</status><deleted>") + c.text +
                                     "</deleted></doc></Scandocs>")));
    EXPECT_EQ(s.scandocList.at(0)->deleted, c.value) << '"' << c.text << '"';
  }
}

// Builds a payload with a single contact; encoding is the name to declare, and the bytes in fields
// have to be written to suit the case.
std::string Clients(const std::string& fields, const char* encoding = "UTF-8") {
  return Xml("<Clients>" + Client(fields) + "</Clients>", encoding);
}

// The same texts in each encoding the service may declare; the section sign
// of the 8-bit text stands for the euro sign in €-fixed fields only.
TEST(Parser, TextsAreDecodedFromTheDeclaredEncoding) {
  // Shows the two kinds of text field side by side. The UTF-8 bytes C2 A7 become the euro sign E2
  // 82 AC in legalName but stay C2 A7 in town. A payload with no declaration is read as UTF-8, and
  // a byte order mark before the declaration is accepted. Some literals are split after an escape
  // because a following letter such as c would be taken as another hex digit.
  struct Case {
    std::string payload;
    std::string legalName;  // €-fixed
    std::string town;       // plain string
  } cases[] = {
      {Clients("<legalName>Caf\xE9 \xA7</legalName><town>\xA7 \xE9</town>" + kClientRest, "ISO-8859-1"),
       "Caf\xC3\xA9 \xE2\x82\xAC", "\xC2\xA7 \xC3\xA9"},
      {Clients("<legalName>\x80</legalName><town>\x80 \x9C</town>" + kClientRest, "windows-1252"),
       "\xE2\x82\xAC", "\xE2\x82\xAC \xC5\x93"},
      {Clients("<legalName>Caf\xC3\xA9 \xC2\xA7</legalName><town>\xC2\xA7</town>" + kClientRest),
       "Caf\xC3\xA9 \xE2\x82\xAC", "\xC2\xA7"},
      {Clients("<legalName>&#167;&#x20AC;&amp;</legalName>" + kClientRest, "iso-8859-1"),
       "\xE2\x82\xAC\xE2\x82\xAC&", ""},
      {"<answer><Clients>" + Client("<legalName>d\xC3\xA9" "claration</legalName>" + kClientRest) +
           "</Clients></answer>",
       "d\xC3\xA9" "claration", ""},
      {"\xEF\xBB\xBF" + Clients("<legalName>\xC3\xA9</legalName>" + kClientRest), "\xC3\xA9", ""},
      // A text of blanks alone is the text, not an empty one.
      {Clients("<legalName> </legalName><town>  </town>" + kClientRest, "ISO-8859-1"), " ", "  "},
      // Declared UTF-8 but written in 8 bits: the stray bytes are read as Windows-1252.
      {Clients("<legalName>Soci\xE9t\xE9 \xA7</legalName>" + kClientRest),
       "Soci\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", ""},
  };
  for (const Case& c : cases) {
    Store s;
    ASSERT_TRUE(ParseClients(s, c.payload)) << c.payload;
    // Stops before the first element is used if the contact was not stored.
    ASSERT_EQ(s.clientList.size(), 1u);
    EXPECT_EQ(s.clientList[0]->legalName, c.legalName) << c.payload;
    EXPECT_EQ(s.clientList[0]->town, c.town) << c.payload;
  }
}

// Each 8-bit encoding decodes by its own table, whatever the case and
// spelling of its name; only a name none of them has is refused.
TEST(Parser, EightBitTextsAreDecodedByTheirOwnTable) {
  // The same byte tells the tables apart: A4 is the euro sign under ISO-8859-15 and the currency
  // sign C2 A4 under latin1. Text declared ISO-8859-1 still reads 80 as the euro sign, as
  // Windows-1252 does, while under ISO-8859-2 the byte 9A stays a control character.
  struct Case {
    const char* encoding;
    const char* bytes;
    // A refusal depends on the name alone: "windows-1251" is rejected even though its text is a
    // plain "a".
    const char* town;  // nullptr: the payload is refused
  } cases[] = {
      {"ISO-8859-15", "\xA4 \xA6 \xBD \xE9", "\xE2\x82\xAC \xC5\xA0 \xC5\x93 \xC3\xA9"},
      {"latin-9", "\xBE", "\xC5\xB8"},
      {"iso_8859-15", "\xA8", "\xC5\xA1"},
      {"Windows-1250", "\x80 \x8A \xB9 \xE8", "\xE2\x82\xAC \xC5\xA0 \xC4\x85 \xC4\x8D"},
      {"CP1250", "\xA5 \x81", "\xC4\x84 \xC2\x81"},
      {"ISO-8859-2", "\xB1 \xA9 \xE8 \x9A", "\xC4\x85 \xC5\xA0 \xC4\x8D \xC2\x9A"},
      {"Latin2", "\xFF", "\xCB\x99"},
      {"WINDOWS-1252", "\x80 \x9C", "\xE2\x82\xAC \xC5\x93"},
      {"ISO-8859-1", "\xE9 \x80", "\xC3\xA9 \xE2\x82\xAC"},
      {"latin1", "\xA4", "\xC2\xA4"},
      {"US-ASCII", "plain", "plain"},
      {"ascii", "\xE9", "\xC3\xA9"},
      {"utf8", "\xC3\xA9", "\xC3\xA9"},
      {"ISO-8859-5", "\xE9", nullptr},
      {"windows-1251", "a", nullptr},
      {"latin", "a", nullptr},
  };
  for (const Case& c : cases) {
    Store s;
    // The required fields are present, so a failure can only come from the encoding.
    const bool ok = ParseClients(s, Clients(kClientOk + "<town>" + c.bytes + "</town>", c.encoding));
    EXPECT_EQ(ok, c.town != nullptr) << c.encoding;
    // The pointer is tested as well, because a refused name that was accepted by mistake would
    // otherwise lead to a comparison with a null text.
    if (ok && c.town) {
      ASSERT_EQ(s.clientList.size(), 1u);
      EXPECT_EQ(s.clientList[0]->town, c.town) << c.encoding;
    }
  }
}

TEST(Parser, RefusesUnknownEncodingsAndMalformedPayloads) {
  const std::string section = "<Clients>" + Client(kClientOk) + "</Clients>";
  // The last payload has a zero byte inside, so its length is given: 8 for the opening tag, 1 for
  // the zero, 10 for the section and 9 for the closing tag make 28. Without it the string would
  // end at the zero.
  const std::string payloads[] = {
      Xml(section, "UTF-16"),
      Xml(section, "KOI8-R"),
      Xml(section, ""),
      "<?xml version=\"1.0\" encoding=ISO-8859-1?><a>" + section + "</a>",
      "\xFF\xFE<\0a\0>\0",
      "",
      "not xml at all",
      "<answer><Clients>" + Client(kClientOk),
      "<answer><Clients></answer></Clients>",
      std::string("<answer>\0<Clients/></answer>", 28),
  };
  for (const std::string& p : payloads) {
    Store s;
    // Starts at a value the parser would not produce, so the 0 checked below proves that the
    // output is reset even when the payload is refused.
    int created = 99;
    EXPECT_FALSE(ParseClients(s, p, &created)) << p;
    EXPECT_EQ(created, 0);
  }
}

TEST(Parser, FailedEntryKeepsEarlierRecordsAndDropsTheOneBeingRead) {
  std::string noStatus = kClientOk;
  // Removes exactly the status element, 8 + 1 + 9 = 18 characters, and leaves the rest of the
  // contact valid.
  noStatus.erase(noStatus.find("<status>"), std::string("<status>1</status>").size());
  Store s;
  // Good, bad, good: one stored contact means that the entry being read was dropped and that
  // reading stopped there, before the third.
  EXPECT_FALSE(ParseClients(
      s, Xml("<Clients>" + Client(kClientOk) + Client(noStatus) + Client(kClientOk) + "</Clients>")));
  ASSERT_EQ(s.clientList.size(), 1u);
  EXPECT_EQ(s.clientList[0]->id, 5);
  EXPECT_FALSE(ParseClients(s, Xml("<Posts/>"))) << "a required section is missing";
}

TEST(Parser, ItemsAreTheFirstNamedChildAndEverySiblingAfterIt) {
  Store s;
  // The name of an item matters only for finding the first one. The "other" element before it is
  // passed over, "whatever" after it is read as a group, and the second Groups section is ignored.
  ASSERT_TRUE(ParseGroups(s, Xml("<Groups><other><id>1</id><name>before</name></other>"
                                 "<group><id>2</id><name>first</name></group>"
                                 "<whatever><id>3</id><name>after</name></whatever></Groups>"
                                 "<Groups><group><id>4</id><name>second section</name></group></Groups>")));
  ASSERT_EQ(s.groupList.size(), 2u);
  EXPECT_EQ(s.groupList[0]->name, "first");
  EXPECT_EQ(s.groupList[1]->name, "after");
}

TEST(Parser, FieldsAreFoundWhateverTheirOrderAndTheFirstOfTwoWins) {
  Store s;
  // The name appears twice and the id comes last, so the result can depend neither on position nor
  // on the last value winning.
  ASSERT_TRUE(ParseFuncSupports(s, Xml("<FuncSupports><fs><login>bob</login><name>Bob</name><name>Robert</name>"
                                       "<group_id>3</group_id><id>9</id></fs></FuncSupports>")));
  ASSERT_EQ(s.funcSupportList.size(), 1u);
  EXPECT_EQ(s.funcSupportList[0]->id, 9);
  EXPECT_EQ(s.funcSupportList[0]->group_id, 3);
  EXPECT_EQ(s.funcSupportList[0]->name, "Bob");
  EXPECT_EQ(s.funcSupportList[0]->login, "bob");
}

// An absent, empty or unreadable created id gives 0 and does not fail the parse.
TEST(Parser, CreatedIdsAreReadWhenPresentAndZeroOtherwise) {
  struct Case {
    std::string extra;
    int id;
  } cases[] = {{"<created_client_id>42</created_client_id>", 42},
               {"", 0},
               {"<created_client_id>x</created_client_id>", 0},
               {"<created_client_id/>", 0}};
  for (const Case& c : cases) {
    Store s;
    // Starts at -1 so that a 0 written by the parser differs from an output left alone.
    int created = -1;
    EXPECT_TRUE(ParseClients(s, Xml("<Clients>" + Client(kClientOk) + "</Clients>" + c.extra), &created));
    EXPECT_EQ(created, c.id) << c.extra;
  }
  Store s;
  int created = -1;
  EXPECT_TRUE(ParseScandocs(s, Xml("<scanned_doc_id>17</scanned_doc_id><Scandocs/>"), &created));
  EXPECT_EQ(created, 17) << "Docinfo is optional after an upload";
}

TEST(Parser, DocumentDateOnlyFromStatusOne) {
  Store s;
  // Taken before the parse; together with the Now() call after it, it brackets the moment the
  // parser must have used.
  const DateTime before = Now();
  ASSERT_TRUE(ParseScandocs(
      s, Xml("<Scandocs>"
             "<doc><id>1</id><status>0</status><date>2012-03-05</date><date_creation>0000-00-00</date_creation></doc>"
             "<doc><id>2</id><status>1</status><date>2012-03-05 14:07:09</date>"
             "<date_creation>2012-01-01</date_creation><name>Re\xC3\xA7u \xC2\xA7</name><invoice_id>8</invoice_id></doc>"
             "</Scandocs><Docinfo><info><id>1</id><doc_id>2</doc_id><client_id>0</client_id></info></Docinfo>")));
  ASSERT_EQ(s.scandocList.size(), 2u);
  const TScandoc& basket = *s.scandocList[0];
  // The first document does carry a date, but its status is 0, so neither the text nor the
  // converted value is filled in.
  EXPECT_EQ(basket.dateText, "");
  EXPECT_TRUE(basket.date.IsZero());
  EXPECT_GE(basket.date_creation.value, before.value - 1e-6) << "0000-00-00 reads as the moment of parsing";
  EXPECT_LE(basket.date_creation.value, Now().value + 1e-6);
  const TScandoc& dated = *s.scandocList[1];
  EXPECT_EQ(dated.dateText, "2012-03-05 14:07:09");
  EXPECT_EQ(dated.date, EncodeDateTime(2012, 3, 5, 14, 7, 9));
  EXPECT_EQ(dated.date_creation, EncodeDate(2012, 1, 1));
  EXPECT_EQ(dated.name, "Re\xC3\xA7u \xE2\x82\xAC");
  EXPECT_EQ(dated.invoice_id, 8);
  EXPECT_EQ(s.docExtraInfoList.size(), 1u);
  // Compares addresses: the lookup has to return the record held in scandocList.
  EXPECT_EQ(s.FindScandocByInvoice(8), &dated);
}

// A complete invoice or proposal line; %d takes the line id, which lets the tests tell the lines
// apart.
const char kJob[] = "<details>Pose</details><category_id>1</category_id><type_id>2</type_id><amount>10.5</amount>"
                    "<vat>20</vat><num>1</num><id>%d</id>";

std::string Job(int id, const std::string& extra = "") {
  // The fixed text takes 126 characters and an int at most 11, so 256 leaves room; snprintf would
  // cut a longer template short.
  char buf[256];
  std::snprintf(buf, sizeof buf, kJob, id);
  return "<job>" + std::string(buf) + extra + "</job>";
}

// Three cases: no proposal with two lines, proposal 5 with a line that must be ignored, and no
// proposal with no lines at all. The invoices themselves are kept in each case.
TEST(Parser, InvoiceLinesOnlyForInvoicesNotMadeFromAProposal) {
  Store s;
  ASSERT_TRUE(ParseInvoices(
      s, Xml("<Invoices>"
             "<invoice><id>1</id><proposal_id>0</proposal_id><jobs>" + Job(1) + Job(2) + "</jobs></invoice>"
             "<invoice><id>2</id><proposal_id>5</proposal_id><jobs>" + Job(3) + "</jobs></invoice>"
             "<invoice><id>3</id><proposal_id>0</proposal_id></invoice>"
             "</Invoices>")));
  ASSERT_EQ(s.invoiceList.size(), 3u);
  EXPECT_TRUE(s.invoiceList[0]->hasJobs);
  ASSERT_EQ(s.invoiceList[0]->jobs.size(), 2u);
  EXPECT_DOUBLE_EQ(s.invoiceList[0]->jobs[0]->amount, 10.5);
  EXPECT_EQ(s.invoiceList[0]->jobs[1]->id, 2);
  EXPECT_FALSE(s.invoiceList[1]->hasJobs);
  EXPECT_TRUE(s.invoiceList[1]->jobs.empty());
  EXPECT_TRUE(s.invoiceList[2]->jobs.empty());
  EXPECT_EQ(s.periodInvoiceList.size(), 3u);
}

TEST(Parser, ProposalLines) {
  const std::string good = "<proposal><id>1</id><client_id>3</client_id><number>P1</number></proposal>";
  Store s;
  ASSERT_TRUE(ParseProposals(
      s, Xml("<Proposals>" + good + "<proposal><id>2</id><client_id>3</client_id><jobs>" +
             Job(7, "<discount_type>1</discount_type>") + "</jobs></proposal></Proposals>")));
  ASSERT_EQ(s.proposalList.size(), 2u);
  EXPECT_TRUE(s.proposalList[0]->jobs.empty()) << "a proposal without jobs has an empty list";
  ASSERT_EQ(s.proposalList[1]->jobs.size(), 1u);
  EXPECT_EQ(s.proposalList[1]->jobs[0]->discount_type, 1);
  // The line gives a discount type but no value, and the missing value becomes 0 instead of
  // failing the entry.
  EXPECT_DOUBLE_EQ(s.proposalList[1]->jobs[0]->discount_value, 0.0) << "lenient";

  // A line without an amount spoils the whole entry; the proposals before stay.
  Store t;
  std::string noAmount = Job(8);
  noAmount.erase(noAmount.find("<amount>"), std::string("<amount>10.5</amount>").size());
  EXPECT_FALSE(ParseProposals(t, Xml("<Proposals>" + good + "<proposal><id>2</id><client_id>3</client_id><jobs>" +
                                     Job(7) + noAmount + "</jobs></proposal>" + good + "</Proposals>")));
  ASSERT_EQ(t.proposalList.size(), 1u);
  EXPECT_EQ(t.proposalList[0]->id, 1);
}

TEST(Parser, UnreadableMatchLinesAreSkipped) {
  Store s;
  // The first line has an unreadable debit and the third has no post_id. Both are dropped without
  // failing the section, unlike a bad entry among contacts or proposals.
  ASSERT_TRUE(ParseMatchings(
      s, Xml("<Matchings>"
             "<match debit=\"x\" credit=\"0\" scandoc_id=\"1\" bankflow_id=\"2\" folder_id=\"3\" post_id=\"4\"/>"
             "<match debit=\"5.5\" credit=\"0\" scandoc_id=\"1\" bankflow_id=\"2\" folder_id=\"3\" post_id=\"4\"/>"
             "<match debit=\"1\" credit=\"0\" scandoc_id=\"1\" bankflow_id=\"2\" folder_id=\"3\"/>"
             "</Matchings>")));
  ASSERT_EQ(s.matchLineList.size(), 1u);
  EXPECT_DOUBLE_EQ(s.matchLineList[0]->debit, 5.5);
  EXPECT_EQ(s.matchLineList[0]->post_id, 4);
}

TEST(Parser, UnreadableOpeningBalancesAreKeptWithoutPost) {
  Store s;
  int created = 0;
  // Unlike match lines, a bad row still adds a record here, so three rows give three entries.
  ASSERT_TRUE(ParseInitialPosts(
      s, Xml("<created_poste_id>3</created_poste_id><InitialPosts>"
             "<row id=\"1\" poste_id=\"10\" debit=\"5\" credit=\"0\"/>"
             "<row id=\"2\" poste_id=\"11\" debit=\"oops\" credit=\"7\"/>"
             "<row id=\"x\" poste_id=\"12\" debit=\"1\" credit=\"1\"/>"
             "</InitialPosts>"),
      &created));
  EXPECT_EQ(created, 3);
  ASSERT_EQ(s.initialPostList.size(), 3u);
  EXPECT_EQ(s.initialPostList[0]->poste_id, 10);
  EXPECT_EQ(s.initialPostList[1]->id, 2);
  // The post was readable as 11, yet it is 0: a row with a fault keeps the id read before it but
  // is not tied to a post.
  EXPECT_EQ(s.initialPostList[1]->poste_id, 0);
  EXPECT_DOUBLE_EQ(s.initialPostList[1]->credit, 0.0) << "nothing is read after the bad value";
  EXPECT_EQ(s.initialPostList[2]->poste_id, 0);
}

std::string RefreshSections(bool withInvoices) {
  std::string p = "<Scandocs><doc><id>1</id><status>0</status></doc></Scandocs>"
                  "<Docinfo><info><id>1</id><doc_id>1</doc_id><client_id>2</client_id></info></Docinfo>"
                  "<Bankflow><row><id>4</id></row></Bankflow>"
                  "<Journal><row><id>1</id><date_lettrage>0000-00-00</date_lettrage>"
                  "<date_creation>0000-00-00</date_creation></row>"
                  "<row><id>2</id><date_lettrage></date_lettrage></row>"
                  "<row><id>3</id><date_lettrage>2012-04-01</date_lettrage><tier_sasie>1</tier_sasie></row></Journal>"
                  "<Matchings/>"
                  "<Budgets/><InitialPosts/>";
  if (withInvoices) p += "<Invoices/>";
  return Xml(p);
}

// One payload without invoices satisfies the matching refresh and fails the period refresh, and
// the error text has to name the missing section. With the section added, even empty, the period
// refresh succeeds and leaves no error text.
TEST(Parser, MatchingRefreshNeedsNoInvoicesButPeriodRefreshDoes) {
  Store m;
  EXPECT_TRUE(ParseMatchingRefresh(m, RefreshSections(false)));
  Store p;
  EXPECT_FALSE(ParsePeriodRefresh(p, RefreshSections(false)));
  EXPECT_NE(p.parseErrorText.find("Invoices"), std::string::npos) << p.parseErrorText;
  EXPECT_EQ(p.journalList.size(), 3u) << "the sections before the missing one are read";
  Store q;
  EXPECT_TRUE(ParsePeriodRefresh(q, RefreshSections(true)));
  EXPECT_TRUE(q.parseErrorText.empty());
}

TEST(Parser, LetteringDateZeroMeansNotLettered) {
  Store s;
  const DateTime before = Now();
  // Passes the payload with invoices, so an additional section does not disturb a matching
  // refresh.
  ASSERT_TRUE(ParseMatchingRefresh(s, RefreshSections(true)));
  ASSERT_EQ(s.journalList.size(), 3u);
  // Zeros and an empty text both give a zero date here. Reading zeros as the present moment, as
  // date_creation does in the same row, would mark the row as lettered.
  EXPECT_TRUE(s.journalList[0]->date_lettrage.IsZero());
  EXPECT_GE(s.journalList[0]->date_creation.value, before.value - 1e-6) << "other dates read 0000-00-00 as now";
  EXPECT_TRUE(s.journalList[1]->date_lettrage.IsZero());
  EXPECT_EQ(s.journalList[2]->date_lettrage, EncodeDate(2012, 4, 1));
  EXPECT_TRUE(s.journalList[2]->tier_sasie);
}

TEST(Parser, RefreshFailureNamesTheValueAndStopsTheFollowingSections) {
  std::string payload = RefreshSections(true);
  // The search text is 5 + 4 + 1 + 5 = 15 characters long, and id 4 is used by the bank line
  // alone, so nothing else in the payload changes.
  payload.replace(payload.find("<row><id>4</id>"), 15, "<row><id>four</id>");
  Store s;
  EXPECT_FALSE(ParseMatchingRefresh(s, payload));
  EXPECT_NE(s.parseErrorText.find("'four'"), std::string::npos) << s.parseErrorText;
  EXPECT_NE(s.parseErrorText.find("Bankflow/id"), std::string::npos) << s.parseErrorText;
  // Documents and their extra information come before the bank lines and stay; the journal comes
  // after them and is not read.
  EXPECT_EQ(s.scandocList.size(), 1u);
  EXPECT_EQ(s.docExtraInfoList.size(), 1u);
  EXPECT_TRUE(s.bankflowList.empty());
  EXPECT_TRUE(s.journalList.empty());

  Store t;
  // A payload that is not XML has to leave an error text as well, not just return false.
  EXPECT_FALSE(ParseMatchingRefresh(t, "garbage"));
  EXPECT_FALSE(t.parseErrorText.empty());
}

TEST(Parser, InvoiceNumber) {
  struct Case {
    std::string body;
    bool ok;
    int number;
  } cases[] = {{"<invoice_number>42</invoice_number>", true, 42},
               {"", false, -1},
               {"<invoice_number>F42</invoice_number>", false, -1}};
  for (const Case& c : cases) {
    Store s;
    // On failure the output keeps its -1, unlike the created ids, which are set to 0.
    int number = -1;
    EXPECT_EQ(ParseInvoiceNumber(s, Xml(c.body), number), c.ok) << c.body;
    EXPECT_EQ(number, c.number);
  }
}

TEST(Parser, AccountCodesSetTheLoadedFlag) {
  Store s;
  int created = 0;
  // The tiers text "x" is unreadable on purpose: that field is lenient, so it becomes 0 and the
  // account code is still stored.
  ASSERT_TRUE(ParseAccountCodes(
      s, Xml("<created_acc_id>12</created_acc_id><AccountingCodes><acc><id>12</id><code>401000</code>"
             "<folder_id>1</folder_id><matching>0</matching><budget>0</budget><nosub>0</nosub>"
             "<tiers>x</tiers><debOrCred>1</debOrCred><dosier>QUJD</dosier></acc></AccountingCodes>"),
      &created));
  EXPECT_EQ(created, 12);
  EXPECT_TRUE(s.accountCodesLoaded);
  ASSERT_NE(s.FindAccountCode("401000"), nullptr);
  EXPECT_EQ(s.FindAccountCode("401000")->tiers, 0);
  // The text is kept as received, with no decoding.
  EXPECT_EQ(s.FindAccountCode("401000")->dosier, "QUJD");
}

TEST(Parser, BadInputNeverCrashes) {
  // Deep nesting, inside a field and around the sections.
  const int depth = 200000;
  // Far more levels than a call stack could be relied on to hold, so walking the elements or
  // freeing them by plain recursion could crash here.
  std::string deep;
  for (int i = 0; i < depth; ++i) deep += "<n>";
  deep += "x";
  for (int i = 0; i < depth; ++i) deep += "</n>";
  Store s;
  // Deep nesting is not an error in itself: the name is the text found inside the nested elements,
  // here "x".
  ASSERT_TRUE(ParseGroups(s, Xml("<Groups><group><id>1</id><name>" + deep + "</name></group></Groups>")));
  EXPECT_EQ(s.groupList.at(0)->name, "x");
  // Well formed, but it has no Groups section, so the answer is false and not a crash.
  EXPECT_FALSE(ParseGroups(s, Xml(deep)));
  // The same depth without closing tags, which makes the payload malformed at its very end.
  std::string unclosed;
  for (int i = 0; i < depth; ++i) unclosed += "<n>";
  EXPECT_FALSE(ParseGroups(s, Xml(unclosed)));

  // A huge text is just a long name.
  const std::string huge(8 << 20, 'a');
  // The name is 8 << 20 = 8,388,608 characters long; comparing sizes is enough to show that it was
  // not cut.
  Store t;
  ASSERT_TRUE(ParseGroups(t, Xml("<Groups><group><id>1</id><name>" + huge + "</name></group></Groups>")));
  EXPECT_EQ(t.groupList.at(0)->name.size(), huge.size());
}

// GoogleTest builds a new fixture for each test, so the store starts empty in both tests below.
class FolderHelpFile : public ::testing::Test {
 protected:
  // Reuses one file name, so each call replaces the content of the previous one and only the
  // latest path content can be tested.
  std::filesystem::path Write(const std::string& content) {
    const auto path = std::filesystem::path(::testing::TempDir()) / "velmora_folder_help.xml";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the parser opens it. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  Store store;
};

TEST_F(FolderHelpFile, ReadsVersionAndSheets) {
  const auto path = Write(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><help><version>3</version>"
      "<folder id=\"1\" name=\"BANQUE\"><title>Relev\xE9s</title><list><item>a</item><item>b</item></list>"
      "<content><p>p1</p></content></folder>"
      "<folder id=\"x\" name=\"ACHATS\"><title>t</title></folder></help>");
  // The return value is the version stated in the file; 3 here.
  EXPECT_EQ(LoadFolderHelp(store, path), 3);
  ASSERT_EQ(store.folderHelpList.size(), 2u);
  const TFolderHelp* bank = store.FindFolderHelp(1);
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->title, "Relev\xC3\xA9s");
  EXPECT_EQ(bank->items, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(bank->paragraphs, (std::vector<std::string>{"p1"}));
  // A sheet with an unreadable id is kept with id 0, and one without a list has no items.
  EXPECT_EQ(store.folderHelpList[1]->id, 0);
  EXPECT_TRUE(store.folderHelpList[1]->items.empty());
}

// Three failures in turn: no such file, a version that is not a number, and an unclosed root
// element.
TEST_F(FolderHelpFile, UnreadableFilesGiveMinusOneAndNoSheets) {
  EXPECT_EQ(LoadFolderHelp(store, std::filesystem::path(::testing::TempDir()) / "no_such_help.xml"), -1);
  EXPECT_EQ(LoadFolderHelp(store, Write("<help><version>v2</version><folder id=\"1\"/></help>")), -1);
  EXPECT_EQ(LoadFolderHelp(store, Write("<help><folder id=\"1\"/>")), -1);
  // Checked once after the three calls on the same store. The second file holds a well-formed
  // folder, so an empty list shows that a bad version keeps the sheets out too.
  EXPECT_TRUE(store.folderHelpList.empty());
}

}  // namespace
}  // namespace velmora
