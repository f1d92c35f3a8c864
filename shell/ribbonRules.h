#pragma once
// The rules behind the ribbon, free of any widget: which module buttons the
// subscriber's accounting type allows, which pages and buttons the session
// opens, the session texts, the month menu, and where each page's screen is.
// The Qt ribbon only shows what these functions decide.
#include <array>
#include <string>
#include <vector>

#include "protocol/vdate.h"

namespace velmora {

inline constexpr int kRibbonPageCount = 8;
// Ribbon page indexes, in the ribbon's order.
enum RibbonPage {
  kPageAccueil = 0,
  kPageContacts = 1,
  kPageFacturation = 2,
  kPageDocuments = 3,
  kPageBanque = 4,
  kPageVues = 5,
  kPageOutils = 6,
  kPageAdministration = 7,
};

// The module tag of the login panel (currentModule while it is shown) and the
// budget view's pseudo-modules.
inline constexpr int kLoginModule = 1;
inline constexpr int kBudgetViewTag = 20;
inline constexpr int kBudgetForecastModule = 21;
inline constexpr int kBudgetActualModule = 22;
inline constexpr int kBudgetVarianceModule = 23;

// One module button of the ribbon: the name is the control's name, the
// caption and hint the French texts shown.
struct RibbonButtonDef {
  const char* name;
  const char* caption;
  int tag;  // 0: a command button that opens no screen
  int page;
  const char* group;  // caption of the toolbar that holds it
  const char* hint;
  const char* icon;  // icon name in the shell's icon set
};

// Every button of the ribbon, page by page, group by group, in display order.
const std::vector<RibbonButtonDef>& RibbonButtons();
const RibbonButtonDef* FindRibbonButton(const std::string& name);
// The captions of the eight pages, in order.
const std::array<const char*, kRibbonPageCount>& RibbonPageCaptions();

// Tags disabled by an accounting type; every other tag stays enabled. Types 6,
// 7 and any unknown value disable nothing.
const std::vector<int>& DisabledTagsFor(int accountingType);
bool TagEnabledFor(int accountingType, int tag);

// What an accounting type shows or hides beyond the enabling table.
struct AccountingTypeView {
  bool budgetMonthControls = false;  // btnSum, btnMois and "Ecart" enabled
  bool saisieVisible = false;        // btnSaisie and btnLettrage
  bool matchingVisible = false;      // btnMatching
  bool newChart = false;  // btnPosteNew/btnPosteAdminNew instead of the old-chart pair
  std::string documentCaption;  // caption of btnDocument
};
AccountingTypeView ViewForAccountingType(int accountingType);

// Pages and buttons opened by the session (before the accounting type).
struct SessionPages {
  std::array<bool, kRibbonPageCount> pageEnabled{};
  bool logoutEnabled = false;
  bool funcSupportEnabled = false;      // btnFuncSupport, btnAccountingCodes
  bool managerToolsEnabled = false;     // btnPosteAdmin, btnPosteAdminNew, btnInitialPosts
  bool applyAccountingType = false;     // the accounting type then decides the rest
  bool goToFirstPage = false;
};
SessionPages PagesForSession(bool signedIn, int signedInGroupId, int activeSubscriberId);

// Why a page or a button is greyed, for its tooltip.
enum class GreyedReason {
  None,
  NotSignedIn,       // nobody is signed in
  NotInContract,     // the subscriber's accounting type leaves it out
  NoSubscriberOpen,  // a manager has not opened a subscriber yet
  ManagersOnly,      // a subscriber signed in itself
  PeriodClosed,      // the current fiscal period is closed (screens' own buttons)
  EnvelopesNotShown, // the envelopes' grouping, while another screen shows
};

// The session as the ribbon's rules see it.
struct RibbonSession {
  bool signedIn = false;
  int signedInGroupId = -1;
  int activeSubscriberId = 0;
  int accountingType = 0;
};

// The reason a page is closed by PagesForSession; None for an open page.
GreyedReason PageGreyedReason(int page, const RibbonSession& session);
// The reason a button is greyed by the session and accounting-type rules
// (UpdatePages, then ApplyAccountingType); None for an enabled button.
GreyedReason ButtonGreyedReason(const std::string& name, int tag, const RibbonSession& session);
// The reason as the user reads it (0 English, 1 French); "" for None.
std::string GreyedReasonText(GreyedReason reason, int languageIndex);

// The texts the session shows: the ribbon caption, the status bar's session
// panel and the manager's label of the open subscriber's period.
struct SessionInfoInput {
  bool signedIn = false;
  int signedInGroupId = -1;
  int activeSubscriberId = 0;
  std::string managerName;
  std::string subscriberLegalName;
  bool hasPeriod = false;
  DateTime periodStart;
  DateTime periodEnd;
  bool periodClosed = false;
  std::string periodLabel;  // "FiscalPeriod " / "Exercice fiscal "
};
struct SessionInfoTexts {
  std::string ribbonCaption;
  std::string sessionText;
  std::string activeSubscriberLabel;
  bool activeSubscriberVisible = false;
};
SessionInfoTexts ComputeSessionInfo(const SessionInfoInput& in);
// "Kerbridge Velmora (Subscribers menu) ver.2.05"
std::string DefaultRibbonCaption();

// The twelve items of the month menu for a period starting on start:
// "Octobre 2012" ... "Septembre 2013". Empty captions for an invalid date.
std::array<std::string, 12> MonthMenuCaptions(DateTime start);

// Where the ribbon goes back to: the screen last opened on each page.
struct PageMemory {
  std::array<int, kRibbonPageCount> pageModule{};
  void Clear() { pageModule.fill(0); }
  // Remembers tag for page; pages outside 0..7 are ignored.
  void Remember(int page, int tag);
  // The tag to show again on page, 0 for none (the welcome panel).
  int TagFor(int page) const;
  // After a manager opens a subscriber, the subscriber pages start afresh.
  void ClearSubscriberPages();
};

}  // namespace velmora
