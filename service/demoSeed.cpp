/*
 * Fills a database with invented but coherent accounting data: three small firms in SeedDemo, or
 * one firm of a chosen size in SeedLargeSubscriber. Shared reference rows come first, then each
 * subscriber's row, its login and its own data, in an order where every step finds the ids that
 * earlier steps stored. SeedState carries those ids and the random sequence from step to step. For
 * a document the path runs from its row and stored PDF to its extra information, bank line, match
 * lines and journal rows, whose debits and credits BookingRows works out. Each run writes its rows
 * in one transaction, committed only after every step has returned true.
 */
#include "service/demoSeed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include "protocol/cp1252.h"
#include "protocol/vdate.h"
#include "sales/totals.h"
#include "service/answerWriter.h"
#include "service/commands/bank.h"
#include "service/demoLogo.h"
#include "service/recordTables.h"
#include "service/storedFiles.h"
#include "shell/listSort.h"

namespace velmora {
namespace {

// A fixed sequence, so that every demo database is the same.
struct Rng {
  // The state uses all 32 bits and wraps on overflow, which unsigned arithmetic defines. The same
  // starting value therefore gives the same draws everywhere, and adding, removing or reordering
  // one draw shifts all the later ones of that subscriber.
  uint32_t s;
  uint32_t Next() {
    s = s * 1664525u + 1013904223u;
    // The low eight bits are dropped because, with a modulus that is a power of two, they repeat
    // after short cycles; the lowest bit would simply alternate between 0 and 1.
    return s >> 8;
  }
  // Both ends are included: Range(1, 3) takes the remainder by 3 and gives 1, 2 or 3. hi must not
  // be lo - 1, since the divisor would then be zero; this is what an empty list turned into
  // Range(0, size - 1) would cause.
  int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
};

std::string S(long long v) { return std::to_string(v); }
// Rounds to the cent, halves away from zero, before formatting, so that a double such as 495.0 +
// 105.6 does not carry its binary remainder into a column or a printed amount.
std::string R(double v) { return FormatReal(std::round(v * 100.0) / 100.0); }

// Prints the three parts as they are passed, without carrying into the next month: a day of 30 + 2
// comes out as 32. A caller that adds days must keep the sum inside the month, or go through the
// date functions as SeedSales does for its deadlines.
std::string Day(int y, int m, int d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// Standard base64 with padding. Each group of three bytes is packed into 24 bits and cut into four
// 6-bit indexes into the alphabet: "Com" is 43 6F 6D, giving 16, 54, 61, 45 and so "Q29t". An
// empty input gives an empty string, as neither the loop nor a tail branch applies.
std::string Base64(std::string_view in) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    // The casts to uint8_t matter because char may be signed: a byte of 0x80 or more would
    // otherwise extend its sign over the other bytes of the group.
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    out += a[v >> 18], out += a[(v >> 12) & 63], out += a[(v >> 6) & 63], out += a[v & 63];
  }
  // At most two bytes are left after the loop. One byte fills two characters and is padded with
  // "==", two bytes fill three characters and are padded with "="; the unused low bits are zero.
  if (i + 1 == in.size()) {
    uint32_t v = uint8_t(in[i]) << 16;
    out += a[v >> 18], out += a[(v >> 12) & 63], out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
    out += a[v >> 18], out += a[(v >> 12) & 63], out += a[(v >> 6) & 63], out += '=';
  }
  return out;
}

// One row of the chart as SeedReference writes it. The same table also serves FamilyOf, which
// files a document under the folder of its account, so changing a folder here moves the demo
// documents too.
struct AccountSeed {
  const char* code;
  const char* desc;
  int folder;  // the sub-type; its tens digit is the document family
  // Flags copied unchanged to the columns of the same names. In debOrCred the table gives 1 to
  // expenses and to clients, 2 to sales and to suppliers, and 0 to accounts that move both ways,
  // such as the bank.
  int matching, budget, nosub, tiers, debOrCred;
  // Text, not a number: "no", "any", or one fixed rate such as "20".
  const char* vat;
};

// A French general chart, reduced to what a small company uses.
const AccountSeed kAccounts[] = {
    {"101300", "Capital souscrit, appelé, versé", 81, 0, 0, 1, 0, 2, "no"},
    {"108000", "Compte de l'exploitant", 81, 0, 0, 1, 0, 0, "no"},
    {"164000", "Emprunts auprès des établissements de crédit", 52, 1, 1, 1, 0, 2, "no"},
    {"218300", "Matériel de bureau et matériel informatique", 83, 1, 1, 0, 0, 1, "any"},
    {"401000", "Fournisseurs", 11, 0, 0, 1, 1, 2, "no"},
    {"411000", "Clients", 41, 0, 0, 1, 1, 1, "no"},
    {"421000", "Personnel - rémunérations dues", 71, 0, 0, 1, 1, 2, "no"},
    {"431000", "Sécurité sociale", 72, 0, 0, 1, 1, 2, "no"},
    {"437000", "Autres organismes sociaux", 73, 0, 0, 1, 1, 2, "no"},
    {"445510", "TVA à décaisser", 61, 1, 0, 1, 0, 2, "no"},
    {"445620", "TVA déductible sur immobilisations", 61, 0, 0, 1, 0, 1, "no"},
    {"445660", "TVA déductible sur autres biens et services", 61, 0, 0, 1, 0, 1, "no"},
    {"445670", "Crédit de TVA à reporter", 61, 0, 0, 1, 0, 1, "no"},
    {"445710", "TVA collectée", 61, 0, 0, 1, 0, 2, "no"},
    {"455000", "Associés - comptes courants", 52, 1, 0, 1, 0, 0, "no"},
    {"512100", "Banque principale", 51, 0, 0, 1, 0, 0, "no"},
    {"512200", "Banque secondaire", 51, 0, 0, 1, 0, 0, "no"},
    {"512300", "Compte sur livret", 51, 0, 0, 1, 0, 0, "no"},
    {"530000", "Caisse", 51, 0, 0, 1, 0, 0, "no"},
    {"580000", "Virements internes", 51, 0, 0, 1, 0, 0, "no"},
    {"601000", "Achats de matières premières", 12, 1, 1, 0, 0, 1, "any"},
    {"604000", "Achats de sous-traitance", 13, 1, 1, 0, 0, 1, "20"},
    {"606100", "Fournitures non stockables (eau, énergie)", 22, 1, 1, 0, 0, 1, "20"},
    {"606400", "Fournitures administratives", 26, 1, 1, 0, 0, 1, "20"},
    {"607000", "Achats de marchandises", 11, 1, 1, 0, 0, 1, "any"},
    {"613200", "Locations immobilières", 21, 1, 1, 0, 0, 1, "20"},
    {"616000", "Primes d'assurance", 24, 1, 1, 0, 0, 1, "no"},
    {"622600", "Honoraires", 25, 1, 1, 0, 0, 1, "20"},
    {"622700", "Frais d'actes et de contentieux", 83, 1, 1, 0, 0, 1, "any"},
    {"625100", "Voyages et déplacements", 31, 1, 1, 0, 0, 1, "any"},
    {"625600", "Missions", 32, 1, 1, 0, 0, 1, "any"},
    {"625700", "Réceptions", 33, 1, 1, 0, 0, 1, "10"},
    {"626000", "Frais postaux et de télécommunications", 23, 1, 1, 0, 0, 1, "20"},
    {"627000", "Services bancaires et assimilés", 51, 1, 1, 0, 0, 1, "no"},
    {"635100", "Impôts directs (CFE)", 62, 1, 1, 0, 0, 1, "no"},
    {"641000", "Rémunérations du personnel", 71, 1, 1, 0, 0, 1, "no"},
    {"645000", "Charges de sécurité sociale", 72, 1, 1, 0, 0, 1, "no"},
    {"646000", "Cotisations sociales personnelles de l'exploitant", 72, 1, 1, 0, 0, 1, "no"},
    {"661100", "Intérêts des emprunts et dettes", 52, 1, 1, 0, 0, 1, "no"},
    {"695000", "Impôts sur les bénéfices", 63, 1, 1, 0, 0, 1, "no"},
    {"706000", "Prestations de services", 41, 1, 1, 0, 0, 2, "any"},
    {"707000", "Ventes de marchandises", 41, 1, 1, 0, 0, 2, "any"},
    {"709000", "Rabais, remises et ristournes accordés", 42, 1, 0, 0, 0, 1, "any"},
    // Administrative: documents filed without money moving (minutes, statutes).
    {"900000", "Documents administratifs", 82, 1, 0, 0, 0, 0, "no"},
};

struct FolderSeed {
  int id;
  const char* desc;
};
// The top folders, written with parent 0. Their ids are the tens digits of the sub-types, so a
// ninth family would take id 9 and sub-types 91 and up.
const FolderSeed kFamilies[] = {{1, "Achats"}, {2, "Frais généraux"}, {3, "Frais de déplacement"},
                                {4, "Ventes"}, {5, "Banque"},         {6, "Impôts"},
                                {7, "Social"}, {8, "Juridique"}};
// The parent is never stored here: SeedReference gets it as id / 10, so 52 goes under 5. An id
// must therefore keep two digits and begin with an existing family.
const FolderSeed kSubTypes[] = {
    {11, "Marchandises"},   {12, "Matières premières"}, {13, "Sous-traitance"},       {21, "Loyers"},
    {22, "Énergie"},        {23, "Télécommunications"}, {24, "Assurances"},           {25, "Honoraires"},
    {26, "Fournitures"},    {31, "Transports"},          {32, "Hébergement"},          {33, "Restauration"},
    {41, "Factures clients"}, {42, "Avoirs clients"},    {51, "Relevés bancaires"},    {52, "Emprunts"},
    {61, "TVA"},            {62, "CFE"},                 {63, "Impôt sur les sociétés"}, {71, "Salaires"},
    {72, "URSSAF"},         {73, "Retraite"},            {81, "Statuts"},              {82, "Assemblées"},
    {83, "Contrats"}};

const char* kNaf[][2] = {{"10.71C", "Boulangerie et boulangerie-pâtisserie"},
                         {"16.23Z", "Fabrication de charpentes et d'autres menuiseries"},
                         {"43.32A", "Travaux de menuiserie bois et PVC"},
                         {"47.11B", "Commerce d'alimentation générale"},
                         {"56.10A", "Restauration traditionnelle"},
                         {"62.01Z", "Programmation informatique"},
                         {"69.20Z", "Activités comptables"},
                         {"70.22Z", "Conseil pour les affaires et autres conseils de gestion"},
                         {"71.11Z", "Activités d'architecture"},
                         {"86.21Z", "Activité des médecins généralistes"}};

// SeedContacts draws a row with Range(0, 9) and uses the same index in kAreaCodes, so the two
// tables must keep ten rows in the same order. SubscriberSeed::town is an index into this table as
// well.
const char* kTowns[][2] = {{"69002", "Lyon"},       {"75011", "Paris"},  {"13001", "Marseille"},
                           {"33000", "Bordeaux"},   {"31000", "Toulouse"}, {"44000", "Nantes"},
                           {"67000", "Strasbourg"}, {"59000", "Lille"},  {"35000", "Rennes"},
                           {"38000", "Grenoble"}};
// Read with an index modulo 8 here and in kLastNames; shortening either list means changing that
// modulus where contacts and subscribers are inserted.
const char* kFirstNames[] = {"Camille", "Julien", "Élodie", "Thomas", "Chloé", "Nicolas", "Léa", "Antoine"};
const char* kLastNames[] = {"Martin", "Bernard", "Dubois", "Durand", "Lefèvre", "Moreau", "Simon", "Laurent"};

// Expense families of a purchase document, with their account and VAT rate.
struct ExpenseSeed {
  const char* code;
  int family;
  double vat;
  const char* label;
};
// SeedActivity picks a row with Range(0, 9), so the list must keep ten entries or that call must
// change. Each code also has to be in kAccounts, for its sub-type, and among the top posts of
// SeedPosts, for its post id.
const ExpenseSeed kExpenses[] = {{"607000", 1, 20, "Achat marchandises"},
                                 {"601000", 1, 5.5, "Matières premières"},
                                 {"613200", 2, 20, "Loyer du local"},
                                 {"606100", 2, 20, "Facture d'électricité"},
                                 {"626000", 2, 20, "Abonnement téléphone et internet"},
                                 {"622600", 2, 20, "Honoraires comptables"},
                                 {"625100", 3, 10, "Billet de train"},
                                 {"625700", 3, 10, "Repas d'affaires"},
                                 {"635100", 6, 0, "Cotisation foncière des entreprises"},
                                 {"645000", 7, 0, "Cotisations URSSAF"}};

// Pure ASCII, with accented letters as \'e9 escapes of the declared code page. That is why this
// text is stored as it is, while the folder help has to be converted first.
const char* kWhatsNewRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red24\\green70\\blue120;}"
    "\\f0\\fs28\\cf1\\b Nouveaut\\'e9s de la version 2.05\\b0\\cf0\\par\\fs20\\par"
    "\\bullet  Pointage plus rapide des documents avec les lignes bancaires.\\par"
    "\\bullet  Import des relev\\'e9s bancaires au format Excel.\\par"
    "\\bullet  D\\'e9claration de TVA CA3 pr\\'e9remplie.\\par"
    "\\bullet  Sauvegarde des documents sur votre ordinateur.\\par}";

// A sheet per document type: what the type holds, and what remains to do.
std::string FolderHelpXml() {
  struct Help {
    int id;
    const char* name;
    const char* title;
    std::vector<const char*> items;
    std::vector<const char*> todo;
  };
  // One sheet for each family, under the same id as in kFamilies. A family added there gets no
  // sheet until a row is added here.
  const Help helps[] = {
      {1, "ACHATS", "Factures d'achat de marchandises et de matières",
       {"Factures fournisseurs de marchandises", "Factures de matières premières", "Sous-traitance",
        "Avoirs fournisseurs", "Bons de livraison signés"},
       {"Classer chaque facture dès réception, avec son montant TTC et son échéance.",
        "Joindre l'avoir à la facture qu'il corrige.", "Signaler au cabinet les factures payées en espèces."}},
      {2, "FRAIS GÉNÉRAUX", "Charges de fonctionnement de l'entreprise",
       {"Loyers et charges locatives", "Électricité, gaz et eau", "Téléphone et internet",
        "Assurances", "Honoraires et fournitures de bureau"},
       {"Vérifier chaque mois les prélèvements automatiques.",
        "Conserver les contrats d'abonnement dans le dossier permanent."}},
      {3, "DÉPLACEMENTS", "Frais de déplacement, de mission et de réception",
       {"Billets de train et d'avion", "Notes d'hôtel", "Notes de restaurant", "Indemnités kilométriques"},
       {"Indiquer sur chaque note le motif et les personnes invitées.",
        "Les repas seuls sur le lieu de travail ne sont pas déductibles."}},
      {4, "VENTES", "Factures émises aux clients",
       {"Factures clients", "Avoirs clients", "Factures de l'outil de facturation", "Relances"},
       {"Suivre les échéances et relancer les impayés après trente jours.",
        "Les factures de l'outil de facturation sont classées ici d'office."}},
      {5, "BANQUE", "Relevés, contrats et frais bancaires",
       {"Relevés mensuels", "Contrats d'emprunt", "Tableaux d'amortissement", "Frais et commissions"},
       {"Pointer toutes les lignes du relevé avant la clôture de l'exercice.",
        "Transmettre le tableau d'amortissement de chaque nouvel emprunt."}},
      {6, "IMPÔTS", "Déclarations et avis d'imposition",
       {"Déclarations de TVA", "Avis de cotisation foncière (CFE)", "Impôt sur les sociétés", "Taxes diverses"},
       {"Respecter les dates de dépôt : le 19 du mois pour la TVA mensuelle.",
        "Déposer chaque avis dès réception pour préparer l'échéancier."}},
      {7, "SOCIAL", "Paie et organismes sociaux",
       {"Bulletins de paie", "Déclarations sociales nominatives", "URSSAF", "Caisses de retraite et prévoyance"},
       {"Conserver les bulletins de paie sans limite de durée.",
        "Prévenir le cabinet de toute embauche avant la prise de poste."}},
      {8, "JURIDIQUE", "Vie juridique de la société",
       {"Statuts et leurs mises à jour", "Procès-verbaux d'assemblée", "Extrait Kbis", "Contrats et baux"},
       {"Approuver les comptes dans les six mois de la clôture.",
        "Ranger les statuts et les baux dans le dossier permanent."}}};
  // The header announces ISO-8859-1 although the string is built in UTF-8: the text matches its
  // header only after the conversion that SeedReference applies before storing it.
  std::string x = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><FolderHelp><version>1</version>";
  for (const auto& h : helps) {
    x += "<folder id=\"" + S(h.id) + "\" name=\"";
    // The texts go through AppendEscaped while the tags are appended directly. A text added with a
    // plain += would break the document as soon as it held an ampersand or an angle bracket.
    AppendEscaped(x, h.name);
    x += "\"><title>";
    AppendEscaped(x, h.title);
    x += "</title><list>";
    for (const char* item : h.items) {
      x += "<item>";
      AppendEscaped(x, item);
      x += "</item>";
    }
    x += "</list><content>";
    for (const char* p : h.todo) {
      x += "<p>";
      AppendEscaped(x, p);
      x += "</p>";
    }
    x += "</content></folder>";
  }
  x += "</FolderHelp>";
  return x;
}

bool Exec(SqlStatement& st) { return st.Run(); }

// The chart, VAT rates, folders, activity codes and the texts: shared by
// every subscriber. Seeded once.
bool SeedReference(SqlConnection& conn) {
  {
    // The chart stands for the whole set: when it has any row, the rates, folders, activity codes
    // and texts are taken as present too. This holds because they are all written in the caller's
    // one transaction, and it lets SeedLargeSubscriber run on a database that SeedDemo has already
    // filled.
    SqlStatement q(conn, "SELECT COUNT(*) FROM account_codes");
    if (q.Step() && q.Int(0) > 0) return true;
  }
  // A RowInserter ties values to columns by position alone. Any column added or moved in the list
  // has to be added or moved in the Insert call as well, here and in every other seeder below.
  RowInserter acc(conn, AccountCodeTable(),
                  {"code", "desc", "cname", "folder_id", "matching", "budget", "nosub", "tiers", "debOrCred", "vat",
                   "dosier"});
  for (const auto& a : kAccounts) {
    // Plain ASCII: the notes travel base64-encoded, byte for byte.
    std::string note = std::string("Compte ") + a.code + " : pieces justificatives a conserver dix ans.";
    // The description is given twice, once for desc and once for cname. Insert returns the new
    // row's id, and the code here takes zero or less as a failure.
    if (acc.Insert({a.code, a.desc, a.desc, S(a.folder), S(a.matching), S(a.budget), S(a.nosub), S(a.tiers),
                    S(a.debOrCred), a.vat, Base64(note)}) <= 0)
      return false;
  }
  for (const char* rate : {"0", "2.1", "5.5", "10", "20"}) {
    SqlStatement q(conn, "INSERT INTO vat_rates (rate) VALUES (?)");
    q.Bind(1, rate);
    if (!Exec(q)) return false;
  }
  // One counter runs through both loops: the eight families take positions 0 to 7 and the
  // twenty-five sub-types go on from 8 to 32, so the order of the two tables is the order of the
  // folders.
  int position = 0;
  for (const auto& f : kFamilies) {
    SqlStatement q(conn, "INSERT INTO folders (id, parent_id, \"desc\", position) VALUES (?, 0, ?, ?)");
    q.Bind(1, f.id).Bind(2, f.desc).Bind(3, position++);
    if (!Exec(q)) return false;
  }
  for (const auto& f : kSubTypes) {
    // The parent comes from integer division: 51 / 10 gives 5, which the loop above has already
    // inserted.
    SqlStatement q(conn, "INSERT INTO folders (id, parent_id, \"desc\", position) VALUES (?, ?, ?, ?)");
    q.Bind(1, f.id).Bind(2, f.id / 10).Bind(3, f.desc).Bind(4, position++);
    if (!Exec(q)) return false;
  }
  RowInserter naf(conn, ActivityCodeTable(), {"code", "desc"});
  for (const auto& n : kNaf)
    if (naf.Insert({n[0], n[1]}) <= 0) return false;
  {
    // The build number 205 goes with the "version 2.05" in the title of kWhatsNewRtf; change the
    // two together.
    SqlStatement q(conn, "INSERT INTO whats_new (build, rtf) VALUES (205, ?)");
    q.BindBlob(1, kWhatsNewRtf);
    if (!Exec(q)) return false;
  }
  {
    SqlStatement q(conn, "INSERT INTO folder_help (id, version, content) VALUES (1, 1, ?)");
    // Converted to code page 1252 so that the bytes agree with the ISO-8859-1 header. The two
    // encodings give the French accented letters used in these sheets the same codes, so a reader
    // may take either one.
    q.BindBlob(1, Utf8ToCp1252(FolderHelpXml()));
    if (!Exec(q)) return false;
  }
  return true;
}

// Returns the account's folder, which is the two-digit sub-type: "607000" gives 11 and "706000"
// gives 41. The comparison goes through string_view so that it looks at the characters and not at
// the pointers. A code that is not in the chart gives 0.
int FamilyOf(const char* code) {
  for (const auto& a : kAccounts)
    if (std::string_view(a.code) == code) return a.folder;
  return 0;
}

// Holds borrowed pointers only. SeedLargeSubscriber puts login.c_str() in it, so the string must
// outlive the seed; the others are literals.
struct SubscriberSeed {
  const char* login;
  const char* legalname;
  // Copied to the subscriber's accounting_type column. The seeders test it for 7 only, the type
  // with accrual accounts, where entries are booked before they are paid and then lettered; 0 and
  // 6 follow the same path as each other.
  int accountingType;
  // Which of SeedDemo's two groups the firm belongs to, 1 or 2; it is not a database id.
  // InsertSubscriber gets the real id separately, so SeedLargeSubscriber may leave 0 here.
  int group;
  const char* naf;
  int town;
  const char* siren;
  const char* codeClient;
  const char* codeSupplier;
};

// The legal form code that the firm's name ends with, so that its printed
// invoices name the right form: 1 EURL, 2 SARL, 6 SAS.
const char* LegalTypeOf(std::string_view legalname) {
  // The leading space makes the form a separate word, so a name that merely ends in those letters
  // does not count. "Conseil Lefèvre SAS" gives 6 and "Menuiserie Dubois EURL" gives 1.
  if (legalname.ends_with(" EURL")) return "1";
  if (legalname.ends_with(" SAS")) return "6";
  // SARL has no test of its own: it comes out here, along with any name that ends in neither of
  // the forms above.
  return "2";
}

// Inserts a subscriber's permanent file; returns its id.
long long InsertSubscriber(SqlConnection& conn, const SubscriberSeed& s, long long groupId, int year, bool logo) {
  const char* postal = kTowns[s.town][0];
  const char* town = kTowns[s.town][1];
  // A nine-digit siren followed by a five-digit establishment number makes the fourteen digits of
  // a siret, so "812345674" becomes "81234567400017".
  std::string siret = std::string(s.siren) + "00017";
  // The longest positional list of all. Names and values run to dozens of entries, several of them
  // adjacent "1"s, so a slip of one place would still insert and only show later as wrong data;
  // count both sides when changing either.
  RowInserter ins(conn, SubscriberTable(),
                  {"group_id", "vattype", "company_legal_type", "login", "legalname", "siret", "rcs", "vat_num",
                   "capital", "manager_social_status", "naf", "bank_accounting_number", "bank_code_number",
                   "bank_branch_code_number", "bank_rib", "bank_address_street", "bank_name",
                   "bank_address_postalcode", "bank_address_town", "address1", "address2", "postalcode", "town",
                   "country", "phone", "fax", "email", "website", "contactname", "contactprename", "origin_of_vat",
                   "clients_country_type", "financial_start_date", "financial_end_date", "proposal_num",
                   "invoice_num", "invoice_deadline_type", "accounting_firm_name", "accounting_firm_address",
                   "accounting_firm_phone", "status", "origin", "comments", "date_creation", "internal_invoice",
                   "accounting_type", "contractant", "logo", "iban", "swift", "ext1", "ext2", "ext3", "ext15",
                   "ext16", "client_code", "supplier_code", "journal_code1", "journal_code2", "journal_code3",
                   "journal_code4", "journal_code5", "journal_code6", "journal_code7", "journal_code8",
                   "journal_code9"});
  std::string domain = std::string(s.login) + ".example.fr";
  // The financial dates run from 1 January of the previous year to 31 December of this one,
  // covering both periods that SeedSubscriberData creates. The logo column only says that a logo
  // exists: the caller has to store the image itself once it knows the id returned here.
  return ins.Insert({S(groupId), "1", LegalTypeOf(s.legalname), s.login, s.legalname, siret, std::string("RCS ") + town + " " + s.siren,
                     std::string("FR32") + s.siren, "10000", "1", s.naf, "00012345678", "30004", "00823", "42",
                     "12 rue de la République", "BNP Paribas", postal, town, "8 place du Marché", "", postal, town,
                     "France", "04 78 12 34 56", "", std::string("contact@") + domain, std::string("www.") + domain,
                     kLastNames[s.town % 8], kFirstNames[s.town % 8], "1", "1", Day(year - 1, 1, 1),
                     Day(year, 12, 31), "1", "1", "2", "Cabinet Durand & Associés", "5 quai Jules Courmont, 69002 Lyon",
                     "04 72 00 00 00", "2", "3", "Dossier de démonstration (montants en €).", Day(year - 1, 1, 1) + " 09:00:00",
                     "1", S(s.accountingType), "0", logo ? "1" : "0", "FR7630004008230001234567842", "BNPAFRPPXXX",
                     "Fabrication et vente au détail.", "Gérant et deux salariés.", "Clientèle locale de particuliers.",
                     "Merci de votre confiance.", "TVA non applicable sur les acomptes.", s.codeClient, s.codeSupplier,
                     "ACHAT", "VENTE", "FRAISG", "DEPLAC", "BANQUE", "IMPOTS", "SOCIAL", "CAISSE", "CCOURA"});
}

// What the seeding steps of one subscriber share. SeedPosts fills the posts and SeedContacts the
// contacts, and the later steps read them, so the order of calls in SeedSubscriberData matters.
// The connection and the core are references and must outlive it.
struct SeedState {
  SeedState(SqlConnection& c, ServiceCore& k, long long s) : conn(c), core(k), subscriber(s) {}
  SqlConnection& conn;
  ServiceCore& core;
  long long subscriber = 0;
  // Account code to the id of its top-level post. It is read with operator[], which gives 0 for a
  // code that has no post and also adds that code to the map; this is why functions that only look
  // up posts still take a non-const state.
  std::map<std::string, long long> postByCode;
  // Ids in the order of insertion. The code lists on the next line run parallel to them, so one
  // index gives a contact's id and its code.
  std::vector<long long> clients, suppliers;
  // Each must grow together with its id list, as SeedContacts does, because SeedActivity reads
  // both with the same index.
  std::vector<std::string> clientCodes, supplierCodes;
  std::map<long long, std::string> contactNames;
  // A default start, which SeedLargeSubscriber keeps. SeedDemo replaces it for each firm so that
  // their documents differ.
  Rng rng{12345};
};

bool SeedPosts(SeedState& st) {
  struct PostSeed {
    const char* code;
    const char* name;
    double vat;
  };
  const PostSeed tops[] = {{"607000", "Achats de marchandises", 20}, {"601000", "Matières premières", 5.5},
                           {"613200", "Loyer", 20},                  {"606100", "Énergie", 20},
                           {"626000", "Téléphone et internet", 20},  {"616000", "Assurances", 0},
                           {"622600", "Honoraires comptables", 20},  {"625100", "Déplacements", 10},
                           {"625700", "Réceptions", 10},             {"635100", "CFE", 0},
                           {"641000", "Salaires", 0},                {"645000", "Charges sociales", 0},
                           {"706000", "Prestations de services", 20}, {"707000", "Ventes de marchandises", 5.5},
                           {"512100", "Banque principale", 0},       {"530000", "Caisse", 0},
                           {"455000", "Compte courant d'associé", 0}, {"411000", "Clients", 0},
                           {"401000", "Fournisseurs", 0},            {"445710", "TVA collectée", 0},
                           {"445660", "TVA déductible", 0},          {"900000", "Archives juridiques", 0}};
  RowInserter ins(st.conn, PostTable(), {"subscriber_id", "accountingCode", "parent_id", "name", "comment", "vat"});
  for (const auto& p : tops) {
    // The parent is "0" for a top post. Its id is recorded just below because the sub-posts and
    // all the bookings refer to it.
    long long id = ins.Insert({S(st.subscriber), p.code, "0", p.name, "", R(p.vat)});
    if (id <= 0) return false;
    st.postByCode[p.code] = id;
  }
  // Sub-posts reuse their parent's account code, so they are left out of postByCode: storing them
  // would overwrite the parent's id and move the bookings to the last sub-post. They are inserted
  // second because they need those parent ids.
  const PostSeed subs[] = {{"607000", "Marchandises revendues", 20}, {"607000", "Emballages", 20},
                           {"706000", "Prestations France", 20},     {"706000", "Prestations export", 0},
                           {"626000", "Téléphone mobile", 20}};
  for (const auto& p : subs)
    if (ins.Insert({S(st.subscriber), p.code, S(st.postByCode[p.code]), p.name, "Sous-poste", R(p.vat)}) <= 0)
      return false;
  return true;
}

// The demo's contacts: clients of a small French company, its suppliers, and
// the fiscal and social bodies and the associate it books on their own
// accounts (their code is that account).
const char* kClientNames[] = {"Transports Girard",    "Imprimerie Lambert", "Hôtel du Parc",     "Café de la Gare",
                              "Atelier Bonnet",       "Cabinet Chevalier",  "Fromagerie Gautier", "Traiteur Robin",
                              "Agence Clément",       "Librairie Mercier",  "Pharmacie Blanc",   "Garage Fournier",
                              "Mairie de Villeurbanne", "Camping Les Pins", "Restaurant L'Ardoise", "Crèche Les Lutins",
                              "Dupont & Fils SARL",   "Mme Sophie Perrin"};
// The order counts for the first three: SeedShowcase books its instalment on the first and its
// split invoice on the second, and SeedSharedPayment its energy invoices on the third.
const char* kSupplierNames[] = {"Moulins Bourgeois", "Metro Cash & Carry", "EDF Entreprises", "Orange Business",
                                "AXA Assurances",    "Bureau Vallée",      "Würth France",    "Manutan",
                                "Total Énergies",    "La Poste Pro",       "SNCF Voyageurs",  "Électricité Roux"};
// Telephone area of each demo town (kTowns order).
const char* kAreaCodes[] = {"04", "01", "04", "05", "05", "02", "03", "03", "02", "04"};

std::string MailDomain(std::string_view name) {
  // The folded name (lower case, accents on their base letter) keeps its
  // letters and digits.
  std::string out;
  for (char c : TextSortKey(name)) {
    // Only the part of the key before its first zero byte is used; whatever follows it is not part
    // of the folded name.
    if (c == '\0') break;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
  }
  // Cut to twenty characters before the ending is added. "Café de la Gare" becomes
  // "cafedelagare.fr".
  return out.substr(0, 20) + ".fr";
}

bool SeedContacts(SeedState& st, const char* clientCode, const char* supplierCode, int count) {
  RowInserter ins(st.conn, ClientTable(),
                  {"subscriber_id", "legalName", "clientType", "paymentMethod", "address1", "address2", "postalCode",
                   "town", "country", "origin", "phone", "fax", "email", "contactName", "contactPrename", "webSite",
                   "status", "comments", "vats", "supplier", "code_of_contact", "acc"});
  for (int i = 0; i < count; ++i) {
    // The pattern repeats every five contacts: three clients, then two suppliers. The 30 contacts
    // of a demo firm are thus 18 clients and 12 suppliers, exactly the lengths of the two name
    // lists, so no name is used twice.
    const bool supplier = i % 5 >= 3;  // two in five are suppliers
    const int town = st.rng.Range(0, 9);
    // The number of contacts of this kind so far. It picks the next name and the code, so clients
    // and suppliers are counted apart although one loop creates both.
    const size_t n = (supplier ? st.suppliers.size() : st.clients.size());
    std::string name = supplier ? kSupplierNames[n % std::size(kSupplierNames)] : kClientNames[n % std::size(kClientNames)];
    // Taken from the name before any number is added to it, so repeated names share one mail
    // domain.
    const std::string domain = MailDomain(name);
    // How often the name list has been used up. The nineteenth client has n = 18, so 18 / 18 = 1
    // and it becomes "Transports Girard 2". This only comes into play with the larger counts of
    // SeedLargeSubscriber.
    const size_t round = n / (supplier ? std::size(kSupplierNames) : std::size(kClientNames));
    if (round > 0) name += " " + S(static_cast<long long>(round) + 1);
    char code[16];
    // The first supplier of a firm with prefix "FOU" gets "FOU001". The modulus keeps the number
    // at three digits: the thousandth contact of a kind gets 000 and the one after it 001 again.
    std::snprintf(code, sizeof code, "%s%03d", supplier ? supplierCode : clientCode, static_cast<int>((n + 1) % 1000));
    char phone[32];
    // Each pair starts at its own offset and its modulus stops it at 98, so there are two digits
    // whatever i is: contact 0 ends in 10 20 30 40.
    std::snprintf(phone, sizeof phone, "%s %02d %02d %02d %02d", kAreaCodes[town], 10 + i % 89, 20 + i % 79,
                  30 + i % 69, 40 + i % 59);
    // Four of these values are random draws. Items in braces are evaluated from left to right,
    // which keeps their order fixed; as ordinary function arguments their order would be up to the
    // compiler and the data could differ between builds.
    long long id = ins.Insert({S(st.subscriber), name, S(st.rng.Range(1, 4)), S(st.rng.Range(1, 3)),
                               S(st.rng.Range(1, 120)) + " avenue Jean Jaurès", i % 4 == 1 ? "Bâtiment B" : "",
                               kTowns[town][0], kTowns[town][1], "France", S(st.rng.Range(1, 8)), phone, "",
                               (supplier ? "factures@" : "compta@") + domain, kLastNames[i % 8], kFirstNames[i % 8],
                               "www." + domain, S(i % 3 == 2 ? 2 : 1),
                               i % 7 == 0 ? "Paiement à 30 jours, escompte 2 €" : "",
                               "FR" + S(10 + i % 89) + S(400000000 + i * 7919), supplier ? "1" : "0", code,
                               supplier ? "401000" : "411000"});
    if (id <= 0) return false;
    // Keeps the name with its round number, because the labels of open bank lines must name the
    // contact just as the contacts list does.
    st.contactNames[id] = name;
    (supplier ? st.suppliers : st.clients).push_back(id);
    (supplier ? st.supplierCodes : st.clientCodes).push_back(code);
  }
  // These are inserted but not added to the client and supplier lists, so no random invoice is
  // ever drawn for the tax office or the associate. The type goes to the supplier column, where
  // ordinary contacts have 0 or 1.
  const struct {
    const char* name;
    const char* account;  // also its code
    int type;             // 2 either way, 3 fiscal or social body
    const char* town;
    const char* postal;
  } others[] = {{"URSSAF Rhône-Alpes", "431000", 3, "Lyon", "69003"},
                {"SIE Lyon Centre", "445510", 3, "Lyon", "69002"},
                {"Associé - compte courant", "455000", 2, "Lyon", "69002"}};
  for (const auto& o : others)
    if (ins.Insert({S(st.subscriber), o.name, "0", "1", "", "", o.postal, o.town, "France", "0", "", "", "", "", "",
                    "", "1", "", "", S(o.type), o.account, o.account}) <= 0)
      return false;
  return true;
}

// A catalogue a small French firm keeps: categories at their VAT rate, each
// article with its unit price as typed (a point, two decimals), its unit and
// its code.
bool SeedCatalogue(SeedState& st, std::vector<std::pair<long long, double>>& articles) {
  // Categories and articles share one table: a category has parent 0, no price and unit 0, and an
  // article has its category's id as parent.
  RowInserter ins(st.conn, CategoryTable(),
                  {"subscriber_id", "parent_id", "name", "comment", "vat", "retailPrice", "unittype"});
  struct Item {
    const char* name;
    const char* price;
    int unit;  // 1 pièce, 2 kg, 3 heure, 4 litre, 5 mètre, 6 m², 7 Km, 8 Tonne
    const char* code;
  };
  struct Cat {
    const char* name;
    double vat;
    const char* code;
    std::vector<Item> items;
  };
  const Cat cats[] = {
      {"Prestations de conseil", 20, "CONS",
       {{"Heure de conseil", "85.00", 3, "CONS-H"},
        {"Journée d'intervention", "600.00", 1, "CONS-J"},
        {"Frais de déplacement", "0.60", 7, "CONS-KM"}}},
      {"Boulangerie", 5.5, "BOUL",
       {{"Baguette tradition", "1.20", 1, "BOUL-BAG"},
        {"Pain de campagne (800 g)", "4.20", 1, "BOUL-CAM"},
        {"Farine de seigle", "2.40", 2, "BOUL-FAR"}}},
      {"Pâtisserie et viennoiserie", 5.5, "PAT",
       {{"Croissants (lot de 10)", "11.50", 1, "PAT-CRO"},
        {"Gâteau sur commande (8 parts)", "32.00", 1, "PAT-GAT"}}},
      {"Menuiserie sur mesure", 10, "MEN",
       {{"Pose de parquet chêne", "45.00", 6, "MEN-PAR"},
        {"Plinthe sapin", "6.80", 5, "MEN-PLI"},
        {"Main-d'œuvre d'atelier", "52.00", 3, "MEN-MO"},
        {"Vernis incolore", "24.50", 4, "MEN-VER"}}},
      {"Livraison", 20, "LIV",
       {{"Livraison à domicile", "15.00", 1, "LIV-DOM"},
        {"Évacuation des gravats", "38.00", 8, "LIV-GRA"}}},
  };
  for (const auto& c : cats) {
    // The category goes in before its articles because they need its id. The short code is kept in
    // the comment column, for articles too.
    long long cat = ins.Insert({S(st.subscriber), "0", c.name, c.code, R(c.vat), "", "0"});
    if (cat <= 0) return false;
    for (const Item& i : c.items) {
      long long a = ins.Insert({S(st.subscriber), S(cat), i.name, i.code, R(c.vat), i.price, S(i.unit)});
      if (a <= 0) return false;
      // The id and the price are handed on as a pair, so that SeedSales can write a line's amount
      // without parsing the text again.
      articles.push_back({a, std::strtod(i.price, nullptr)});
    }
  }
  return true;
}

// Needs the contacts and the catalogue. Proposals use clients 0 to 3 and invoices use the client
// whose index is their month, up to 10, so at least eleven clients must exist; the 30 contacts of
// a demo firm give 18.
bool SeedSales(SeedState& st, int year, const std::vector<std::pair<long long, double>>& articles) {
  RowInserter prop(st.conn, ProposalTable(), {"subscriber_id", "client_id", "number", "date", "status", "responsible"});
  RowInserter inv(st.conn, InvoiceTable(),
                  {"subscriber_id", "client_id", "proposal_id", "number", "deadline", "status", "day_creation",
                   "invoice_type", "ex1", "ex2", "responsible"});
  RowInserter job(st.conn, JobTable(),
                  {"owner_kind", "owner_id", "details", "category_id", "type_id", "amount", "vat", "num",
                   "discount_type", "discount_value", "id1", "id2"});
  // A line from the catalogue: its category (id1) and article (id2), the
  // article's unit price and name, the category's rate; no post.
  SqlStatement entry(st.conn, "SELECT parent_id, vat, name FROM categories WHERE id = ?");
  // Adds count lines to a proposal (kind 1) or an invoice (kind 2), each for a random article in a
  // quantity from 1 to 8. A count of 0 adds nothing and succeeds, which the invoice made from a
  // proposal relies on.
  auto lines = [&](int kind, long long owner, int count) {
    for (int n = 1; n <= count; ++n) {
      // The articles must not be empty, since Range would then divide by zero; SeedSubscriberData
      // seeds the catalogue first for this reason.
      const auto& a = articles[static_cast<size_t>(st.rng.Range(0, static_cast<int>(articles.size()) - 1))];
      const int qty = st.rng.Range(1, 8);
      // The statement is used again for each line, so it has to be reset before a new id is bound.
      entry.Reset();
      entry.Bind(1, static_cast<int64_t>(a.first));
      if (!entry.Step()) return false;
      const std::string category = S(entry.Int(0)), vat = R(entry.Real(1)), name = entry.Text(2);
      // The second line of each owner gets a discount of type 2 with value 5, so a document with
      // fewer than two lines has none.
      const bool discount = n == 2;
      if (job.Insert({S(kind), S(owner), name, "0", "0", R(a.second), vat, S(qty), discount ? "2" : "0",
                      discount ? "5" : "0", category, S(a.first)}) <= 0)
        return false;
    }
    return true;
  };
  // Proposals in every status, numbered as the service numbers them; the
  // first is accepted and invoiced.
  std::vector<long long> proposals;
  const int proposalStatus[] = {2, 1, 0, 3};
  for (int i = 0; i < 4; ++i) {
    // Proposals fall on the 10th of months 1, 4, 7 and 10, numbered 1 to 4, with the status taken
    // from the list above.
    long long id = prop.Insert({S(st.subscriber), S(st.clients[static_cast<size_t>(i)]), S(i + 1),
                                Day(year, 1 + i * 3, 10), S(proposalStatus[i]), "Gérant"});
    if (id <= 0 || !lines(1, id, 3)) return false;
    proposals.push_back(id);
  }
  // Invoices in every status, the sent ones numbered 1, 2, 3... in date
  // order as the client numbers them (the counter holds the last one): two
  // paid (the second partly, see SeedPartlyPaidInvoice), a sent invoice and
  // the credit note that corrects it, and a provisional invoice and credit
  // note dated after them, ready to be sent.
  struct Invoice {
    bool fromProposal;
    int month, day, status, type;
    const char* number;
    int lines;
  };
  // The numbers are relied on elsewhere: SeedPartlyPaidInvoice looks up "2" and SeedShowcase looks
  // up "3". Provisional rows have an empty number because they have not been sent. The first row
  // has no lines of its own, as it refers to the accepted proposal.
  const Invoice invoices[] = {{true, 2, 15, 3, 0, "1", 0},  {false, 4, 15, 3, 0, "2", 3}, {false, 6, 15, 2, 0, "3", 2},
                              {false, 7, 10, 2, 1, "4", 1}, {false, 9, 15, 0, 0, "", 3},  {false, 10, 5, 0, 1, "", 1}};
  for (const Invoice& v : invoices) {
    // Thirty days are added to the date's day count, so month ends carry over: 15 April gives 15
    // May, and 15 February gives 17 March, or 16 March in a leap year.
    const std::string deadline = ToIsoDate(DateTime(EncodeDate(year, v.month, v.day).value + 30));
    long long id = inv.Insert({S(st.subscriber), S(st.clients[static_cast<size_t>(v.month)]),
                               v.fromProposal ? S(proposals[0]) : "0", v.number, deadline, S(v.status),
                               Day(year, v.month, v.day), S(v.type), "", "", "Gérant"});
    if (id <= 0 || !lines(2, id, v.lines)) return false;
  }
  // The 4 is the highest number in the table above. Adding a sent invoice there means raising it
  // here, or the next invoice sent would take a number already in use.
  SqlStatement counter(st.conn, "INSERT INTO invoice_numbers (subscriber_id, last_number) VALUES (?, 4)");
  counter.Bind(1, static_cast<int64_t>(st.subscriber));
  return counter.Run();
}

struct PeriodIds {
  long long closed = 0, open = 0;
};

// What a period's documents are written with: the documents, their extra
// information, the bank lines that paid them, their bookings and matchings.
struct DocumentRows {
  explicit DocumentRows(SqlConnection& conn)
      : doc(conn, ScandocTable(),
            {"subscriber_id", "name", "subtype_id", "category_id", "date_creation", "status", "comment", "number",
             "accstatus", "deleted", "validated", "engage", "date", "invoice_id", "file_size"}),
        info(conn, DocinfoTable(),
             {"subscriber_id", "doc_id", "client_id", "comment", "name", "doc_type", "number", "amount", "vat", "date1",
              "date2", "transtype", "dosier"}),
        bank(conn, BankflowTable(),
             {"subscriber_id", "fiscal_period_id", "date1", "debit", "credit", "balance", "matched", "source", "label",
              "comment"}),
        jr(conn, JournalTable(),
           {"subscriber_id", "fiscal_period_id", "date", "doctype", "scandoc_id", "category_id", "credit", "debit",
            "label", "date_creation", "vat", "date_lettrage", "parent_id", "acc", "client_id", "transaction_type",
            "tier_sasie"}),
        match(conn, MatchTable(),
              {"subscriber_id", "fiscal_period_id", "debit", "credit", "scandoc_id", "bankflow_id", "folder_id",
               "post_id"}) {}
  // One set of inserters serves all the documents of a subscriber, in both periods. Their column
  // orders differ on one point that is easy to miss: bank and match take debit before credit, jr
  // takes credit before debit.
  RowInserter doc, info, bank, jr, match;
};

// One line of a document's booking.
struct Booking {
  std::string acc;
  // The id of the post, written to category_id. It is separate from acc because a contact's row
  // carries the contact's own code as account but the post of the clients or suppliers account.
  long long post;
  double debit, credit;
  int vatKind;  // 0 an amount, 1 VAT, 2 the document on the contact's account
  // The contact's id on rows booked to a contact, 0 on the others. InsertBookings also sets the
  // tier flag from it.
  long long client;
  // An empty lettrage means the row is not lettered yet; it is stored as the zero date.
  std::string date, lettrage;
};

bool InsertBookings(RowInserter& jr, const std::string& sub, const std::string& per, int family, long long doc,
                    const std::string& label, const std::string& created, bool sale, const std::vector<Booking>& rows) {
  // Stops at the first row that fails and leaves the earlier ones in place. That is harmless
  // because false goes up to the seeding entry point, which then returns without committing.
  for (const Booking& r : rows) {
    if (r.debit == 0 && r.credit == 0) continue;  // no VAT line at rate 0
    // The credit is passed before the debit, following the columns of the journal inserter and not
    // the order of the fields in Booking. The transaction type is 2 for a sale and 1 for a
    // purchase.
    if (jr.Insert({sub, per, r.date, S(family), S(doc), S(r.post), R(r.credit), R(r.debit), label, created,
                   S(r.vatKind), r.lettrage.empty() ? "0000-00-00" : r.lettrage, "0", r.acc, S(r.client),
                   sale ? "2" : "1", r.client ? "1" : "0"}) <= 0)
      return false;
  }
  return true;
}

// A document's booking: its posts (account, before-tax amount) and VAT
// against the contact's account, then, when something is paid, the payment
// from the contact's account to the bank. With accrual accounts the payment
// rows are the lettering (kind 3, dated as the bank line).
struct DocumentBooking {
  bool sale = false, accrual = false;
  std::vector<std::pair<const char*, double>> posts;
  // ttc has to equal the posts plus vat, or the entry does not balance: nothing here checks it.
  // paid stays 0 for an entry that is booked but not yet settled.
  double vat = 0, ttc = 0, paid = 0;
  std::string contactCode, day, payDay;
  long long contact = 0;
};

// A purchase of 100 plus 20 VAT, fully paid, gives five rows: the expense debited 100, the VAT
// debited 20, the supplier credited 120; then the bank credited 120 and the supplier debited 120.
// A sale gives the same rows with the sides exchanged. Unpaid, it stops after the first three,
// which balance by themselves.
std::vector<Booking> BookingRows(SeedState& st, const DocumentBooking& b) {
  // Half a cent of tolerance, because both amounts are doubles and a full payment may differ from
  // the total in its last binary digits. A payment of 600 on 1846.25 is not whole.
  const bool whole = b.paid >= b.ttc - 0.005;
  const std::string counterpart = b.sale ? "411000" : "401000";
  // ownSide is true for the posts and the VAT, false for the contact and the bank. The equality
  // covers the four cases: a sale's post is credited (true == true), a purchase's post debited
  // (false == true), a sale's contact debited, a purchase's contact credited.
  auto side = [&](double amount, bool ownSide) {
    // The posts of a sale are credited; the contact's account the other way.
    const bool credit = b.sale == ownSide;
    return std::pair<double, double>{credit ? 0 : amount, credit ? amount : 0};
  };
  std::vector<Booking> rows;
  for (const auto& [code, ht] : b.posts) {
    const auto [debit, credit] = side(ht, true);
    rows.push_back({code, st.postByCode[code], debit, credit, 0, 0, b.day, ""});
  }
  // Collected VAT for a sale, deductible VAT for a purchase. At rate 0 the row is still built here
  // with both sides 0, and InsertBookings leaves it out.
  const std::string tax = b.sale ? "445710" : "445660";
  const auto [vatDebit, vatCredit] = side(b.vat, true);
  rows.push_back({tax, st.postByCode[tax], vatDebit, vatCredit, 1, 0, b.day, ""});
  const auto [owedDebit, owedCredit] = side(b.ttc, false);
  // What is owed is lettered with the payment's date only when the payment covers it all. After a
  // part payment it stays open, so the remainder is still seen as due.
  rows.push_back({b.contactCode, st.postByCode[counterpart], owedDebit, owedCredit, 2, b.contact, b.day,
                  whole && b.paid > 0 ? b.payDay : ""});
  if (b.paid <= 0) return rows;
  const int kind = b.accrual ? 3 : 0;
  // Money moves on the bank on the same side as the debt did on the contact: a paid sale debits
  // the bank, a paid purchase credits it.
  const auto [bankDebit, bankCredit] = side(b.paid, false);
  rows.push_back({"512100", st.postByCode["512100"], bankDebit, bankCredit, kind, 0, b.payDay,
                  b.accrual ? b.payDay : ""});
  // The contact's row takes the bank's two amounts exchanged, so the payment balances by
  // construction. With accrual accounts it is lettered even when partial, although the debt above
  // stays open.
  rows.push_back({b.contactCode, st.postByCode[counterpart], bankCredit, bankDebit, kind, b.contact, b.payDay,
                  whole || b.accrual ? b.payDay : ""});
  return rows;
}

// Documents with their files, bank lines, journal rows and matchings of one
// period. Every matched document has one bank line for its total, a match
// line for the same amount and a balanced booking (expense or sale, VAT,
// counterpart; then the payment).
bool SeedActivity(SeedState& st, DocumentRows& rowsOf, int year, long long period, bool closedPeriod,
                  int accountingType, int& docNumber, double& balance) {
  // Short names for the shared inserters. Every return false below leaves rows already written,
  // which only the caller's missing commit keeps out of the database.
  RowInserter &doc = rowsOf.doc, &info = rowsOf.info, &bank = rowsOf.bank, &jr = rowsOf.jr, &match = rowsOf.match;
  const std::string sub = S(st.subscriber), per = S(period);
  const bool accrual = accountingType == 7;
  // Counts the open basket documents of a firm with accrual accounts, in order to enter every
  // second one.
  int openBasket = 0;
  const int months = closedPeriod ? 12 : 11;
  for (int month = 1; month <= months; ++month) {
    // Two or three documents a month; the first of each month is a sale.
    const int docs = closedPeriod ? 1 : (month % 2 == 0 ? 3 : 2);
    for (int k = 0; k < docs; ++k) {
      // Only the first document of an odd month is a sale. All the others are purchases from
      // kExpenses.
      const bool sale = k == 0 && month % 2 == 1;
      // Drawn even for a sale, which ignores it, so that the number of draws per document does not
      // depend on its kind.
      const ExpenseSeed& e = kExpenses[st.rng.Range(0, 9)];
      const char* code = sale ? "706000" : e.code;
      const int family = sale ? 4 : e.family;
      const double vatRate = sale ? 20 : e.vat;
      // A sale lies between 40.00 and 2500.00 before tax, and a purchase is a third of such an
      // amount, about 13.33 to 833.33, so that the firm earns more per sale than it spends per
      // purchase.
      const double ht = std::round(st.rng.Range(4000, 250000) / 100.0 * 100.0) / 100.0 / (sale ? 1 : 3);
      // The tax comes from the amount already rounded: 123.45 at 20 gives round(2469) / 100 =
      // 24.69 and a total of 148.14. Working from the unrounded ht could leave the printed lines a
      // cent away from their total.
      const double htR = std::round(ht * 100) / 100, vat = std::round(htR * vatRate) / 100, ttc = htR + vat;
      // Ending at 26 keeps the payment, two days later, on the 28th at the latest, a date that
      // exists in every month.
      const int day = st.rng.Range(2, 26);
      const std::string invDay = Day(year, month, day), payDay = Day(year, month, day + 2);
      // Basket documents only in the open period, mostly its last months;
      // with accrual accounts every second one is entered already.
      const bool matched = closedPeriod || month <= 8 || k == 1;
      // The counter moves only for unmatched documents of a type 7 firm, since the && stops before
      // it otherwise. Of the four, the second and the fourth are entered: the first of October and
      // the first of November.
      const bool entered = !matched && accountingType == 7 && openBasket++ % 2 == 1;
      // One draw serves both the id and the code of the contact, which keeps the pair together
      // because the two lists have the same length and order.
      const size_t ci = static_cast<size_t>(st.rng.Range(0, 99));
      const long long contact = sale ? st.clients[ci % st.clients.size()] : st.suppliers[ci % st.suppliers.size()];
      const std::string contactCode =
          sale ? st.clientCodes[ci % st.clientCodes.size()] : st.supplierCodes[ci % st.supplierCodes.size()];
      const int subtype = FamilyOf(code);
      // docNumber is read here and raised only when the row is inserted, so the printed number and
      // the row agree. The first document, number 1, ends in "-101".
      const std::string number = (sale ? "F" : "A") + S(year) + "-" + S(100 + docNumber);
      const std::string label = sale ? "Facture client " + number : std::string(e.label);
      const std::string pdf = MakeSimplePdf({sale ? "FACTURE" : "FACTURE FOURNISSEUR", "Numéro : " + number,
                                             "Date : " + invDay, label, "Montant HT : " + R(htR) + " €",
                                             "TVA " + R(vatRate) + " % : " + R(vat) + " €",
                                             "Total TTC : " + R(ttc) + " €"});
      // Only accrual accounts use this status: 3 once lettered, 1 when entered and unpaid, 0 while
      // still in the basket.
      const int engage = accrual ? (matched ? 3 : entered ? 1 : 0) : 0;
      const bool booked = matched || entered;
      // A booked document is filed under its two-digit sub-type. One still in the basket has only
      // the family, as when it was uploaded, and no booking date.
      long long id = doc.Insert({sub, label + ".pdf", S(booked ? subtype : family), S(st.postByCode[code]),
                                 Day(year, month, day) + " 10:" + S(10 + k) + ":00", matched ? "2" : entered ? "1" : "0",
                                 "", S(docNumber++), "0", "0", matched ? "1" : "0", S(engage), booked ? invDay : "",
                                 "0", S(pdf.size())});
      // The file is written after the row because its path is built from the new id. The size
      // stored in the row is that of the same bytes.
      if (id <= 0 || !WriteStoredFile(st.core.DocumentPath(id), pdf)) return false;
      // The invoice's date, then the day it falls due.
      if (info.Insert({sub, S(id), S(contact), "", label, S(family), number, R(ttc), R(vat), invDay,
                       Day(year, month, 28), sale ? "2" : "1", "0"}) <= 0)
        return false;
      // The paid field is left at 0 on purpose: a document that is only entered is booked from
      // this value, without its payment rows.
      DocumentBooking booking{sale, accrual, {{code, htR}}, vat, ttc, 0, contactCode, invDay, payDay, contact};
      // An entry's match line: its amount on the side money will move.
      const std::string owedDebit = sale ? "0" : R(ttc), owedCredit = sale ? R(ttc) : "0";
      if ((matched && accrual) || entered)
        if (match.Insert({sub, per, owedDebit, owedCredit, S(id), "0", S(subtype), S(st.postByCode[code])}) <= 0)
          return false;
      if (!matched) {
        // An open bank line of the same amount, naming the contact, waits
        // for it to be matched or lettered.
        if (!closedPeriod &&
            bank.Insert({sub, per, Day(year, month, day + 3), owedDebit, owedCredit, "0", "0", "0",
                         (sale ? "VIR SEPA " : "PRLV SEPA ") + st.contactNames[contact] + " " + number, ""}) <= 0)
          return false;
        // Booked for the debt alone: the expense or sale, the VAT and the contact.
        if (entered && !InsertBookings(jr, sub, per, family, id, label, invDay + " 11:00:00", sale,
                                       BookingRows(st, booking)))
          return false;
        // An unmatched document ends here. Its bank line was written with balance 0 and does not
        // move the running balance, which is worked out again for the whole period later.
        continue;
      }
      // The payment on the bank.
      balance += sale ? ttc : -ttc;
      // Marked 2, fully matched, as the match line that follows covers its whole amount. The label
      // names the contact by code, where the open lines above use the name.
      long long bankId = bank.Insert({sub, per, payDay, sale ? "0" : R(ttc), sale ? R(ttc) : "0", R(balance), "2", "0",
                                      (sale ? "VIR SEPA " : "PRLV SEPA ") + contactCode + " " + number, ""});
      if (bankId <= 0) return false;
      if (match.Insert({sub, per, sale ? "0" : R(ttc), sale ? R(ttc) : "0", S(id), S(bankId), S(subtype),
                        S(st.postByCode[code])}) <= 0)
        return false;
      // Set only now, after the branch for open documents, so that this booking includes the
      // payment.
      booking.paid = ttc;
      if (!InsertBookings(jr, sub, per, family, id, label, invDay + " 11:00:00", sale, BookingRows(st, booking)))
        return false;
    }
    // Bank charges: never matched in the open period (work for the demo),
    // matched and booked in the closed one (it could not have closed else).
    balance -= 12.5;
    long long fee = bank.Insert({sub, per, Day(year, month, 28), "12.5", "0", R(balance), closedPeriod ? "2" : "0",
                                 "0", "FRAIS TENUE DE COMPTE", ""});
    if (fee <= 0) return false;
    if (closedPeriod) {
      // Two rows that balance: the charge debited 12.5 and the bank credited 12.5. They carry no
      // document and no contact, so they are inserted directly and not through BookingRows. Here
      // too the credit comes before the debit in the Insert call.
      for (auto [acc, debit, credit] : {std::tuple<const char*, double, double>{"627000", 12.5, 0},
                                        std::tuple<const char*, double, double>{"512100", 0, 12.5}}) {
        if (jr.Insert({sub, per, Day(year, month, 28), "5", "0", S(st.postByCode[acc]), R(credit), R(debit),
                       "Frais de tenue de compte", Day(year, month, 28) + " 12:00:00", "0", "0000-00-00", "0", acc,
                       "0", "0", "0"}) <= 0)
          return false;
      }
    }
  }
  return true;
}

// Documents of the open period that show what the document screens can
// show beside the ordinary activity: archived ones, the permanent dossier,
// an unclassified scan, a basket document already entered in the books, a
// deleted one, an internal invoice waiting in the basket, a purchase paid
// by a first instalment (partly matched) and one invoice split over two
// types (subtype 5555: its match lines name the types). The last basket
// document is a plain one, which a subscriber may delete.
bool SeedShowcase(SeedState& st, DocumentRows& rows, int year, long long period, int accountingType, int& docNumber) {
  const std::string sub = S(st.subscriber), per = S(period);
  // The first two suppliers, so SeedContacts must have created at least two.
  const long long supplier = st.suppliers[0], other = st.suppliers[1];
  const std::string supplierCode = st.supplierCodes[0], otherCode = st.supplierCodes[1];
  long long internalInvoice = 0;
  {
    // The internal invoice's document must point to a real invoice, so SeedSales has to run before
    // this; when invoice 3 is missing, the seed fails here.
    SqlStatement q(st.conn, "SELECT id FROM invoices WHERE subscriber_id = ? AND number = ?");
    q.Bind(1, static_cast<int64_t>(st.subscriber)).Bind(2, "3");
    if (!q.Step()) return false;
    internalInvoice = q.Int(0);
  }
  struct Showcase {
    const char* name;
    int month, day;
    int status;       // 0 basket, 1 partly matched, 2 matched, 3 archived
    int subtype;      // the type of a basket document as uploaded, the subtype once matched
    bool validated, deleted;
    int docType;      // its extra information's type; -1 none
    int transtype;    // 0 no payment, 1 to pay
    double ttc, vat;
    int dosier;
    const char* number;
    const char* comment;
    const char* text;  // the PDF's body line
  };
  // How an entry goes into the books: not at all, by a first payment of 600, or in full over two
  // sub-types.
  enum Booked { None, Instalment, Split };
  struct Entry {
    Showcase doc;
    Booked booked;
  };
  // The amounts have to agree with the constants further down. The split invoice's 600.60 is
  // 495.00 + 105.60, or 412.50 + 96.00 before tax plus 92.10 of VAT. The instalment invoice is
  // 1750.00 plus 5.5 % VAT of 96.25, which makes 1846.25.
  const Entry entries[] = {
      {{"Statuts constitutifs.pdf", 1, 5, 3, 81, true, false, 8, 0, 0, 0, 1, "0",
        "Statuts à jour après l'augmentation de capital", "Statuts de la société"},
       None},
      {{"Relevé bancaire janvier.pdf", 2, 3, 3, 51, true, false, 5, 0, 0, 0, 0, "0", "Relevé n° 1, pointé",
        "Relevé de compte du mois de janvier"},
       None},
      {{"Contrat de prêt matériel.pdf", 4, 12, 0, 5, false, false, 5, 0, 0, 0, 1, "0",
        "Prêt de 15 000 € sur 48 mois", "Contrat de prêt professionnel"},
       None},
      {{"PV assemblée générale.pdf", 6, 28, 0, 8, false, false, 8, 0, 0, 0, 1, "0", "Approbation des comptes",
        "Procès-verbal de l'assemblée générale ordinaire"},
       None},
      {{"", 7, 16, 0, 4, false, false, -1, 0, 0, 0, 0, "", "", "Facture de vente émise"}, None},
      {{"Bulletins de paie août.pdf", 8, 31, 0, 7, false, false, 7, 0, 0, 0, 0, "0", "Deux salariés",
        "Bulletins de paie du mois d'août"},
       None},
      {{"Facture Metro.pdf", 9, 14, 2, 5555, true, false, 1, 1, 600.6, 92.1, 0, "MET-88412",
        "Marchandises et fournitures de réception", "Marchandises 495,00 € TTC ; réception 105,60 € TTC"},
       Split},
      {{"Facture matières premières.pdf", 10, 6, 1, 12, false, false, 1, 1, 1846.25, 96.25, 0, "MP-2207",
        "Acompte de 600 € versé, solde à régler", "Farine, levures et sucre : 1 846,25 € TTC"},
       Instalment},
      {{"Note de restaurant client.pdf", 10, 8, 0, 3, true, false, 3, 1, 86.4, 7.85, 0, "R-4471",
        "Déjeuner avec un client, déjà saisi", "Repas d'affaires : 86,40 € TTC"},
       None},
      {{"Avis de CFE.pdf", 10, 15, 0, 6, false, false, 6, 1, 412, 0, 0, "CFE-0412",
        "Cotisation foncière à payer avant le 15 décembre", "Avis d'impôt : 412,00 €"},
       None},
      {{"Facture en double.pdf", 10, 21, 0, 2, false, true, 2, 1, 142.8, 23.8, 0, "T-1193",
        "Reçue deux fois : doublon supprimé", "Abonnement téléphone : 142,80 € TTC"},
       None},
      {{"Scan 4 novembre.pdf", 11, 4, 0, 0, false, false, -1, 0, 0, 0, 0, "", "", "Document numérisé"}, None},
  };
  for (const Entry& e : entries) {
    const Showcase& d = e.doc;
    const std::string day = Day(year, d.month, d.day);
    // Sub-type 4 without extra information marks the internal invoice among the rows. Giving
    // another such row sub-type 4 would link it to invoice 3 as well.
    const bool internal = d.subtype == 4 && d.docType < 0;
    // The internal invoicing names its invoice's file after the invoice.
    const std::string fileName = internal ? "Facture 3.pdf" : d.name;
    const std::string pdf = MakeSimplePdf({fileName, d.text, "Date : " + day});
    // With accounting type 7 the status shown is the entry's: lettered once
    // matched, partly lettered when partly paid, entered when validated.
    // (A validated basket document waits for its entry.)
    const int engage = accountingType != 7 ? 0 : d.status >= 2 ? 3 : d.status == 1 ? 2 : 0;
    const long long id = rows.doc.Insert(
        {sub, fileName, S(d.subtype), "0", day + " 09:30:00", S(d.status), "", S(docNumber++), "0",
         d.deleted ? "1" : "0", d.validated ? "1" : "0", S(engage), d.status > 0 ? day : "",
         internal ? S(internalInvoice) : "0", S(pdf.size())});
    if (id <= 0 || !WriteStoredFile(st.core.DocumentPath(id), pdf)) return false;
    // A document without payment has no contact. The split invoice belongs to the second supplier,
    // and the others with a payment to the first.
    const long long contact = d.transtype == 0 ? 0 : e.booked == Split ? other : supplier;
    const std::string title = fileName.substr(0, fileName.rfind(".pdf"));
    // A docType of -1 leaves the document without an information row, which is what makes the scan
    // appear as unclassified.
    if (d.docType >= 0 &&
        rows.info.Insert({sub, S(id), S(contact), d.comment, title, S(d.docType), d.number, R(d.ttc), R(d.vat), day,
                          Day(year, d.month + 1, d.day), S(d.transtype), S(d.dosier)}) <= 0)
      return false;
    // Unbooked documents end here, without any bank line, match line or journal row.
    if (e.booked == None) continue;
    const std::string payDay = Day(year, d.month, d.day + 2), created = day + " 11:00:00";
    const std::string& code = e.booked == Split ? otherCode : supplierCode;
    const double paid = e.booked == Split ? d.ttc : 600;
    // Marked 2 even for the instalment: the whole bank line is used by the document, while it is
    // the document that still has something left to pay. The balance is 0 until RunningBalances
    // sets it.
    const long long bankId = rows.bank.Insert({sub, per, payDay, R(paid), "0", "0", "2", "0",
                                               std::string("PRLV SEPA ") + code + " " + d.number +
                                                   (e.booked == Instalment ? " ACOMPTE" : ""),
                                               ""});
    if (bankId <= 0) return false;
    const bool accrual = accountingType == 7;
    // The posts stay empty here and are filled in below, according to the kind of entry.
    DocumentBooking booking{false, accrual, {}, d.vat, d.ttc, paid, code, day, payDay, contact};
    // The lines of the entry with accrual accounts, and of the payment.
    std::vector<std::tuple<int, const char*, double>> parts;
    if (e.booked == Split) {
      // Goods for resale and a reception's supplies on one invoice.
      parts = {{11, "607000", 495.0}, {33, "625700", 105.6}};
      booking.posts = {{"607000", 412.5}, {"625700", 96}};
    } else {
      // The first instalment only: the rest stays owed to the supplier.
      parts = {{12, "601000", d.ttc}};
      booking.posts = {{"601000", d.ttc - d.vat}};
    }
    // With accrual accounts each part gets a line for the entry at its full amount and another
    // tied to the bank line. For the instalment they are 1846.25 and 600, and the gap between them
    // is what remains due; for the split invoice they are equal.
    for (auto [folder, account, amount] : parts) {
      const std::string post = S(st.postByCode[account]);
      if (accrual && rows.match.Insert({sub, per, R(amount), "0", S(id), "0", S(folder), post}) <= 0) return false;
      const double settled = e.booked == Split ? amount : paid;
      if (rows.match.Insert({sub, per, R(settled), "0", S(id), S(bankId), S(folder), post}) <= 0) return false;
    }
    const std::vector<Booking> books = BookingRows(st, booking);
    if (!InsertBookings(rows.jr, sub, per, 1, id, d.comment, created, false, books)) return false;
  }
  return true;
}

// The second paid invoice is settled in part: its document is partly
// matched, with a bank line, a match line and a booking of the first
// payment only, so that the invoices screen shows what remains to be paid.
bool SeedPartlyPaidInvoice(SeedState& st, DocumentRows& rows, int year, long long period, int accountingType,
                           int& docNumber) {
  const std::string sub = S(st.subscriber), per = S(period);
  long long invoice = 0, client = 0;
  std::string day, deadline, code;
  {
    // Looks the invoice up by the number that SeedSales gave it. It has to be one with its own job
    // lines, because the total is worked out from jobs with owner kind 2; an invoice taken from a
    // proposal has none there.
    SqlStatement q(st.conn,
                   "SELECT i.id, i.client_id, i.day_creation, i.deadline, c.code_of_contact FROM invoices i JOIN "
                   "clients c ON c.id = i.client_id WHERE i.subscriber_id = ? AND i.number = '2'");
    q.Bind(1, static_cast<int64_t>(st.subscriber));
    if (!q.Step()) return false;
    invoice = q.Int(0), client = q.Int(1), day = q.Text(2), deadline = q.Text(3), code = q.Text(4);
  }
  JobList lines;
  {
    SqlStatement q(st.conn,
                   "SELECT amount, vat, num, discount_type, discount_value FROM jobs WHERE owner_kind = 2 AND "
                   "owner_id = ?");
    q.Bind(1, static_cast<int64_t>(invoice));
    while (q.Step()) {
      // The rows are loaded into the same line objects that DocumentTotals takes, so the amount on
      // the document, discount included, comes from the application's own calculation and not from
      // a figure kept here.
      auto l = std::make_unique<TProposalJob>();
      l->amount = q.Real(0), l->vat = q.Real(1), l->num = static_cast<int>(q.Int(2));
      l->discount_type = static_cast<int>(q.Int(3)), l->discount_value = q.Real(4);
      lines.push_back(std::move(l));
    }
  }
  const DocumentTotalsResult t = DocumentTotals(lines);
  // Multiplying by 40 and dividing by 100 after rounding gives 40 % to the cent: a total of 250.00
  // gives round(10000) / 100 = 100.00.
  const double paid = std::round(t.ttc * 40) / 100;  // a first payment of 40 %
  const std::string payDay = Day(year, 5, 10), label = "Facture client 2";
  const int subtype = FamilyOf("706000");
  const std::string pdf = MakeSimplePdf({"FACTURE", "Numéro : 2", "Date : " + day, "Total TTC : " + R(t.ttc) + " €"});
  // Status 1 marks it as partly matched, and invoice_id ties it to the invoice. The booking date
  // is that of the payment.
  const long long id = rows.doc.Insert({sub, "Facture 2.pdf", S(subtype), S(st.postByCode["706000"]), day + " 10:00:00",
                                        "1", "Acompte de 40 % reçu, solde à encaisser", S(docNumber++), "0", "0", "1",
                                        accountingType == 7 ? "2" : "0", payDay, S(invoice), S(pdf.size())});
  if (id <= 0 || !WriteStoredFile(st.core.DocumentPath(id), pdf)) return false;
  if (rows.info.Insert({sub, S(id), S(client), "", "Facture 2", "4", "2", R(t.ttc), R(t.vat), day, deadline, "2",
                        "0"}) <= 0)
    return false;
  // The bank line is used up by its one match line, hence 2, although the invoice is not settled.
  const long long bankId =
      rows.bank.Insert({sub, per, payDay, "0", R(paid), "0", "2", "0", "VIR SEPA " + code + " ACOMPTE FACTURE 2", ""});
  if (bankId <= 0) return false;
  const std::string post = S(st.postByCode["706000"]);
  const bool accrual = accountingType == 7;
  // As for a purchase by instalment: with accrual accounts there is a line for the entry at the
  // full total without a bank line, then in both cases the line for what was paid. The amounts
  // stand on the credit side because money comes in.
  if ((accrual && rows.match.Insert({sub, per, "0", R(t.ttc), S(id), "0", S(subtype), post}) <= 0) ||
      rows.match.Insert({sub, per, "0", R(paid), S(id), S(bankId), S(subtype), post}) <= 0)
    return false;
  // As paid is below the total, BookingRows leaves the client's debt without a lettering date.
  DocumentBooking booking{true, accrual, {{"706000", t.ttc - t.vat}}, t.vat, t.ttc, paid, code, day, payDay, client};
  const std::vector<Booking> books = BookingRows(st, booking);
  return InsertBookings(rows.jr, sub, per, 4, id, label, day + " 11:00:00", true, books);
}

// One bank line paying two invoices of a supplier, of which only the first
// is matched (or, with accrual accounts, lettered): the line stays partly
// matched, and the second invoice, in the basket (entered), takes the rest.
bool SeedSharedPayment(SeedState& st, DocumentRows& rows, int year, long long period, int accountingType,
                       int& docNumber) {
  const std::string sub = S(st.subscriber), per = S(period);
  const bool accrual = accountingType == 7;
  const long long supplier = st.suppliers[2];
  const std::string& code = st.supplierCodes[2];
  const std::string payDay = Day(year, 9, 20), post = S(st.postByCode["606100"]);
  // The 400 is the sum of the two invoices, 240 and 160. Only the 240 gets a match line on it, so
  // the bank line is marked 1 and keeps 160 to be matched.
  const long long bankId = rows.bank.Insert({sub, per, payDay, "400", "0", "0", "1", "0",
                                             "PRLV SEPA " + st.contactNames[supplier] + " E-310 E-311", ""});
  if (bankId <= 0) return false;
  const struct {
    const char* number;
    double ht, vat;
    bool paid;
  } invoices[] = {{"E-310", 200, 40, true}, {"E-311", 133.33, 26.67, false}};
  for (const auto& f : invoices) {
    const double ttc = f.ht + f.vat;
    // The second invoice is booked only with accrual accounts. Otherwise it stays in the basket,
    // filed under family 2 in place of sub-type 22, with status 0 and no booking date.
    const bool booked = f.paid || accrual;
    const std::string day = Day(year, 9, f.paid ? 12 : 13), title = "Facture énergie " + std::string(f.number);
    const std::string pdf = MakeSimplePdf({"FACTURE", "Numéro : " + std::string(f.number), "Date : " + day,
                                           "Total TTC : " + R(ttc) + " €"});
    const long long id = rows.doc.Insert(
        {sub, title + ".pdf", booked ? "22" : "2", post, day + " 09:00:00", f.paid ? "2" : booked ? "1" : "0", "",
         S(docNumber++), "0", "0", f.paid ? "1" : "0", accrual ? (f.paid ? "3" : "1") : "0", booked ? day : "", "0",
         S(pdf.size())});
    if (id <= 0 || !WriteStoredFile(st.core.DocumentPath(id), pdf)) return false;
    if (rows.info.Insert({sub, S(id), S(supplier), "", title, "2", f.number, R(ttc), R(f.vat), day, Day(year, 10, 12),
                          "1", "0"}) <= 0)
      return false;
    // With accrual accounts both invoices get the line of their entry; the line tied to the bank
    // comes further down and only for the paid one.
    if (accrual && rows.match.Insert({sub, per, R(ttc), "0", S(id), "0", "22", post}) <= 0) return false;
    if (!booked) continue;
    if (f.paid && rows.match.Insert({sub, per, R(ttc), "0", S(id), S(bankId), "22", post}) <= 0) return false;
    // With paid at 0 the second invoice is booked as a debt alone: energy 133.33 and VAT 26.67
    // against 160 owed to the supplier.
    const DocumentBooking booking{false, accrual, {{"606100", f.ht}}, f.vat, ttc, f.paid ? ttc : 0, code, day, payDay,
                                  supplier};
    if (!InsertBookings(rows.jr, sub, per, 2, id, title, day + " 11:00:00", false, BookingRows(st, booking)))
      return false;
  }
  return true;
}

// Runs the steps in the order their data requires: posts and contacts give the ids, the catalogue
// gives the articles for the sales, and the sales give the invoices that the showcase and the part
// payment look up.
bool SeedSubscriberData(SeedState& st, const SubscriberSeed& s, int year) {
  RowInserter periods(st.conn, FiscalPeriodTable(), {"subscriber_id", "date_start", "date_end", "status"});
  PeriodIds p;
  p.closed = periods.Insert({S(st.subscriber), Day(year - 1, 1, 1), Day(year - 1, 12, 31), "1"});
  p.open = periods.Insert({S(st.subscriber), Day(year, 1, 1), Day(year, 12, 31), "0"});
  if (p.closed <= 0 || p.open <= 0) return false;
  if (!SeedPosts(st) || !SeedContacts(st, s.codeClient, s.codeSupplier, 30)) return false;
  std::vector<std::pair<long long, double>> articles;
  if (!SeedCatalogue(st, articles) || !SeedSales(st, year, articles)) return false;

  // Runs on through both periods and all the seeders, so document numbers do not start again in
  // the open year.
  int number = 1;
  // Must equal the 8000 entered as the closed period's opening balance below. RunningBalances
  // starts from it, and the open period's opening line is then written from the same variable.
  double balance = 8000;
  RowInserter initial(st.conn, InitialPostTable(), {"subscriber_id", "fiscal_period_id", "poste_id", "debit", "credit"});
  // The client reads an opening balance as credit - debit, the bank's own
  // view of the account, so money in the bank is entered as a credit.
  if (initial.Insert({S(st.subscriber), S(p.closed), S(st.postByCode["512100"]), "0", "8000"}) <= 0) return false;
  // The lines' balances are set afterwards, in listing order.
  double scratch = 0;
  DocumentRows rows(st.conn);
  if (!SeedActivity(st, rows, year - 1, p.closed, true, s.accountingType, number, scratch) ||
      !RunningBalances(st.conn, p.closed, balance))
    return false;
  // The open period starts from where the closed one ended.
  if (initial.Insert({S(st.subscriber), S(p.open), S(st.postByCode["512100"]), "0", R(balance)}) <= 0 ||
      initial.Insert({S(st.subscriber), S(p.open), S(st.postByCode["455000"]), "0", "5000"}) <= 0)
    return false;
  // All the bank lines of the open period must exist before RunningBalances runs, so it stays
  // last; a seeder added after it would leave its lines with balance 0.
  if (!SeedActivity(st, rows, year, p.open, false, s.accountingType, number, scratch) ||
      !SeedShowcase(st, rows, year, p.open, s.accountingType, number) ||
      !SeedPartlyPaidInvoice(st, rows, year, p.open, s.accountingType, number) ||
      !SeedSharedPayment(st, rows, year, p.open, s.accountingType, number) ||
      !RunningBalances(st.conn, p.open, balance))
    return false;

  RowInserter budget(st.conn, BudgetTable(),
                     {"subscriber_id", "productandservice_id", "acc", "total", "amount_1", "amount_2", "amount_3",
                      "amount_4", "amount_5", "amount_6", "amount_7", "amount_8", "amount_9", "amount_10", "amount_11",
                      "amount_12", "comment_1", "distrib", "year", "debit"});
  struct B {
    const char* code;
    double monthly;
    bool debit;
  };
  for (const B& b : {B{"613200", 950, true}, B{"606100", 180, true}, B{"607000", 1200, true},
                     B{"706000", 4500, false}}) {
    // The list is built in column order: four leading values, twelve equal months, then the
    // comment, distrib, the year and the side. A rent of 950 a month gives a total of 11400.
    std::vector<std::string> v = {S(st.subscriber), S(st.postByCode[b.code]), b.code, R(b.monthly * 12)};
    for (int m = 0; m < 12; ++m) v.push_back(R(b.monthly));
    v.push_back("Montant mensuel en €");
    v.push_back("0");
    v.push_back(S(year));
    v.push_back(b.debit ? "1" : "0");
    if (budget.Insert(v) <= 0) return false;
  }
  return true;
}

}  // namespace

// The data follow the calendar: the open period is the current year and the closed one the year
// before, so databases seeded in different years differ in their dates.
int DemoYear() {
  int year = 0, month = 0, day = 0;
  DecodeDate(Today(), year, month, day);
  return year;
}

bool SeedDemo(ServiceCore& core, const DemoPasswords& passwords, std::vector<DemoLogin>& logins, std::string& error) {
  // A cheap refusal before a connection is taken. The check is made again under the lock, since
  // another process may seed in between.
  if (!core.IsEmpty()) {
    error = "the database already holds accounts; --demo seeds only an empty database";
    return false;
  }
  auto conn = core.Pool().Acquire();
  if (!conn) {
    error = "cannot open the database";
    return false;
  }
  SqlTransaction txn(*conn, true);
  const int year = DemoYear();
  auto fail = [&](const char* what) {
    error = std::string("demo seed failed: ") + what + ": " + conn->LastError();
    return false;
  };
  {
    // Processes started with --demo at once over one server: the schema's
    // row is locked until the seed commits, so the later one finds the
    // accounts and seeds nothing.
    SqlStatement lock(*conn, std::string("SELECT version FROM schema_version") + SqlDialect::ForUpdate(conn->Backend()));
    // Only prepared here; it counts after the lock has been obtained, which is the order that
    // makes the count reliable. The inner block ends both statements before the inserts begin.
    SqlStatement any(*conn, "SELECT COUNT(*) FROM accounts");
    if (!lock.Run() || !any.Step()) return fail("accounts");
    if (any.Int(0) != 0) {
      error = "the database already holds accounts; --demo seeds only an empty database";
      return false;
    }
  }
  if (!SeedReference(*conn)) return fail("reference data");

  RowInserter groups(*conn, GroupTable(), {"name"});
  const long long g1 = groups.Insert({"Cabinet Durand & Associés"});
  const long long g2 = groups.Insert({"Cabinet Lemaire Expertise"});
  RowInserter fsIns(*conn, FuncSupportTable(), {"group_id", "name", "login"});
  const long long fs1 = fsIns.Insert({S(g1), "Sophie Durand", "gestionnaire"});
  const long long fs2 = fsIns.Insert({S(g2), "Marc Lemaire", "gestionnaire2"});
  // The four ids are checked together once all are inserted; any failure ends the seed before the
  // accounts that depend on them.
  if (g1 <= 0 || g2 <= 0 || fs1 <= 0 || fs2 <= 0) return fail("groups");
  // The number after the password is the kind of account: 0 for the super user, 1 for a manager, 2
  // for a subscriber. The next argument is the row it belongs to: none, the manager's support row,
  // or the subscriber's.
  if (!core.AddAccount(*conn, "superviseur", passwords.superUser, 0, 0, "Administrateur Velmora") ||
      !core.AddAccount(*conn, "gestionnaire", passwords.manager, 1, fs1, "Sophie Durand") ||
      !core.AddAccount(*conn, "gestionnaire2", passwords.manager, 1, fs2, "Marc Lemaire"))
    return fail("accounts");

  // One firm for each accounting type, 0, 6 and 7, so that each has its own demo. The login list
  // at the end names the contract of each in words and has to be kept in step.
  const SubscriberSeed subs[] = {
      {"boulangerie", "Boulangerie Martin SARL", 0, 1, "10.71C", 0, "812345674", "CLI", "FOU"},
      {"menuiserie", "Menuiserie Dubois EURL", 6, 1, "43.32A", 7, "823456781", "CLT", "FRN"},
      {"conseil", "Conseil Lefèvre SAS", 7, 2, "70.22Z", 1, "834567892", "CLC", "FOC"}};
  int index = 0;
  for (const auto& s : subs) {
    // Only the first firm has a logo. The same flag sets its column in the subscriber row and
    // decides below whether the image file is written, so the two agree.
    const bool logo = index == 0;
    long long id = InsertSubscriber(*conn, s, s.group == 1 ? g1 : g2, year, logo);
    if (id <= 0) return fail("subscriber");
    if (!core.AddAccount(*conn, s.login, passwords.subscriber, 2, id, s.legalname)) return fail("subscriber account");
    SeedState st(*conn, core, id);
    // Each firm gets its own start: 1000, 8919 and 16838. It depends on the position in the list,
    // so inserting a firm at the front would change the data of the others.
    st.rng.s = 1000u + static_cast<uint32_t>(index) * 7919u;
    if (!SeedSubscriberData(st, s, year)) return fail(s.login);
    if (logo && !WriteStoredFile(core.LogoPath(id), std::string_view(reinterpret_cast<const char*>(kDemoLogoJpeg),
                                                                      sizeof kDemoLogoJpeg)))
      return fail("logo");
    ++index;
  }
  if (!txn.Commit()) return fail("commit");

  // Filled only after the commit, so a caller never receives logins for accounts that were not
  // kept.
  logins = {{"super utilisateur", "superviseur", passwords.superUser, "administre groupes et gestionnaires"},
            {"gestionnaire", "gestionnaire", passwords.manager, "groupe Cabinet Durand & Associés"},
            {"gestionnaire", "gestionnaire2", passwords.manager, "groupe Cabinet Lemaire Expertise"},
            {"abonné", "boulangerie", passwords.subscriber, "Boulangerie Martin SARL (contrat Document, avec logo)"},
            {"abonné", "menuiserie", passwords.subscriber, "Menuiserie Dubois EURL (contrat Pointage)"},
            {"abonné", "conseil", passwords.subscriber, "Conseil Lefèvre SAS (contrat Saisie & lettrage)"}};
  return true;
}

namespace {

// Characters of UTF-8 text: every byte but the continuation bytes.
size_t CharacterCount(std::string_view utf8) {
  // A continuation byte has 10 as its top two bits. "abonné" takes seven bytes but counts as six,
  // which is what column alignment needs.
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::string DemoLoginLines(const std::vector<DemoLogin>& logins) {
  // At least the widths the list has always had; wider when a text is.
  size_t kindWidth = 18, loginWidth = 14, passwordWidth = 14;
  for (const auto& l : logins) {
    kindWidth = std::max(kindWidth, CharacterCount(l.kind));
    loginWidth = std::max(loginWidth, CharacterCount(l.login));
    passwordWidth = std::max(passwordWidth, CharacterCount(l.password));
  }
  auto padded = [](const std::string& text, size_t width) {
    // The min keeps the subtraction from wrapping round, as the widths are unsigned. A text wider
    // than its column would simply get no padding.
    return text + std::string(width - std::min(width, CharacterCount(text)), ' ');
  };
  std::string out;
  for (const auto& l : logins)
    out += "  " + padded(l.kind, kindWidth) + " " + padded(l.login, loginWidth) + " mot de passe " +
           padded(l.password, passwordWidth) + " " + l.description + "\n";
  return out;
}

// Unlike SeedDemo it does not ask for an empty database: it adds a group, one firm and its login
// to whatever is there. Documents are shared out over the suppliers and invoices over the clients,
// so size.contacts must give at least one of each; the first supplier is the fourth contact.
bool SeedLargeSubscriber(ServiceCore& core, const LargeSubscriberSize& size, const std::string& login,
                         const std::string& password, std::string& error) {
  auto conn = core.Pool().Acquire();
  if (!conn) {
    error = "cannot open the database";
    return false;
  }
  SqlTransaction txn(*conn, true);
  auto fail = [&](const char* what) {
    error = std::string("large seed failed: ") + what + ": " + conn->LastError();
    return false;
  };
  // Does nothing when the demo data, or an earlier run, has already put the chart in.
  if (!SeedReference(*conn)) return fail("reference data");
  const int year = DemoYear();
  RowInserter groups(*conn, GroupTable(), {"name"});
  const long long g = groups.Insert({"Groupe volumineux"});
  // Type 7 with group 0: the group id is passed to InsertSubscriber separately. The login pointer
  // stays valid because the parameter outlives the seed.
  const SubscriberSeed s{login.c_str(), "Grande Entreprise SAS", 7, 0, "62.01Z", 1, "845678903", "CLG", "FOG"};
  const long long id = InsertSubscriber(*conn, s, g, year, false);
  if (g <= 0 || id <= 0 || !core.AddAccount(*conn, login, password, 2, id, s.legalname)) return fail("subscriber");
  SeedState st(*conn, core, id);
  RowInserter periods(*conn, FiscalPeriodTable(), {"subscriber_id", "date_start", "date_end", "status"});
  const long long period = periods.Insert({S(id), Day(year, 1, 1), Day(year, 12, 31), "0"});
  if (period <= 0 || !SeedPosts(st) || !SeedContacts(st, "CLG", "FOG", size.contacts)) return fail("posts");
  const std::string sub = S(id), per = S(period);

  RowInserter doc(*conn, ScandocTable(),
                  {"subscriber_id", "name", "subtype_id", "date_creation", "status", "number", "validated", "date"});
  RowInserter info(*conn, DocinfoTable(),
                   {"subscriber_id", "doc_id", "client_id", "name", "doc_type", "number", "amount", "vat", "date1",
                    "date2"});
  for (int i = 0; i < size.documents; ++i) {
    // Days go from 1 to 28, so each date exists in any month. The values below come from the loop
    // index through a modulus, not from the random sequence, so any row can be predicted from its
    // number.
    const int month = 1 + i % 12, day = 1 + i % 28;
    const std::string when = Day(year, month, day);
    // Sub-types 11 to 13 in turn; every third document is in the basket and the others are
    // matched.
    long long d = doc.Insert({sub, "Document " + S(i + 1) + ".pdf", S(11 + i % 3), when + " 09:00:00",
                              S(i % 3 == 0 ? 0 : 2), S(i + 1), S(i % 2), when});
    if (d <= 0 || info.Insert({sub, S(d), S(st.suppliers[static_cast<size_t>(i) % st.suppliers.size()]),
                               "Facture " + S(i + 1), "1", "A-" + S(i + 1), R(10 + i % 997), R(2 + i % 97), when,
                               when}) <= 0)
      return fail("documents");
  }
  RowInserter bank(*conn, BankflowTable(),
                   {"subscriber_id", "fiscal_period_id", "date1", "debit", "credit", "balance", "matched", "label"});
  double balance = 0;
  for (int i = 0; i < size.bankLines; ++i) {
    // Amounts run from 5 to 1504, and one line in four is a credit. The balance follows the order
    // of insertion, and each line stores it after its own amount.
    const double amount = 5 + i % 1500;
    const bool credit = i % 4 == 0;
    balance += credit ? amount : -amount;
    if (bank.Insert({sub, per, Day(year, 1 + i % 12, 1 + i % 28), credit ? "0" : R(amount), credit ? R(amount) : "0",
                     R(balance), S(i % 3), "PRLV SEPA FOURNISSEUR " + S(i % 500)}) <= 0)
      return fail("bank lines");
  }
  RowInserter jr(*conn, JournalTable(),
                 {"subscriber_id", "fiscal_period_id", "date", "doctype", "scandoc_id", "category_id", "credit", "debit",
                  "label", "date_creation", "vat", "date_lettrage", "acc"});
  for (int i = 0; i < size.journalRows; ++i) {
    const std::string when = Day(year, 1 + i % 12, 1 + i % 28);
    const double amount = 10 + i % 700;
    const bool debit = i % 2 == 0;
    // The columns take the credit first, so a debit row gives "0" and then its amount. Rows
    // alternate between the purchase and the supplier account, and two neighbours share an entry
    // label because of i / 2.
    if (jr.Insert({sub, per, when, "1", S(1 + i / 5), S(st.postByCode[debit ? "607000" : "401000"]),
                   debit ? "0" : R(amount), debit ? R(amount) : "0", "Écriture " + S(i / 2 + 1), when + " 10:00:00", "0",
                   "0000-00-00", debit ? "607000" : "401000"}) <= 0)
      return fail("journal");
  }
  RowInserter match(*conn, MatchTable(),
                    {"subscriber_id", "fiscal_period_id", "debit", "credit", "scandoc_id", "bankflow_id", "folder_id",
                     "post_id"});
  for (int i = 0; i < size.matchLines; ++i)
    if (match.Insert({sub, per, R(10 + i % 500), "0", S(1 + i), S(1 + i), "11", S(st.postByCode["607000"])}) <= 0)
      return fail("matchings");
  std::vector<std::pair<long long, double>> articles;
  if (!SeedCatalogue(st, articles)) return fail("catalogue");
  RowInserter inv(*conn, InvoiceTable(),
                  {"subscriber_id", "client_id", "proposal_id", "number", "deadline", "status", "day_creation"});
  RowInserter job(*conn, JobTable(), {"owner_kind", "owner_id", "details", "category_id", "amount", "vat", "num"});
  for (int i = 0; i < size.invoices; ++i) {
    const std::string when = Day(year, 1 + i % 12, 1 + i % 28);
    long long v = inv.Insert({sub, S(st.clients[static_cast<size_t>(i) % st.clients.size()]), "0",
                              S(i + 1), when, "1", when});
    if (v <= 0) return fail("invoices");
    for (int n = 1; n <= size.linesPerInvoice; ++n)
      if (job.Insert({"2", S(v), "Ligne " + S(n), S(articles[static_cast<size_t>(n) % articles.size()].first),
                      R(20.0 * n), "20", S(n)}) <= 0)
        return fail("invoice lines");
  }
  if (!txn.Commit()) return fail("commit");
  // A firm's database learns its tables' sizes in the background; a bulk
  // load read at once must say them itself, or the planner reads a hundred
  // thousand rows as one.
  if (!conn->Exec("ANALYZE")) return fail("analyze");
  return true;
}

}  // namespace velmora
