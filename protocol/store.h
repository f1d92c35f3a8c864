#pragma once
// The in-memory store: every record the service sent during this run.
// Only the parser appends, only the dispatcher (or a screen's own answer step)
// empties a list; screens read. Used on the main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "protocol/vesk_types.h"

namespace velmora {

// Positions of records by key, for the store's lookups. Insert keeps the
// first position given for a key, so lookups answer the first match.
// Integer keys live in one open-addressed table: a lookup is one probe into
// contiguous memory, which matters when a list of tens of thousands of rows
// looks up every row.
class IntPositionMap {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);
  void Clear();
  void Insert(int key, size_t pos);
  size_t Find(int key) const;

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    int key = 0;
    uint32_t pos = kEmpty;
  };
  size_t Home(int key) const;
  void Grow();
  std::vector<Slot> slots_;
  size_t used_ = 0;
  unsigned shift_ = 32;
};

class TextPositionMap {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);
  void Clear() { map_.clear(); }
  void Insert(std::string_view key, size_t pos) { map_.try_emplace(std::string(key), pos); }
  size_t Find(std::string_view key) const {
    const auto it = map_.find(key);
    return it == map_.end() ? npos : it->second;
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const noexcept { return std::hash<std::string_view>{}(v); }
  };
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> map_;
};

class Store {
 public:
  Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // --- lists (owning, in the order the service sent them) ---
  OwnedList<TAccountCode> accountCodeList;
  OwnedList<TProductAndServices> postList;
  OwnedList<TCategories> categoryList;
  OwnedList<TClient> clientList;
  OwnedList<TBudget> budgetList;
  OwnedList<TScandoc> scandocList;
  OwnedList<TDocExtraInfo> docExtraInfoList;
  OwnedList<TProposal> proposalList;
  OwnedList<TInvoice> invoiceList;
  OwnedList<TSubscriber> subscriberList;
  OwnedList<TFuncSupport> funcSupportList;
  OwnedList<TGroup> groupList;
  OwnedList<TNafCode> nafCodeList;
  OwnedList<TBankflow> bankflowList;
  OwnedList<TJournal> journalList;
  OwnedList<TFolder> folderList;
  OwnedList<TFolderHelp> folderHelpList;
  OwnedList<TMatchLine> matchLineList;
  OwnedList<TInitialPost> initialPostList;
  OwnedList<TFiscalPeriod> fiscalPeriodList;
  std::vector<std::string> vatRateList;

  // --- derived lists (refer into the owning lists) ---
  std::vector<TScandoc*> periodScandocList;
  std::vector<TInvoice*> periodInvoiceList;

  // --- single values ---
  TSubscriber currentSubscriber;
  TFiscalPeriod* currentFiscalPeriod = nullptr;  // none when null
  std::array<int, 12> fiscalMonthOrder{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  int signedInGroupId = -1;
  std::string managerName;
  int helpVersion = 0;
  bool accountCodesLoaded = false;
  bool foldersLoaded = false;
  std::string parseErrorText;

  // --- appending (the parser's way in: keeps the derived lists right) ---
  TScandoc* AddScandoc(std::unique_ptr<TScandoc> doc);
  TInvoice* AddInvoice(std::unique_ptr<TInvoice> invoice);
  // Makes the last fiscal period current and recomputes fiscalMonthOrder.
  void SetCurrentFiscalPeriod(TFiscalPeriod* period);

  // --- clear operations ---
  void ClearAccountCodes();
  void ClearPosts();
  void ClearCategories();
  void ClearClients();
  void ClearBudgets();
  void ClearScandocs();  // also periodScandocList and docExtraInfoList
  void ClearDocExtraInfo();
  void ClearProposals();
  void ClearInvoices();  // also periodInvoiceList
  void ClearBankflows();
  void ClearJournal();
  void ClearMatchLines();
  void ClearInitialPosts();
  void ClearSubscribers();
  void ClearGroups();
  void ClearFuncSupports();
  void ClearNafCodes();
  void ClearFolderHelp();
  void ClearFiscalPeriods();  // also sets currentFiscalPeriod to none

  // --- lookups: first match in list order, answered from an index ---
  TAccountCode* FindAccountCode(std::string_view code) const;
  int FolderOfAccountCode(std::string_view code) const;
  TProductAndServices* FindPost(int id) const;
  std::string PostName(int id) const;
  TCategories* FindCategory(int id) const;
  std::string CategoryName(int id) const;
  TClient* FindClient(int id) const;
  TScandoc* FindScandoc(int id) const;
  TScandoc* FindScandocByInvoice(int invoiceId) const;
  TDocExtraInfo* FindDocExtraInfo(int docId) const;
  TProposal* FindProposal(int id) const;
  TInvoice* FindInvoice(int id) const;
  TBankflow* FindBankflow(int id) const;
  TSubscriber* FindSubscriber(int id) const;
  TFolderHelp* FindFolderHelp(int id) const;

  // --- lists built on request (out is emptied, then filled in list order) ---
  void ListPosts(std::vector<TProductAndServices*>& out, bool withoutNines) const;
  void ListSubPosts(std::vector<TProductAndServices*>& out, int parentId) const;
  void ListTopCategories(std::vector<TCategories*>& out) const;
  void ListSubCategories(std::vector<TCategories*>& out, int parentId) const;

 private:
  // Lazy indexes: rebuilt or extended on the first lookup after a list grew or
  // was emptied, so appending stays a plain push_back. They keep positions,
  // not pointers, and every hit is checked against the list, so a list changed
  // behind the store's back costs a rebuild, never a dangling record.
  template <class Map>
  struct Index {
    Map map;
    size_t covered = 0;
    const void* firstSeen = nullptr;
    const void* lastSeen = nullptr;
    void Reset() {
      map.Clear();
      covered = 0;
      firstSeen = lastSeen = nullptr;
    }
  };
  mutable Index<TextPositionMap> accountCodeIndex_;
  mutable Index<IntPositionMap> postIndex_;
  mutable Index<IntPositionMap> categoryIndex_;
  mutable Index<IntPositionMap> clientIndex_;
  mutable Index<IntPositionMap> scandocIndex_;
  mutable Index<IntPositionMap> scandocByInvoiceIndex_;
  mutable Index<IntPositionMap> docExtraInfoIndex_;
  mutable Index<IntPositionMap> proposalIndex_;
  mutable Index<IntPositionMap> invoiceIndex_;
  mutable Index<IntPositionMap> bankflowIndex_;
  mutable Index<IntPositionMap> subscriberIndex_;
  mutable Index<IntPositionMap> folderHelpIndex_;

  template <class T, class Map, class Probe, class KeyOf>
  static T* Lookup(Index<Map>& index, const OwnedList<T>& list, const Probe& key, KeyOf keyOf);
};

}  // namespace velmora
