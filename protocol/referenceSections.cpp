// The reference sections: account codes, posts, catalogue, contacts,
// budgets, opening balances, periods, folders and the service's own lists.
#include "protocol/parserInternal.h"

namespace velmora::parser_detail {
namespace {

bool ReadVatList(Ctx& c) {
  const pugi::xml_node section = c.root.child("VATLIST");
  if (!section) return c.MissingSection("VATLIST");
  std::deque<std::string> storage;
  return ForEachItem(section, "vat", [&](pugi::xml_node item) {
    c.store.vatRateList.emplace_back(ElementText(item, storage));
    storage.clear();
    return true;
  });
}

// A subscriber item holds its extra information after its own fields.
const std::vector<const char*>& SubscriberSlots() {
  static const std::vector<const char*> names = [] {
    std::vector<const char*> out = SlotNames<TSubscriber>();
    const std::vector<const char*>& extra = SlotNames<TSubscriberExtraInfo>();
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
  }();
  return names;
}

// Writes field by field into r: the current subscriber is overwritten in
// place and keeps what was read before a failure.
bool ReadSubscriber(Fields& f, TSubscriber& r) {
  return ReadRecord(f, r) && ReadRecord(f, r.extra, SlotNames<TSubscriber>().size());
}

}  // namespace

bool ReadAccountCodes(Ctx& c) {
  const bool ok = ReadElementSection<TAccountCode>(c, true, AppendTo(c.store.accountCodeList));
  if (ok) c.store.accountCodesLoaded = true;
  return ok;
}

// A sign-in that failed in them left part of them behind and did not count:
// the next one reads both again from empty lists.
bool ReadAccountCodesOnce(Ctx& c) {
  if (c.store.accountCodesLoaded) return true;
  c.store.ClearAccountCodes();
  c.store.vatRateList.clear();
  const bool ok = ReadAccountCodes(c) && ReadVatList(c);
  c.store.accountCodesLoaded = ok;
  return ok;
}

bool ReadPosts(Ctx& c) { return ReadElementSection<TProductAndServices>(c, true, AppendTo(c.store.postList)); }

bool ReadCategories(Ctx& c) { return ReadElementSection<TCategories>(c, true, AppendTo(c.store.categoryList)); }

bool ReadClients(Ctx& c) { return ReadElementSection<TClient>(c, true, AppendTo(c.store.clientList)); }

bool ReadBudgets(Ctx& c) { return ReadElementSection<TBudget>(c, true, AppendTo(c.store.budgetList)); }

// Opening balances never fail: a row that cannot be read keeps what was read
// before the bad value and points at no post.
bool ReadInitialPosts(Ctx& c, bool required) {
  return ReadAttributeSection<TInitialPost>(c, required, [&c](std::unique_ptr<TInitialPost> r, bool complete) {
    if (!complete) r->poste_id = 0;
    c.store.initialPostList.push_back(std::move(r));
  });
}

bool ReadFiscalPeriods(Ctx& c) {
  return ReadElementSection<TFiscalPeriod>(c, true, AppendTo(c.store.fiscalPeriodList));
}

void ReadArchiveOnce(Ctx& c) {
  if (c.store.foldersLoaded) return;
  const RecordSection& where = RecordOf<TFolder>::where;
  const pugi::xml_node archive = c.root.child(where.section);
  if (!archive) return;
  c.store.helpVersion = AttrIntL(archive, "helpversion");
  ForEachItem(archive, where.item, [&](pugi::xml_node item) {
    auto folder = std::make_unique<TFolder>();
    ReadAttributes(item, *folder, c.now);
    for (pugi::xml_node sub = item.child(where.item); sub; sub = sub.next_sibling(where.item)) {
      auto subFolder = std::make_unique<TFolder>();
      ReadAttributes(sub, *subFolder, c.now);
      folder->subFolders.push_back(std::move(subFolder));
    }
    c.store.folderList.push_back(std::move(folder));
    return true;
  });
  c.store.foldersLoaded = true;
}

bool ReadActivityCodes(Ctx& c) {
  return ReadAttributeSection<TNafCode>(
      c, true, [&c](std::unique_ptr<TNafCode> r, bool) { c.store.nafCodeList.push_back(std::move(r)); });
}

bool ReadGroups(Ctx& c, bool required) {
  return ReadElementSection<TGroup>(c, required, AppendTo(c.store.groupList));
}

bool ReadFuncSupports(Ctx& c, bool required) {
  return ReadElementSection<TFuncSupport>(c, required, AppendTo(c.store.funcSupportList));
}

bool ReadSubscribers(Ctx& c) {
  return ReadElementSection<TSubscriber>(c, true, SubscriberSlots(), ReadSubscriber,
                                         AppendTo(c.store.subscriberList));
}

bool ReadCurrentSubscriber(Ctx& c) {
  const pugi::xml_node section = c.root.child("Subscriber");
  if (!section) return c.MissingSection("Subscriber");
  Fields f(c, "Subscriber", SubscriberSlots());
  f.Load(section);
  return ReadSubscriber(f, c.store.currentSubscriber);
}

bool ReadFolderHelp(Ctx& c, int& version) {
  const pugi::xml_node versionNode = c.root.child("version");
  std::deque<std::string> storage;
  int value = 0;
  if (!versionNode || !ReadInteger(ElementText(versionNode, storage), value)) return false;
  const char* item = RecordOf<TFolderHelp>::where.item;
  for (pugi::xml_node folder = c.root.child(item); folder; folder = folder.next_sibling(item)) {
    auto help = std::make_unique<TFolderHelp>();
    help->id = AttrIntL(folder, "id");
    help->name = folder.attribute("name").value();
    storage.clear();
    if (const pugi::xml_node title = folder.child("title")) help->title.assign(ElementText(title, storage));
    for (pugi::xml_node it = folder.child("list").child("item"); it; it = it.next_sibling("item")) {
      help->items.emplace_back(ElementText(it, storage));
    }
    for (pugi::xml_node p = folder.child("content").child("p"); p; p = p.next_sibling("p")) {
      help->paragraphs.emplace_back(ElementText(p, storage));
    }
    c.store.folderHelpList.push_back(std::move(help));
  }
  version = value;
  return true;
}

}  // namespace velmora::parser_detail
