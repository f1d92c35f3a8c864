#pragma once
// The names by which the answers and the ribbon reach the screens: which
// screen (its place in the registration order) and which of its operations.
// GUI-free, so that the dispatcher routes answers to screens without knowing
// any widget; the main window turns each call into the screen's own handler.
#include <string_view>

namespace velmora {

// The registered screens, in registration order.
enum ScreenId {
  kScreenDocuments = 0,
  kScreenEnvelop,
  kScreenPermanent,
  kScreenJournal,
  kScreenMatching,
  kScreenBankflow,
  kScreenProductAndServicesNew,
  kScreenProductAndServices,
  kScreenPosteView,
  kScreenPosteViewNew,
  kScreenInitialPosts,
  kScreenClient,
  kScreenProposal,
  kScreenInvoices,
  kScreenBudget,
  kScreenBudgetView,
  kScreenVAT,
  kScreenSubscribers,
  kScreenMonitoring,
  kScreenFuncSupports,
  kScreenProposalWizard,
  kScreenInvoiceWizard,
  kScreenEditJob,
  kScreenEditProposal,
  kScreenCategories,
  kScreenDocTypeView,
  kScreenStep_Classify,
  kScreenFiscalPeriod,
  kScreenAccountingCodes,
  kScreenSaisie,
  kScreenLettrage,
  kScreenCount
};

// The screen operations the answers and the ribbon call by name; a screen
// answers the ones its own behaviour defines and ignores the others.
enum class ScreenOp {
  // every screen: refilled from the store (the screen's Reload hook)
  Reload,
  // post administrations and ledger views
  SelectPost,            // a = post id (after 11)
  SelectEditedPost,      // after 12 (post administrations)
  LedgerSelectEditedPost,
  // envelopes
  RefreshDocumentRow,
  LastEditedDocumentId,  // returns the id
  ShowDownloadedPdf,
  PendingPdfDocument,    // returns the id of the document whose PDF is awaited, 0 none
  ToggleValidated,
  UpdateButtons,
  GroupByMonth,          // a = 1 by month, 0 by type
  // matched documents
  ToggleChecked,
  ReadFolderHelpVersion,
  // matching workspace
  RefreshBasketRow,      // a = document id
  RefreshBankComment,    // a = bank line id
  // bank lines
  ApplyEditedComment,    // returns the bank line's id
  // proposals
  ReloadFromTop,
  // invoices
  WizardProposalId,      // returns the proposal id (invoice wizard)
  RecomputeAndFill,
  RefreshDetails,
  RefreshButtons,
  FinishSending,         // a = the returned number
  // budget
  SetMode,               // a = mode
  ShowBudgetView,        // a = mode 1..3, b = monthly flag, c = variance month
  // fiscal period
  FillPeriods,
  // subscribers (their embedded form)
  EditedSubscriberId,    // returns the id
  LogoPending,           // returns 1 when set
  ShowLogo,
  // monitoring
  MonitoringAnswer,      // text = the payload
  // chart of accounts: where the account-code picker sits
  PlaceAccountCodePicker,  // a = 1 new chart, 0 old chart
  // screen groups: a screen whose refresh is not its plain Reload
  GroupRefresh,          // a = ScreenGroup
  // the session's lists were emptied: forget selections, hide details
  SessionCleared,
};

enum ScreenGroup {
  kGroupSubscriber = 0,
  kGroupManager = 1,
  kGroupDocuments = 2,
  kGroupAfterMatching = 3,
};

// The arguments of one operation. `text` only borrows: it lives as long as
// the call.
struct ScreenOpArgs {
  ScreenOpArgs() = default;
  ScreenOpArgs(int first, int second = 0, int third = 0) : a(first), b(second), c(third) {}
  int a = 0;
  int b = 0;
  int c = 0;
  std::string_view text;
};

}  // namespace velmora
