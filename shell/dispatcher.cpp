/*
 * Applies the answer of the last command to the store first and to the screens second, so that a
 * screen told to reload finds the new records. OnAnswer calls HandleAnswer, which checks the
 * transfer status, then the answer's header, and only then lets RunCommandStep choose lists and
 * screens by command number. The steps read their data from the member header_, which is filled
 * before they run, except for file downloads, which leave it alone. A step may chain a further
 * command through SendChained. Document uploads skip this path: HandleUploadAnswer and
 * HandleInvoiceUploadAnswer are called directly and report failure by returning false.
 */
#include "shell/dispatcher.h"

#include <system_error>

#include "protocol/cp1252.h"
#include "protocol/parser.h"
#include "protocol/requestData.h"
#include "protocol/saveFile.h"
#include "shell/folders.h"
#include "shell/langDesc.h"
#include "shell/updateRules.h"
#include "shell/utils.h"
#include "shell/warnings.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

std::string SubsIdData(int id) { return RequestData().Int("subs_id", id).str(); }

// Commands whose answer body is written to a file instead of answerText: the
// text still holds the previous answer, so only the transfer status speaks
// for them.
bool IsFileDownloadCommand(int command) {
  return command == 42 || command == 107 || command == 300 || command == 400;
}

// Each chart of accounts has its own post administration and ledger view;
// an answer about posts reaches both, whichever chart is in use.
constexpr ScreenId kPostAdministrations[] = {kScreenProductAndServicesNew,
                                             kScreenProductAndServices};
constexpr ScreenId kLedgerViews[] = {kScreenPosteView, kScreenPosteViewNew};

ScreenOpArgs PayloadArgs(std::string_view payload) {
  ScreenOpArgs args;
  args.text = payload;
  return args;
}

}  // namespace

std::string WhatsNewRequestData() { return RequestData().Int("ver", kClientBuild).str(); }

Dispatcher::Dispatcher(Store& store, Session& session, CommandLink& link, ScreenHost& host,
                       DisplayedVersionStore& displayedVersion, CommandOutcomes& outcomes)
    : store_(store),
      session_(session),
      link_(link),
      host_(host),
      displayedVersion_(displayedVersion),
      outcomes_(outcomes) {}

bool Dispatcher::IsSilentCommand(int command) { return command == 103 || command == 106; }

void Dispatcher::NotifyDataChanged(int kind, int id) { host_.DataChanged(kind, id); }

int Dispatcher::Run(ScreenId screen, ScreenOp op, const ScreenOpArgs& args) {
  return host_.RunScreenOperation(screen, op, args);
}

void Dispatcher::RunEach(std::span<const ScreenId> screens, ScreenOp op, const ScreenOpArgs& args) {
  for (ScreenId screen : screens) Run(screen, op, args);
}

void Dispatcher::ShowError(std::string text) {
  AddWarning(kWarningKindError, std::move(text));
  host_.ShowWarnings(true);
}

// The outcome is reported last, after the store and the screens have been updated, so a listener
// that acts on an accepted command already finds the refreshed lists.
void Dispatcher::OnAnswer() { outcomes_.Report(HandleAnswer()); }

CommandOutcome Dispatcher::HandleAnswer() {
  // This comes before everything else because a step below may chain a command, and the link holds
  // other exchanges back until the answer is marked as taken.
  link_.AnswerTaken();
  // Kept in a local, since a chained command may go out before the outcome is returned and the
  // outcome must still name the command that was answered.
  const int command = session_.lastCommand;
  CommandOutcome outcome{command, CommandOutcome::Result::Accepted, {}};
  // Done ahead of every early return, so that a failed or refused login can be tried again.
  if (command == 1) host_.EnableLoginButton(true);
  // The list is emptied before any error can be added, so after this call it holds nothing from an
  // earlier answer. TfrmEditForm relies on that when it tests whether the list is empty.
  ClearWarnings();
  host_.WarningsCleared();
  host_.StopBusyAnimation();

  const bool completed = link_.answerStatus() == kAnswerCompleted;
  if (IsSilentCommand(command)) {
    // The what's-new text waits for the logo download, whatever its outcome.
    if (pendingWhatsNew_ > 0) {
      // Reset before sending, so that the answer of a later logo command does not request the text
      // a second time.
      pendingWhatsNew_ = 0;
      SendChained(300, WhatsNewRequestData());
    }
    // A failed logo transfer reaches the outcome listeners only; the status bar and the warnings
    // panel stay as they are.
    if (!completed) outcome = {command, CommandOutcome::Result::Failed, std::string(Tr(msgConnectionError))};
    return outcome;
  }

  if (!completed) {
    host_.SetStatusText(Tr(msgConnectionError));
    return {command, CommandOutcome::Result::Failed, std::string(Tr(msgConnectionError))};
  }
  host_.SetStatusText(Tr(msgDone));

  if (IsFileDownloadCommand(command)) {
    // The file is the answer; the envelope in answerText belongs to an
    // earlier command and says nothing about this one.
    host_.ShowWarnings(false);
    // header_ still belongs to an earlier answer here, so the steps for 42, 107, 300 and 400 must
    // not read header_.data.
    RunCommandStep(command);
    return outcome;
  }

  header_ = TAnswerHeader{};
  if (!ParseAnswerHeader(link_.answerText(), header_)) {
    ShowError("parser error");
    return {command, CommandOutcome::Result::Failed, "parser error"};
  }
  // Only a positive code is a refusal; 0 or a negative one counts as success. With code 3, for
  // example, the message is shown, no step runs and the store keeps its lists.
  if (header_.code > 0) {
    std::string message = ServiceTextToUtf8(header_.errMsg);
    // A refused login is shown through the login error instead of the warnings list; the service's
    // message still travels in the outcome.
    if (command == 1)
      host_.ShowLoginError(true);
    else
      ShowError(message);
    return {command, CommandOutcome::Result::Refused, std::move(message)};
  }
  host_.ShowWarnings(false);
  if (UpdateOffered(header_.appVer)) host_.RunVersionCheck(header_);
  RunCommandStep(command);
  return outcome;
}

// HandleAnswer stopped the animation when it began, so a chained command has to start it again.
// That happens only after a successful send, because without an exchange no answer would come to
// stop it.
bool Dispatcher::SendChained(int command, const std::string& data) {
  if (!link_.SendCommand(command, data)) return false;
  host_.StartBusyAnimation();
  return true;
}

// False covers both a subscriber without a logo and a send that did not start. LoginStep needs
// that distinction from true to decide whether the what's-new text can wait for a logo answer.
bool Dispatcher::SendLogoDownload() {
  if (!store_.currentSubscriber.logo) return false;
  return SendChained(106, SubsIdData(store_.currentSubscriber.id));
}

// The header's functionalSupport flag decides whether the data is read as a manager's or a
// subscriber's login; only the subscriber branch asks for a logo.
void Dispatcher::LoginStep() {
  host_.ShowLoginError(false);
  host_.ShowSignedInWindow();
  session_.signedIn = true;

  bool logoRequested = false;
  if (header_.functionalSupport) {
    ParseLoginManager(store_, header_.data);
    host_.RefreshManagerScreens();
  } else {
    store_.signedInGroupId = -1;
    ParseLoginSubscriber(store_, header_.data);
    host_.RefreshSubscriberScreens();
    logoRequested = SendLogoDownload();
  }
  host_.ShowWelcome("");
  host_.UpdateSessionInfo();

  // Once the stored version equals "2.05" the text is not requested again.
  if (DisplayedVersionIs(displayedVersion_, kClientVersionText)) return;
  // Only a logo download actually under way may hold the what's-new text
  // back; otherwise it would wait for an answer that never comes.
  if (logoRequested)
    pendingWhatsNew_ = 1;
  else
    SendChained(300, WhatsNewRequestData());
}

// The previous subscriber's lists and screens are cleared before the new data is parsed; the other
// order would wipe what was just read. The result of the logo request is ignored because nothing
// waits for it here.
void Dispatcher::SubscriberOpenedStep() {
  ClearSubscriberSession(store_, host_);
  host_.ResetRibbonButtons();
  host_.ClearPageModules(0, 6);
  ParseLoginSubscriber(store_, header_.data);
  host_.RefreshSubscriberScreens();
  host_.UpdateSessionInfo();
  host_.ShowRibbonPage(2);
  host_.ShowWelcome("");
  SendLogoDownload();
}

void Dispatcher::SubscriberListStep(int command) {
  // Asked before the list is replaced and the screens are notified, while the screen can still
  // tell which subscriber was edited. Commands 102 and 116 use 0.
  const int id = command == 104 ? Run(kScreenSubscribers, ScreenOp::EditedSubscriberId) : 0;
  store_.ClearSubscribers();
  int created = 0;
  ParseSubscribers(store_, header_.data, &created);
  NotifyDataChanged(kChangedSubscribers, id);
  // The logo goes with the subscriber just created or modified; a deletion
  // has no subscriber to carry it.
  if (command != 116 && Run(kScreenSubscribers, ScreenOp::LogoPending) != 0) {
    // A new subscriber's id is known only from the parsed answer. If 102 yields created = 57, the
    // screens are notified with id 0 and the logo upload carries subs_id 57; for 104 both use the
    // edited id.
    const int logoOwner = command == 102 ? created : id;
    if (logoOwner > 0) SendChained(103, SubsIdData(logoOwner));
  }
}

void Dispatcher::ReportCorruptedData() {
  ShowError("Some data is corrupted " + store_.parseErrorText + " Please contact to System administrator");
}

// Most cases follow one pattern: empty the list, parse the answer into it, notify the screens.
// Emptying first keeps records that are absent from the answer from lingering. The variable
// created starts at 0, which is what the screens receive when the parser reports no new id.
void Dispatcher::RunCommandStep(int command) {
  const std::string& data = header_.data;
  int created = 0;
  switch (command) {
    case 1:
      LoginStep();
      break;
    case 11:
    case 12:
    case 14:
    case 15:
      store_.ClearPosts();
      ParsePosts(store_, data, &created);
      NotifyDataChanged(kChangedPosts, created);
      // After 11 the new post is selected by the id from the answer. After 12 the screens select
      // the post they were editing themselves, so no id is passed; 14 and 15 leave the selection
      // alone.
      if (command == 11) RunEach(kPostAdministrations, ScreenOp::SelectPost, {created});
      if (command == 12) {
        RunEach(kPostAdministrations, ScreenOp::SelectEditedPost);
        RunEach(kLedgerViews, ScreenOp::LedgerSelectEditedPost);
      }
      break;
    case 16:
      store_.ClearInitialPosts();
      ParseInitialPosts(store_, data, &created);
      NotifyDataChanged(kChangedInitialPosts, created);
      break;
    case 17:
    case 18:
    case 19:
      store_.ClearCategories();
      ParseCategories(store_, data, &created);
      NotifyDataChanged(kChangedCategories, created);
      break;
    case 21:
    case 22:
    case 24:
    case 25:
      store_.ClearClients();
      ParseClients(store_, data, &created);
      NotifyDataChanged(kChangedClients, created);
      break;
    case 31:
    case 32:
    case 34:
      store_.ClearBudgets();
      ParseBudgets(store_, data, &created);
      NotifyDataChanged(kChangedBudgets, created);
      break;
    case 40:
      store_.ClearDocExtraInfo();
      ParseDocinfo(store_, data);
      Run(kScreenDocTypeView, ScreenOp::Reload);
      Run(kScreenEnvelop, ScreenOp::RefreshDocumentRow);
      // The inner call runs first: the envelop screen returns the id of its last edited document,
      // and the matching screen refreshes the row for that id.
      Run(kScreenMatching, ScreenOp::RefreshBasketRow,
          {Run(kScreenEnvelop, ScreenOp::LastEditedDocumentId)});
      Run(kScreenPermanent, ScreenOp::Reload);
      Run(kScreenSaisie, ScreenOp::Reload);
      break;
    case 42:
      Run(kScreenEnvelop, ScreenOp::ShowDownloadedPdf);
      Run(kScreenDocTypeView, ScreenOp::ShowDownloadedPdf);
      break;
    case 44:
      Run(kScreenDocuments, ScreenOp::ToggleChecked);
      break;
    case 46:
      store_.ClearScandocs();
      ParseScandocs(store_, data);
      host_.RefreshDocumentScreens();
      break;
    case 51:
    case 52:
    case 53:
    case 58:
    case 59:
      store_.ClearProposals();
      ParseProposals(store_, data);
      Run(kScreenProposal, ScreenOp::ReloadFromTop);
      break;
    case 61:
    case 62:
    case 67:
    case 68:
      if (command == 61) {
        // The proposal behind the wizard's invoice is given status 2 locally, since this answer
        // reloads invoices but not proposals. An id of 0 means no proposal is involved, and an id
        // not found in the store changes nothing.
        const int proposalId = Run(kScreenInvoiceWizard, ScreenOp::WizardProposalId);
        if (proposalId > 0) {
          if (TProposal* proposal = store_.FindProposal(proposalId)) proposal->status = 2;
          Run(kScreenProposal, ScreenOp::Reload);
        }
      }
      store_.ClearInvoices();
      // Totals are recomputed only from a successful parse, but the details are refreshed either
      // way because the old invoices are already gone.
      if (ParseInvoices(store_, data)) Run(kScreenInvoices, ScreenOp::RecomputeAndFill);
      Run(kScreenInvoices, ScreenOp::RefreshDetails);
      break;
    case 66: {
      int number = 0;
      if (ParseInvoiceNumber(store_, data, number))
        Run(kScreenInvoices, ScreenOp::FinishSending, {number});
      break;
    }
    case 71:
    case 72:
      store_.ClearScandocs();
      store_.ClearBankflows();
      store_.ClearJournal();
      store_.ClearMatchLines();
      store_.ClearInvoices();
      if (ParseMatchingRefresh(store_, data))
        host_.RefreshAfterMatching();
      else
        ReportCorruptedData();
      break;
    case 81:
    case 82:
      store_.ClearBankflows();
      ParseBankflows(store_, data);
      NotifyDataChanged(kChangedBankflows, 0);
      break;
    case 83:
      // The bankflow screen applies the edited comment first, and its return value becomes the
      // argument for the matching screen.
      Run(kScreenMatching, ScreenOp::RefreshBankComment,
          {Run(kScreenBankflow, ScreenOp::ApplyEditedComment)});
      break;
    case 99:
      store_.ClearScandocs();
      store_.ClearBankflows();
      store_.ClearJournal();
      store_.ClearBudgets();
      store_.ClearInitialPosts();
      store_.ClearInvoices();
      host_.UpdateSessionInfo();
      if (ParsePeriodRefresh(store_, data)) {
        host_.RefreshAfterMatching();
        Run(kScreenFiscalPeriod, ScreenOp::FillPeriods);
        Run(kScreenInitialPosts, ScreenOp::Reload);
        RunEach(kPostAdministrations, ScreenOp::Reload);
        RunEach(kLedgerViews, ScreenOp::Reload);
        // The first call above ran on the emptied lists, so the session information is current
        // even when parsing fails; this one shows it with the new data.
        host_.UpdateSessionInfo();
      } else {
        ReportCorruptedData();
      }
      break;
    case 101:
    case 117:
      store_.ClearGroups();
      ParseGroups(store_, data);
      NotifyDataChanged(kChangedGroups, 0);
      break;
    case 102:
    case 104:
    case 116:
      SubscriberListStep(command);
      break;
    case 105:
      SubscriberOpenedStep();
      break;
    case 107:
      Run(kScreenSubscribers, ScreenOp::ShowLogo);
      break;
    case 111:
    case 118:
      store_.ClearFuncSupports();
      ParseFuncSupports(store_, data);
      NotifyDataChanged(kChangedFuncSupports, 0);
      break;
    case 131:
      Run(kScreenMonitoring, ScreenOp::MonitoringAnswer, PayloadArgs(data));
      break;
    case 150:
    case 151:
      // 150 sets the status to 1 and 151 sets it to 0. The pointer is null when no period is
      // current, as after ClearSubscriberSession.
      if (store_.currentFiscalPeriod != nullptr) store_.currentFiscalPeriod->status = command == 150 ? 1 : 0;
      host_.UpdateSessionInfo();
      Run(kScreenFiscalPeriod, ScreenOp::FillPeriods);
      Run(kScreenEnvelop, ScreenOp::UpdateButtons);
      Run(kScreenBudget, ScreenOp::SetMode, {0});
      break;
    case 200:
      // The settings dialog that sent it hears the outcome and makes the
      // new password the session's.
      host_.ShowMessage("Password is successfully changed!");
      break;
    case 300:
      host_.ShowWhatsNew();
      break;
    case 400:
      store_.ClearFolderHelp();
      Run(kScreenDocuments, ScreenOp::ReadFolderHelpVersion);
      Run(kScreenEnvelop, ScreenOp::ReadFolderHelpVersion);
      break;
    case 401:
    case 403:
      store_.ClearAccountCodes();
      ParseAccountCodes(store_, data);
      Run(kScreenAccountingCodes, ScreenOp::Reload);
      // 403 also reloads both post administrations, whereas 401 touches only the accounting codes
      // screen.
      if (command == 403) RunEach(kPostAdministrations, ScreenOp::Reload);
      break;
    case 402:
      Run(kScreenEnvelop, ScreenOp::ToggleValidated);
      break;
    default:
      break;
  }
}

// Shared by both upload handlers. It leaves the parsed header in header_, so the invoice handler
// can read further records from the same answer.
bool Dispatcher::ReadUploadAnswer(const fs::path& filePath) {
  header_ = TAnswerHeader{};
  if (!ParseAnswerHeader(link_.answerText(), header_)) {
    ShowError("Parser Error");
    return false;
  }
  if (header_.code > 0) {
    ShowError(ServiceTextToUtf8(header_.errMsg));
    return false;
  }
  store_.ClearScandocs();
  int docId = 0;
  ParseScandocs(store_, header_.data, &docId);
  // The id stays 0 when the answer names no new document, and then no copy is made. With id 812
  // the file is kept as 812.pdf.
  if (docId > 0) {
    // A local copy spares downloading the document just sent; failing to
    // keep one costs only that.
    fs::path folder = localDataFolder_.empty() ? LocalDataFolder() : localDataFolder_;
    fs::path target = folder / (std::to_string(docId) + ".pdf");
    std::string error;
    CopyFileWhole(filePath, target, error);
  }
  return true;
}

// Reloads the documents in the store but refreshes no screen; that is left to the caller.
bool Dispatcher::HandleUploadAnswer(const fs::path& filePath) { return ReadUploadAnswer(filePath); }

// One answer carries both documents and invoices. The screens are refreshed only after both lists
// are loaded, and a failed read returns before the invoices are cleared.
bool Dispatcher::HandleInvoiceUploadAnswer(const fs::path& filePath) {
  if (!ReadUploadAnswer(filePath)) return false;
  store_.ClearInvoices();
  if (ParseInvoices(store_, header_.data)) Run(kScreenInvoices, ScreenOp::RecomputeAndFill);
  host_.RefreshDocumentScreens();
  Run(kScreenInvoices, ScreenOp::RefreshButtons);
  return true;
}

void ClearSubscriberSession(Store& store, ScreenHost& host) {
  store.ClearClients();
  store.ClearProposals();
  store.ClearInvoices();
  store.ClearScandocs();  // with the documents' extra information
  store.ClearJournal();
  store.ClearPosts();
  store.ClearBankflows();
  store.ClearMatchLines();
  store.ClearBudgets();
  store.ClearFiscalPeriods();  // the current fiscal period becomes none
  store.ClearInitialPosts();
  store.ClearCategories();
  host.SubscriberSessionCleared();
}

// The subscriber list belongs to the manager's session, so opening another subscriber, which calls
// only ClearSubscriberSession, keeps it.
void ClearManagerSession(Store& store, ScreenHost& host) {
  store.ClearGroups();
  store.ClearFuncSupports();
  store.ClearNafCodes();
  store.ClearSubscribers();
  host.ManagerSessionCleared();
}

}  // namespace velmora
