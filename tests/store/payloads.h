/*
 * Builds whole XML sign-in answers from text fragments kept as public fields. A test
 * default-constructs a struct, overwrites or empties a fragment, then calls Payload(), which joins
 * the fields as they stand at that moment, so changes must come before the call. Ids in one
 * fragment refer to records in another, and the JSON tests assert exact values from them, so an
 * edit here has to keep both in step.
 */
#pragma once
// Answer payloads for the store tests, written as the service writes them.
#include <string>

namespace velmora::testing_payloads {

// The encoding only goes into the declaration: the body's bytes are neither converted nor escaped,
// so a caller naming another encoding must supply bytes that fit it.
inline std::string Xml(const std::string& body, const char* encoding = "UTF-8") {
  return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?><answer>" + body + "</answer>";
}

// The parts of a subscriber sign-in answer a test may change or leave out.
struct SubscriberLogin {
  // The rows are out of date order: by start date the ids run 1, 3, 2. Row 2 has no status
  // element.
  std::string fiscalPeriods =
      "<row><id>1</id><date_start>2011-04-01</date_start><date_end>2012-03-31</date_end><status>1</status></row>"
      "<row><id>2</id><date_start>2013-04-01</date_start><date_end>2014-03-31</date_end></row>"
      "<row><id>3</id><date_start>2012-04-01</date_start><date_end>2013-03-31</date_end><status>0</status></row>";
  std::string clients =
      "<Clients><client><id>5</id><legalName>Dupont</legalName><clientType>1</clientType>"
      "<paymentMethod>2</paymentMethod><origin>0</origin><status>1</status><supplier>0</supplier></client></Clients>";
  // The legal name holds a two-byte UTF-8 character. A hex escape swallows the hex digits that
  // follow it, so the character after \xA7 must not be one; `<` ends it here.
  std::string subscriber =
      "<Subscriber><id>3</id><group_id>4</group_id><legalname>ACME \xC2\xA7</legalname><logo>1</logo>"
      "<financial_start_date>2012-04-01</financial_start_date><capital>1000.5</capital>"
      "<ext16>x16</ext16><journal_code9>J9</journal_code9></Subscriber>";
  // The VAT rates share this field, so emptying it drops them together with the account code.
  std::string accountCodes =
      "<AccountingCodes><acc><id>1</id><code>401000</code><folder_id>1</folder_id><matching>0</matching>"
      "<budget>0</budget><nosub>0</nosub><debOrCred>1</debOrCred></acc></AccountingCodes>"
      "<VATLIST><vat>20</vat><vat>5.5</vat></VATLIST>";
  std::string archive =
      "<Archive helpversion=\"4\"><Folder id=\"1\" desc=\"Achats\"><Folder id=\"11\" desc=\"Fournitures\"/>"
      "<Folder id=\"12\" desc=\"Services\"/></Folder><Folder id=\"2\" desc=\"Ventes\"/></Archive>";
  // Points at document 1 and bank row 9, both written directly in Payload(), and at folder 1 of
  // the archive.
  std::string matchings =
      "<Matchings><match debit=\"10\" credit=\"0\" scandoc_id=\"1\" bankflow_id=\"9\" folder_id=\"1\" "
      "post_id=\"2\"/></Matchings>";
  std::string initialPosts = "<InitialPosts><row id=\"1\" poste_id=\"2\" debit=\"100\" credit=\"0\"/></InitialPosts>";

  std::string Payload() const {
    // The parts spelled out here cannot be changed through a field. Of the documents, 1 is dated
    // within period 3 (2012-04-01 to 2013-03-31), 2 falls in period 2, and 3 lies in no period but
    // has status 0.
    return Xml("<FiscalPeriod>" + fiscalPeriods + "</FiscalPeriod>" +
               "<ProductAndServices><product><accountingCode>600000</accountingCode><id>2</id>"
               "<parent_id>0</parent_id><name>Achats</name></product></ProductAndServices>" +
               clients + "<Budgets/>" +
               "<Scandocs>"
               "<doc><id>1</id><status>1</status><date>2012-05-01</date></doc>"
               "<doc><id>2</id><status>2</status><date>2013-05-01</date></doc>"
               "<doc><id>3</id><status>0</status><date>2001-01-01</date></doc>"
               "</Scandocs>"
               "<Docinfo><info><id>1</id><doc_id>1</doc_id><client_id>5</client_id></info></Docinfo>"
               "<Proposals/>"
               "<Invoices><invoice><id>1</id><day_creation>2012-06-01</day_creation></invoice></Invoices>" +
               subscriber + "<Bankflow><row><id>9</id><date1>2012-05-02</date1></row></Bankflow>" +
               "<Journal><row><id>1</id></row></Journal>" + accountCodes + archive + matchings + initialPosts +
               "<Categories><category><id>1</id><parent_id>0</parent_id><unittype>1</unittype></category>"
               "</Categories>");
  }
};

// A functional support's sign-in answer.
struct ManagerLogin {
  std::string groups = "<Groups><group><id>4</id><name>Paris</name></group></Groups>";
  std::string funcSupports =
      "<FuncSupports><fs><id>1</id><group_id>4</group_id><name>Marie</name><login>marie</login></fs></FuncSupports>";
  std::string groupId = "<group_id>4</group_id>";
  std::string fsname = "<fsname>Marie</fsname>";
  // The masking test searches the JSON for this password, so the same word in another fragment
  // would make it fail.
  std::string subscribers =
      "<Subscribers><subscriber><id>3</id><login>acme</login><password>secret</password></subscriber>"
      "<subscriber><id>6</id></subscriber></Subscribers>";
  // Copied from a fresh SubscriberLogin, so changes a test makes to its own SubscriberLogin do not
  // show up here.
  std::string accountCodes = SubscriberLogin().accountCodes;
  std::string archive = SubscriberLogin().archive;
  std::string activityCodes = "<ActivityCodes><naf code=\"62.01Z\" desc=\"Programmation\"/></ActivityCodes>";

  std::string Payload() const {
    return Xml(groups + funcSupports + groupId + fsname + subscribers + accountCodes + archive + activityCodes);
  }
};

}  // namespace velmora::testing_payloads
