// Contact commands on both stores, in-process over the seeded demo firm:
// who may change which contacts, the codes the service refuses whatever the
// client checked, and imports that are applied whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <tuple>

#include "protocol/answer.h"
#include "protocol/cp1252.h"
#include "protocol/envelope.h"
#include "protocol/parser.h"
#include "protocol/requestData.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "sales/contactRules.h"
#include "service/serviceCore.h"
#include "tests/support/demoService.h"
#include "tests/support/pgCluster.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Sends the contact commands 21 (create), 22 (modify), 24 (delete) and 25 (import) to the service
// core in process, and compares the codes and French messages that come back. SetUp starts a demo
// firm per store on first use and keeps it for the suite, so contacts created by one case remain
// for the others. Cases log in with command 1 to fill a Store, then pass it to Send again to have
// its contacts replaced by those of the answer. Refusals are followed by a new login into a second
// Store to see what the service kept.
class ServiceContacts : public ::testing::TestWithParam<SqlBackend> {
 protected:
  // One demo firm per store for the whole suite; each case works on
  // contacts of its own codes.
  static inline testing::DemoService demos[2];
  // An empty path means that no start has been tried for that store: 0 is SQLite, 1 is PostgreSQL.
  static inline fs::path folders[2];
  static inline std::string failures[2];

  testing::DemoService& demo() { return demos[GetParam() == SqlBackend::Postgres ? 1 : 0]; }

  void SetUp() override {
    const int i = GetParam() == SqlBackend::Postgres ? 1 : 0;
    // The path is filled in before the start, so a failure is recorded once and not tried again by
    // each case.
    if (folders[i].empty()) {
      folders[i] = fs::temp_directory_path() / ("velmora_contacts_" + std::to_string(std::random_device{}()));
      ServiceConfig config;
      std::string why;
      if (i == 1) {
        testing::PgCluster* cluster = testing::PgCluster::Shared(why);
        // SetUp recognises this beginning further down and skips the case; the two texts must stay
        // the same.
        if (cluster == nullptr) failures[i] = "PostgreSQL cannot start here: " + why;
        if (cluster != nullptr) config.dbPath = cluster->CreateDatabase(why);
        // Creating the database is expected to work once the cluster runs, so this reason leads to
        // a failure, not a skip.
        if (cluster != nullptr && config.dbPath.empty()) failures[i] = why;
      }
      if (failures[i].empty() && !demos[i].Start(folders[i], why, config)) failures[i] = why;
    }
    if (failures[i].starts_with("PostgreSQL cannot start")) GTEST_SKIP() << failures[i];
    ASSERT_TRUE(failures[i].empty()) << failures[i];
  }

  // Each firm stops before its folder goes. Emptying the paths makes a repeated run start new
  // firms.
  static void TearDownTestSuite() {
    for (int i = 0; i < 2; ++i) {
      demos[i].Stop();
      if (!folders[i].empty()) fs::remove_all(folders[i]);
      folders[i].clear();
      failures[i].clear();
    }
  }

  // Sends one command as that login and reads the answer into the store
  // the way the dispatcher does (contacts replaced).
  TAnswerHeader Send(const std::string& login, int command, const std::string& data, Store* store = nullptr,
                     int* created = nullptr, int activeSubscriber = 0) {
    Session s;
    s.loginName = login;
    s.loginPassword = login.starts_with("gestionnaire") ? demo().passwords().manager : demo().passwords().subscriber;
    s.activeSubscriberId = activeSubscriber;
    const ServiceReply reply = demo().core().HandleCommand(BuildEnvelope(s, nullptr, command, data));
    TAnswerHeader h;
    EXPECT_TRUE(ParseAnswerHeader(reply.body, h));
    // Brings the message to UTF-8, the encoding of the literals it is compared with.
    h.errMsg = ServiceTextToUtf8(h.errMsg);
    if (h.code == 0 && store != nullptr) {
      // A login's answer describes the whole subscriber, while the contact commands used here
      // return only the contact list, so the two need different parsers.
      if (command == 1) {
        EXPECT_TRUE(ParseLoginSubscriber(*store, h.data)) << store->parseErrorText;
      } else {
        // Replacing the list keeps the counts right: after one creation the store must hold before
        // + 1 contacts.
        store->ClearClients();
        EXPECT_TRUE(ParseClients(*store, h.data, created));
      }
    }
    return h;
  }

  static const TClient* ByCode(const Store& store, const std::string& code) {
    return ContactWithCode(store, code, 0);
  }
};

// The names in std::tie and the values in std::tuple pair up by position, so both lists must keep
// the same order. The type is 0 for a client, 1 for a supplier, 2 for either and 3 for a fiscal
// body.
TClient Contact(int type, std::string code, std::string name, std::string acc = "") {
  TClient c;
  std::tie(c.supplier, c.code_of_contact, c.legalName, c.acc) =
      std::tuple(type, std::move(code), std::move(name), std::move(acc));
  return c;
}

TEST_P(ServiceContacts, SubscriberCreatesModifiesAndDeletesItsContacts) {
  Store store;
  ASSERT_EQ(Send("boulangerie", 1, "", &store).code, 0);
  const size_t before = store.clientList.size();
  int created = 0;
  // The accent, angle brackets and ampersand check that the name survives both the XML and the
  // wire's character set.
  TClient c = Contact(kContactClient, "CLI801", "Épicerie <Fine> & Cie", "411000");
  c.town = "Annecy";
  // Id 0 goes with a creation; the service picks the real id, which comes back in created.
  ASSERT_EQ(Send("boulangerie", 21, BuildContactXml(c, 0), &store, &created).code, 0);
  ASSERT_GT(created, 0);
  ASSERT_EQ(store.clientList.size(), before + 1);
  const TClient* saved = store.FindClient(created);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->legalName, "Épicerie <Fine> & Cie");
  EXPECT_EQ(saved->acc, "411000");

  // A contact stored as "either" keeps that type through a modification.
  c = *saved;
  c.supplier = kContactEither;
  c.acc.clear();
  c.town = "Chambéry";
  // The result is looked up again by id, as the answer has replaced the contact objects.
  ASSERT_EQ(Send("boulangerie", 22, BuildContactXml(c, created), &store).code, 0);
  EXPECT_EQ(store.FindClient(created)->supplier, kContactEither);
  EXPECT_EQ(store.FindClient(created)->town, "Chambéry");

  ASSERT_EQ(Send("boulangerie", 24, ContactDeleteData(created), &store).code, 0);
  EXPECT_EQ(store.FindClient(created), nullptr);
  EXPECT_EQ(store.clientList.size(), before);
}

TEST_P(ServiceContacts, RefusesWhatTheEditorWouldRefuse) {
  Store store;
  ASSERT_EQ(Send("boulangerie", 1, "", &store).code, 0);
  // A seeded contact that serves twice below: its code is already taken, and the documents
  // attached to it block its deletion.
  const TClient* used = ByCode(store, "CLI001");
  ASSERT_NE(used, nullptr);
  // Each row breaks one rule, and the message is compared in full, so a change of wording in the
  // service must be made here too. In "CLI01 " the sixth character is a blank, which does not
  // count towards the six. Type 7 is written with RequestData directly, so only the fields that
  // row needs are sent.
  const struct {
    const char* what;
    int command;
    std::string data;
    int code;
    const char* message;
  } cases[] = {
      {"code of another contact", 21, BuildContactXml(Contact(0, "CLI001", "Doublon"), 0), kErrInvalid,
       "Le code contact « CLI001 » est déjà utilisé."},
      {"client code without the client prefix", 21, BuildContactXml(Contact(0, "XCLI01", "Préfixe"), 0),
       kErrInvalid, "Le code contact doit commencer par la valeur « CLI »."},
      {"five characters", 21, BuildContactXml(Contact(0, "CLI01 ", "Court"), 0), kErrInvalid,
       "Le code contact doit compter six caractères, sans blanc ni virgule."},
      {"supplier on the customers account", 21, BuildContactXml(Contact(1, "FOU801", "Compte", "411000"), 0),
       kErrInvalid, "Le code comptable d'un fournisseur doit appartenir aux familles Achats, Frais généraux ou "
                    "Frais de déplacement."},
      {"unknown account", 21, BuildContactXml(Contact(0, "CLI802", "Compte", "999999"), 0), kErrInvalid,
       "Le code comptable 999999 n'existe pas dans le plan comptable."},
      {"fiscal body without account", 21, BuildContactXml(Contact(3, "431000", "URSSAF"), 0), kErrInvalid,
       "Un tiers fiscal ou social doit avoir un code comptable."},
      {"blank name", 21, BuildContactXml(Contact(0, "CLI803", "  "), 0), kErrInvalid, "Raison sociale exigée"},
      {"unknown type", 21, RequestData().Text("legalName", "X").Int("supplier", 7).str(), kErrInvalid,
       "La valeur de supplier n'est pas valide."},
      {"a contact with invoices", 24, ContactDeleteData(used->id), kErrInvalid,
       "Ce contact ne peut pas être supprimé : des devis lui sont attachés."},
  };
  for (const auto& c : cases) {
    const TAnswerHeader h = Send("boulangerie", c.command, c.data);
    EXPECT_EQ(h.code, c.code) << c.what;
    EXPECT_EQ(h.errMsg, c.message) << c.what;
  }
}

TEST_P(ServiceContacts, ASubscriberReachesOnlyItsOwnContacts) {
  Store other;
  ASSERT_EQ(Send("menuiserie", 1, "", &other).code, 0);
  ASSERT_FALSE(other.clientList.empty());
  // The copy keeps the original name at hand for the comparison with a new login at the end.
  const TClient theirs = *other.clientList.back();
  TClient changed = theirs;
  changed.legalName = "Détourné";
  // With its own envelope a subscriber gets "not found" for another's contact, not a refusal of
  // rights, so the answer does not reveal that the id exists.
  EXPECT_EQ(Send("boulangerie", 22, BuildContactXml(changed, theirs.id)).code, kErrNotFound);
  EXPECT_EQ(Send("boulangerie", 24, ContactDeleteData(theirs.id)).code, kErrNotFound);
  // Nor through the envelope: naming another subscriber is refused.
  EXPECT_EQ(Send("boulangerie", 24, ContactDeleteData(theirs.id), nullptr, nullptr, other.currentSubscriber.id).code,
            kErrRight);
  Store again;
  ASSERT_EQ(Send("menuiserie", 1, "", &again).code, 0);
  ASSERT_NE(again.FindClient(theirs.id), nullptr);
  // Shows that the refused modification did not change the name.
  EXPECT_EQ(again.FindClient(theirs.id)->legalName, theirs.legalName);
  // A manager works on the subscribers of its group only.
  EXPECT_EQ(Send("gestionnaire2", 24, ContactDeleteData(theirs.id), nullptr, nullptr, other.currentSubscriber.id).code,
            kErrRight);
}

TEST_P(ServiceContacts, AnImportIsAppliedWholeOrNotAtAll) {
  Store store;
  ASSERT_EQ(Send("conseil", 1, "", &store).code, 0);
  const size_t before = store.clientList.size();
  // Wraps the list as the csv field of the request, so the cases below can write ampersands
  // unescaped.
  const auto csv = [](const std::string& text) { return RequestData().Text("csv", text).str(); };
  // A record is name, code and type, closed by " ###". Contacts are numbered from 1, so the bad
  // prefix of Beta is "contact 2" although Alpha and Gamma are valid. A code repeated within the
  // list is blamed on its second use: CLC904 is also "contact 2". A contact of type 2 must have an
  // account of the chart as its code.
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } refused[] = {
      {"one bad prefix among good lines", "Alpha, SA,CLC901,0 ###Beta,XXX902,1 ###Gamma,FOC903,1 ###",
       "Import refusé, aucun contact n'a été enregistré. contact 2 : Le code contact doit commencer par la valeur "
       "« FOC »."},
      {"a code already used", "Delta,CLC001,0 ###", "Import refusé, aucun contact n'a été enregistré. contact 1 : "
                                                    "le code CLC001 est déjà utilisé."},
      {"a code twice", "Eps,CLC904,0 ###Zeta,CLC904,0 ###",
       "Import refusé, aucun contact n'a été enregistré. contact 2 : le code CLC904 est déjà utilisé."},
      {"an either contact on no account", "Eta,ABCDEF,2 ###",
       "Import refusé, aucun contact n'a été enregistré. contact 1 : le code ABCDEF n'est pas un code comptable."},
      {"not the import's form", "Theta;CLC905;0", "La liste de contacts reçue n'est pas lisible : aucun contact n'a "
                                                  "été importé."},
  };
  for (const auto& r : refused) {
    const TAnswerHeader h = Send("conseil", 25, csv(r.text));
    EXPECT_EQ(h.code, kErrInvalid) << r.what;
    EXPECT_EQ(h.errMsg, r.message) << r.what;
  }
  Store unchanged;
  ASSERT_EQ(Send("conseil", 1, "", &unchanged).code, 0);
  // The valid records sent along with bad ones must not have been stored either.
  EXPECT_EQ(unchanged.clientList.size(), before);

  // One record of each type. The first name contains a comma, so the code and type must be taken
  // from the end of the record: "Dupont, Fils & Cie", then CLC910, then 0.
  ASSERT_EQ(Send("conseil", 25, csv("Dupont, Fils & Cie,CLC910,0 ###Scierie du Jura,FOC911,1 ###"
                                    "Salariés,421000,2 ###URSSAF Rhône-Alpes,URSSAF,3 ###"),
                 &store).code,
            0);
  EXPECT_EQ(store.clientList.size(), before + 4);
  const TClient* dupont = ByCode(store, "CLC910");
  ASSERT_NE(dupont, nullptr);
  EXPECT_EQ(dupont->legalName, "Dupont, Fils & Cie");
  // The import form has no field for an account, so the service fills it in by type: 411000 for a
  // client, 401000 for a supplier.
  EXPECT_EQ(dupont->acc, "411000");
  EXPECT_EQ(ByCode(store, "FOC911")->acc, "401000");
  // The code 421000 is itself an account, which is what lets this record through where ABCDEF was
  // refused.
  EXPECT_EQ(ByCode(store, "421000")->supplier, kContactEither);
  EXPECT_EQ(ByCode(store, "URSSAF")->supplier, kContactFiscalBody);
}

// Runs the cases once per store; the value also picks the slot used in the static arrays.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceContacts, ::testing::Values(SqlBackend::Sqlite, SqlBackend::Postgres),
                         [](const ::testing::TestParamInfo<SqlBackend>& p) {
                           return p.param == SqlBackend::Postgres ? "PostgreSQL" : "SQLite";
                         });

}  // namespace
}  // namespace velmora
