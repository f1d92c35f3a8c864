/*
 * Holds fixed screen lists, one for each group to refresh and one for each kind of session to
 * clear. The lists are function statics, built on first use, so the returned references stay valid
 * while the program runs and callers need no copy. The group lists and the session lists are
 * separate, so a new screen may have to be entered in several of them.
 */
#include "shell/groupRules.h"

namespace velmora {

// Order matters and differs between groups: the documents group starts with kScreenDocuments,
// while the after-matching group reaches it only after the matching, entry and journal screens.
// Both are subsets of the subscriber list.
const std::vector<ScreenId>& ScreenGroupMembers(ScreenGroup group) {
  static const std::vector<ScreenId> subscriber = {
      kScreenProductAndServicesNew, kScreenProductAndServices, kScreenClient,     kScreenBudget,
      kScreenProposal,              kScreenProposalWizard,     kScreenInvoices,   kScreenCategories,
      kScreenInvoiceWizard,         kScreenEditJob,            kScreenEditProposal, kScreenPosteView,
      kScreenPosteViewNew,          kScreenInitialPosts,       kScreenEnvelop,    kScreenPermanent,
      kScreenBankflow,              kScreenMatching,           kScreenSaisie,     kScreenLettrage,
      kScreenJournal,               kScreenDocuments,          kScreenVAT,        kScreenFiscalPeriod,
      kScreenDocTypeView};
  static const std::vector<ScreenId> manager = {kScreenSubscribers, kScreenMonitoring, kScreenFuncSupports,
                                                kScreenAccountingCodes};
  static const std::vector<ScreenId> documents = {kScreenDocuments, kScreenMatching, kScreenSaisie,
                                                  kScreenLettrage,  kScreenEnvelop,  kScreenPermanent,
                                                  kScreenDocTypeView};
  static const std::vector<ScreenId> afterMatching = {
      kScreenInvoices, kScreenInvoiceWizard, kScreenMatching,  kScreenBankflow,
      kScreenSaisie,   kScreenLettrage,      kScreenJournal,   kScreenDocuments,
      kScreenEnvelop,  kScreenPermanent,     kScreenProductAndServicesNew, kScreenProductAndServices,
      kScreenPosteView, kScreenPosteViewNew, kScreenBudget,    kScreenVAT};
  static const std::vector<ScreenId> none;
  // With no default label, compilers can warn when a new ScreenGroup value has no case; a value
  // without one gets the empty list.
  switch (group) {
    case kGroupSubscriber: return subscriber;
    case kGroupManager: return manager;
    case kGroupDocuments: return documents;
    case kGroupAfterMatching: return afterMatching;
  }
  return none;
}

// Not the same set as the subscriber group: kScreenBudgetView is only here, while the wizards, the
// edit screens, kScreenCategories and kScreenDocTypeView are only there.
const std::vector<ScreenId>& SubscriberSessionScreens() {
  static const std::vector<ScreenId> screens = {
      kScreenClient,    kScreenProposal,  kScreenInvoices,   kScreenDocuments,  kScreenJournal,
      kScreenProductAndServicesNew, kScreenProductAndServices, kScreenPosteView, kScreenPosteViewNew,
      kScreenBankflow,  kScreenVAT,       kScreenMatching,   kScreenEnvelop,    kScreenPermanent,
      kScreenBudget,    kScreenSaisie,    kScreenLettrage,   kScreenBudgetView, kScreenInitialPosts,
      kScreenFiscalPeriod};
  return screens;
}

// Holds the same four screens as the manager group, in a list of its own, so a change to one
// doesn't reach the other.
const std::vector<ScreenId>& ManagerSessionScreens() {
  static const std::vector<ScreenId> screens = {kScreenSubscribers, kScreenMonitoring, kScreenFuncSupports,
                                                kScreenAccountingCodes};
  return screens;
}

}  // namespace velmora
