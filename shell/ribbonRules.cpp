/*
 * Answers the ribbon's questions from constant tables and from the session values each caller
 * passes in. A session is judged in two steps: PagesForSession opens pages by sign-in, group and
 * open subscriber, then, once signed in, the accounting type greys module buttons by their tag.
 * The greyed-reason functions run those same decisions again instead of storing them, so a change
 * to a rule changes its tooltip too. Only PageMemory holds anything between calls, and its owner
 * keeps it.
 */
#include "shell/ribbonRules.h"

#include <algorithm>

namespace velmora {

namespace {

const char* const kVersionText = "2.05";

// The tag, not the name, ties a button to the rows of kDisabled. btnBudgetB and btnBudgetJ share
// tag 20, so an accounting type greys both or neither, while the chart pairs 24/241 and 7/71 are
// judged separately. The doubled ampersand in a caption is Qt's way to show one; a single one
// would mark a shortcut key.
const std::vector<RibbonButtonDef> kButtons = {
    // Accueil
    {"btnExit", "Quitter", 0, kPageAccueil, "Accueil", "Quitter l'application Velmora", "exit"},
    {"btnLogout", "Déconnecter", 0, kPageAccueil, "Accueil", "Se déconnecter de la session en cours", "logout"},
    {"btnSettings", "Personnaliser", 0, kPageAccueil, "Accueil",
     "Personnaliser l'affichage des menus et son mot de passe", "settings"},
    // Contacts
    {"btnClients", "Clients && Fournisseurs", 6, kPageContacts, "Contacts", "Gérer les clients & fournisseurs",
     "clients"},
    // Facturation
    {"btnProposal", "Devis", 8, kPageFacturation, "Facturation", "Gérer les devis", "proposal"},
    {"btnInvoices", "Factures", 9, kPageFacturation, "Facturation", "Gérer les factures", "invoice"},
    {"btnCategories", "Catégories", 12, kPageFacturation, "Facturation", "Gérer les catégories et les articles",
     "categories"},
    // Documents
    {"btnEnvelop", "Enveloppe", 2, kPageDocuments, "Documents",
     "Ensemble des documents scannés et chargés dans la base Velmora", "envelope"},
    {"btnDocument", "Docs. Pointés", 1, kPageDocuments, "Documents", "Ensemble des documents pointés", "document"},
    {"btnPermanent", "Dossier permanent", 34, kPageDocuments, "Documents", "Ensemble des documents pointés",
     "permanent"},
    // Banque
    {"btnBankflow", "Banque", 5, kPageBanque, "Banque", "Détail des transactions bancaires", "bank"},
    // Vues
    {"btnPosteOld", "Recettes/Dépenses", 24, kPageVues, "Comptabilité",
     "Détail des transactions par catégorie et type", "ledger"},
    {"btnPosteNew", "Balance/Grand Livre", 241, kPageVues, "Comptabilité",
     "Détail des transactions par catégorie et type", "ledger"},
    {"btnJournal", "Journal", 4, kPageVues, "Comptabilité", "Ensemble des transactions pointées", "journal"},
    {"btnBudgetB", "Prévisionnel", 20, kPageVues, "Trésorerie", "Budget prévisionnel par poste", "forecast"},
    {"btnBudgetJ", "Réel", 20, kPageVues, "Trésorerie", "Suivi du réalisé par poste", "actual"},
    {"btnDocTypeView", "Echéancier", 14, kPageVues, "Trésorerie", "Vue des documents par type", "duedates"},
    {"btnVAT", "TVA", 11, kPageVues, "Fiscalité", "Ensemble de la TVA calculée et payée mois par mois", "vat"},
    // Outils
    {"btnMatching", "Pointage", 3, kPageOutils, "Gestion",
     "Rapprochement des documents et des transactions (banque, caisse, personnel)", "matching"},
    {"btnSaisie", "Saisie", 35, kPageOutils, "Gestion",
     "Rapprochement des documents et des transactions (banque, caisse, personnel)", "entry"},
    {"btnLettrage", "Lettrage", 36, kPageOutils, "Gestion",
     "Rapprochement des documents et des transactions (banque, caisse, personnel)", "lettering"},
    {"btnBudget", "Budget", 10, kPageOutils, "Gestion", "Création du budget annuel par poste", "budget"},
    {"btnPosteAdmin", "Plan comptable", 7, kPageOutils, "Paramétrage", "Création du plan comptable personnalisé",
     "chart"},
    {"btnPosteAdminNew", "Plan comptable", 71, kPageOutils, "Paramétrage",
     "Création du plan comptable personnalisé", "chart"},
    {"btnInitialPosts", "A-nouveaux", 25, kPageOutils, "Paramétrage", "Initialisation des a-nouveaux par poste",
     "opening"},
    {"btnFiscalPeriod", "Exercice Fiscal", 26, kPageOutils, "Paramétrage", "Gestion de l'exercice fiscal",
     "fiscalperiod"},
    // Administration
    {"btnSubscribers", "Abonné", 30, kPageAdministration, "Gestionnaires", "Gérer les abonnés", "subscribers"},
    {"btnFuncSupport", "Gestionnaire", 31, kPageAdministration, "Gestionnaires",
     "Créer et supprimer les gestionnaires d'abonnés", "managers"},
    {"btnMonitoring", "Suivi", 32, kPageAdministration, "Gestionnaires", "Suivre les performances des abonnées",
     "monitoring"},
    {"btnAccountingCodes", "Code comptable", 33, kPageAdministration, "Comptes", "", "accountcodes"},
};

// Indexed by RibbonPage, so the order must follow that enum. A missing caption would still compile
// and leave a null pointer at the end.
const std::array<const char*, kRibbonPageCount> kPageCaptions = {
    "Accueil", "Contacts", "Facturation", "Documents", "Banque", "Vues", "Outils", "Administration"};

// The row number is the accounting type, 0 to 5, and a row lists the tags that type turns off. Tag
// 5 (btnBankflow) stands in rows 0, 2 and 4, so that button stays enabled for types 1, 3 and 5. A
// tag absent from a row is allowed, so a new button is open to these types until its tag is added
// here.
const std::array<std::vector<int>, 6> kDisabled = {{
    {1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14, 20, 24, 25, 35, 36, 241},
    {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 20, 24, 34, 35, 36, 241},
    {1, 2, 3, 4, 5, 7, 10, 11, 14, 20, 24, 25, 34, 35, 36, 241},
    {1, 3, 4, 7, 8, 9, 10, 11, 12, 14, 20, 24, 35, 36, 241},
    {1, 3, 4, 5, 7, 10, 11, 14, 20, 24, 25, 35, 36, 241},
    {1, 2, 3, 4, 7, 10, 11, 14, 20, 24, 34, 35, 36, 241},
}};

const std::array<const char*, 12> kMonthNames = {"Janvier", "Février",  "Mars",      "Avril",   "Mai",      "Juin",
                                                 "Juillet", "Août",     "Septembre", "Octobre", "Novembre", "Décembre"};

}  // namespace

const std::vector<RibbonButtonDef>& RibbonButtons() { return kButtons; }

// Exact, case-sensitive match on the control's name; nullptr when no entry has it. The pointer
// leads into the constant table, so the caller must not delete it.
const RibbonButtonDef* FindRibbonButton(const std::string& name) {
  for (const auto& b : kButtons)
    if (name == b.name) return &b;
  return nullptr;
}

const std::array<const char*, kRibbonPageCount>& RibbonPageCaptions() { return kPageCaptions; }

const std::vector<int>& DisabledTagsFor(int accountingType) {
  // Static because the function returns a reference: a local list would be gone by the time the
  // caller reads it.
  static const std::vector<int> none;
  if (accountingType < 0 || accountingType >= static_cast<int>(kDisabled.size())) return none;
  return kDisabled[static_cast<size_t>(accountingType)];
}

bool TagEnabledFor(int accountingType, int tag) {
  const auto& off = DisabledTagsFor(accountingType);
  return std::find(off.begin(), off.end(), tag) == off.end();
}

// Types 6 and 7 share only the budget month controls. Type 6 adds matching; type 7 replaces it
// with entry and lettering, the new chart and another btnDocument caption. Types 0 to 5 leave the
// four flags false.
AccountingTypeView ViewForAccountingType(int t) {
  AccountingTypeView v;
  v.budgetMonthControls = t == 6 || t == 7;
  v.saisieVisible = t == 7;
  v.matchingVisible = t == 6;
  v.newChart = t == 7;
  v.documentCaption = t == 7 ? "Docs. Saisis et lettrés" : "Docs. Pointés";
  return v;
}

SessionPages PagesForSession(bool signedIn, int group, int activeSubscriberId) {
  SessionPages p;
  // Group -1 is a subscriber signed in itself, who needs no open subscriber; a manager (group 0 or
  // above) needs an id above 0. A manager of group 2 with id 0 thus gets only Accueil and
  // Administration.
  const bool subscriberPages = signedIn && (group == -1 || activeSubscriberId > 0);
  p.pageEnabled[kPageAccueil] = true;
  for (int page : {kPageFacturation, kPageVues, kPageOutils, kPageBanque, kPageContacts, kPageDocuments})
    p.pageEnabled[static_cast<size_t>(page)] = subscriberPages;
  p.pageEnabled[kPageAdministration] = signedIn && group >= 0;
  p.logoutEnabled = signedIn;
  p.goToFirstPage = !signedIn;
  // These two flags follow the group alone, without looking at signedIn; ButtonGreyedReason relies
  // on that for its signed-out case.
  p.funcSupportEnabled = group == 0;
  p.managerToolsEnabled = group >= 0;
  p.applyAccountingType = signedIn;
  return p;
}

std::string DefaultRibbonCaption() { return std::string("Kerbridge Velmora (Subscribers menu) ver.") + kVersionText; }

SessionInfoTexts ComputeSessionInfo(const SessionInfoInput& in) {
  SessionInfoTexts out;
  // Set before the early return, so the label's visibility follows the group even when nobody is
  // signed in. A manager with no open subscriber has the label visible but empty.
  out.activeSubscriberVisible = in.signedInGroupId >= 0;
  out.ribbonCaption = DefaultRibbonCaption();
  if (!in.signedIn) return out;

  const std::string subscriberCaption =
      "Kerbridge Velmora (" + in.subscriberLegalName + ") ver." + std::string(kVersionText);
  // A session without a current period (a subscriber whose answer carried
  // none) shows the label with empty dates rather than stale ones.
  const std::string periodText =
      in.periodLabel + ": [ " + (in.hasPeriod ? ToShortDate(in.periodStart) : std::string()) + "  ..   " +
      (in.hasPeriod ? ToShortDate(in.periodEnd) : std::string()) + " ]";
  // The closed flag counts only together with a period, so a leftover value cannot mark empty
  // dates as closed.
  const bool closed = in.hasPeriod && in.periodClosed;

  if (in.signedInGroupId >= 0 && in.activeSubscriberId > 0) {
    out.activeSubscriberLabel = periodText + (closed ? "( CLOSED )" : "");
    out.ribbonCaption = subscriberCaption;
  }
  if (in.signedInGroupId == 0) {
    out.sessionText = "Logged in as SUPER USER";
  } else if (in.signedInGroupId > 0) {
    out.sessionText = "Logged in as " + in.managerName;
  } else {
    // A subscriber's own session puts the period in the status text and takes its own caption
    // whatever activeSubscriberId holds. A manager gets the period in the separate label instead.
    out.sessionText = periodText + (closed ? " (CLOSED)" : "");
    out.ribbonCaption = subscriberCaption;
  }
  return out;
}

GreyedReason PageGreyedReason(int page, const RibbonSession& s) {
  if (page < 0 || page >= kRibbonPageCount) return GreyedReason::None;
  const SessionPages open = PagesForSession(s.signedIn, s.signedInGroupId, s.activeSubscriberId);
  if (open.pageEnabled[static_cast<size_t>(page)]) return GreyedReason::None;
  // The order of the tests picks the message: signed out comes first, since it closes all pages
  // but Accueil. A closed Administration page then means a negative group, and what remains is a
  // session lacking an open subscriber.
  if (!s.signedIn) return GreyedReason::NotSignedIn;
  if (page == kPageAdministration) return GreyedReason::ManagersOnly;
  return GreyedReason::NoSubscriberOpen;
}

GreyedReason ButtonGreyedReason(const std::string& name, int tag, const RibbonSession& s) {
  const SessionPages open = PagesForSession(s.signedIn, s.signedInGroupId, s.activeSubscriberId);
  // Tested ahead of the tag rules because btnLogout has tag 0 and depends on sign-in alone.
  if (name == "btnLogout") return open.logoutEnabled ? GreyedReason::None : GreyedReason::NotSignedIn;
  if (!s.signedIn) {
    // Before a session only the group's own tools follow the group; the
    // accounting type is not applied.
    if (name == "btnFuncSupport" || name == "btnAccountingCodes")
      return open.funcSupportEnabled ? GreyedReason::None : GreyedReason::NotSignedIn;
    if (name == "btnPosteAdmin" || name == "btnPosteAdminNew" || name == "btnInitialPosts")
      return open.managerToolsEnabled ? GreyedReason::None : GreyedReason::NotSignedIn;
    return GreyedReason::None;
  }
  // Signed in, the accounting type decides last, over the group's rules.
  if (tag != 0) return TagEnabledFor(s.accountingType, tag) ? GreyedReason::None : GreyedReason::NotInContract;
  if (name == "btnMois" || name == "btnSum" || name == "AdvGlowMenuButton1")
    return ViewForAccountingType(s.accountingType).budgetMonthControls ? GreyedReason::None
                                                                       : GreyedReason::NotInContract;
  return GreyedReason::None;
}

std::string GreyedReasonText(GreyedReason reason, int languageIndex) {
  // Index 0 is English; any other value gives French.
  const bool english = languageIndex == 0;
  switch (reason) {
    case GreyedReason::None:
      return {};
    case GreyedReason::NotSignedIn:
      return english ? "Sign in first" : "Connectez-vous d'abord";
    case GreyedReason::NotInContract:
      return english ? "Not in this subscriber's contract" : "Non compris dans le contrat de cet abonné";
    case GreyedReason::NoSubscriberOpen:
      return english ? "Open a subscriber first (Administration, Subscriber)"
                     : "Ouvrez d'abord un abonné (Administration, Abonné)";
    case GreyedReason::ManagersOnly:
      return english ? "For managers only" : "Réservé aux gestionnaires";
    case GreyedReason::PeriodClosed:
      return english ? "The fiscal period is closed" : "L'exercice fiscal est clôturé";
    case GreyedReason::EnvelopesNotShown:
      return english ? "Open the envelopes first" : "Ouvrez d'abord les enveloppes";
  }
  // Reached only by a value outside the enum, as the switch covers each enumerator.
  return {};
}

// The day of start plays no part, and the month names are French whatever the language.
std::array<std::string, 12> MonthMenuCaptions(DateTime start) {
  std::array<std::string, 12> out;
  int year = 0, month = 0, day = 0;
  if (start.IsZero() || !DecodeDate(start, year, month, day)) return out;
  for (int i = 0; i < 12; ++i) {
    // Counts months from 0 so the remainder gives the name and the quotient the year carry. For a
    // start in October 2012, i = 3 gives 9 + 3 = 12: remainder 0 is Janvier, quotient 1 makes it
    // 2013.
    const int m = (month - 1 + i) % 12;
    const int y = year + (month - 1 + i) / 12;
    out[static_cast<size_t>(i)] = std::string(kMonthNames[static_cast<size_t>(m)]) + " " + std::to_string(y);
  }
  return out;
}

// A later call for the same page replaces the earlier tag, and storing 0 forgets the page.
void PageMemory::Remember(int page, int tag) {
  if (page >= 0 && page < kRibbonPageCount) pageModule[static_cast<size_t>(page)] = tag;
}

int PageMemory::TagFor(int page) const {
  if (page < 0 || page >= kRibbonPageCount) return 0;
  return pageModule[static_cast<size_t>(page)];
}

void PageMemory::ClearSubscriberPages() {
  // Stops at 6 so that page 7, Administration, keeps the manager's last screen. A page added to
  // the enum needs this bound checked again.
  for (int i = 0; i <= 6; ++i) pageModule[static_cast<size_t>(i)] = 0;
}

}  // namespace velmora
