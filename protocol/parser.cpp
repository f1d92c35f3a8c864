// The entries: each loads the payload and chains the section readers its
// command's answer holds.
#include "protocol/parser.h"

#include <fstream>

#include "protocol/parserInternal.h"

namespace velmora {

using namespace parser_detail;

namespace {

// Loads the payload, then hands a fresh context to body, which returns false to fail the entry.
// The document lives in this frame, so nodes and text views taken from it must not outlive the
// call.
template <class Body>
bool RunEntry(Store& store, std::string_view payload, Body body, std::string* errorOut = nullptr) {
  LoadedXml xml;
  // The clock is read once, so every value read through this context sees the same moment.
  Ctx c{store, {}, Now(), {}};
  bool ok = LoadXml(payload, xml, c.error);
  if (ok) {
    c.root = xml.root;
    ok = body(c);
  }
  // errorOut is written only on failure, and a body may fail without recording a reason, hence the
  // fallback text.
  if (!ok && errorOut) *errorOut = c.error.empty() ? std::string("unknown error") : c.error;
  return ok;
}

// Sets createdId to 0 first, so a payload that does not load cannot leave the caller's old value
// there. The id is taken before the records are read and therefore stays set even when read fails.
template <class Read>
bool RunCreatingEntry(Store& store, std::string_view payload, int* createdId, const char* idName, Read read) {
  if (createdId) *createdId = 0;
  return RunEntry(store, payload, [&](Ctx& c) {
    if (createdId) *createdId = CreatedId(c, idName);
    return read(c);
  });
}

}  // namespace

bool ParseAccountCodes(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_acc_id", ReadAccountCodes);
}

bool ParsePosts(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_product_id", ReadPosts);
}

bool ParseCategories(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_category_id", ReadCategories);
}

bool ParseClients(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_client_id", ReadClients);
}

bool ParseBudgets(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_budget_id", ReadBudgets);
}

bool ParseInitialPosts(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_poste_id",
                          [](Ctx& c) { return ReadInitialPosts(c, true); });
}

bool ParseSubscribers(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_subscriber_id", ReadSubscribers);
}

bool ParseGroups(Store& store, std::string_view payload) {
  // The section is required here, whereas the manager sign-in passes false and accepts an answer
  // without it.
  return RunEntry(store, payload, [](Ctx& c) { return ReadGroups(c, true); });
}

bool ParseFuncSupports(Store& store, std::string_view payload) {
  return RunEntry(store, payload, [](Ctx& c) { return ReadFuncSupports(c, true); });
}

bool ParseLoginManager(Store& store, std::string_view payload) {
  return RunEntry(store, payload, [](Ctx& c) {
    if (!ReadGroups(c, false) || !ReadFuncSupports(c, false)) return false;
    // Holds joined texts that ElementText may return views into, so it must live as long as those
    // views are used.
    std::deque<std::string> storage;
    const pugi::xml_node groupId = c.root.child("group_id");
    int group = 0;
    if (!ReadInteger(groupId ? ElementText(groupId, storage) : kEmpty, group)) {
      return c.Fail("the group_id of the manager is missing or not an integer");
    }
    // Stored only once the conversion has succeeded, but a failure further down does not undo it.
    c.store.signedInGroupId = group;
    const pugi::xml_node fsname = c.root.child("fsname");
    if (!fsname) return c.Fail("the manager's fsname is missing");
    c.store.managerName.assign(ElementText(fsname, storage));
    if (!ReadSubscribers(c) || !ReadAccountCodesOnce(c)) return false;
    ReadArchiveOnce(c);
    ReadActivityCodes(c);  // a missing list of activity codes does not spoil the sign-in
    return true;
  });
}

bool ParseLoginSubscriber(Store& store, std::string_view payload) {
  return RunEntry(store, payload, [](Ctx& c) {
    // The periods come first because the next statement picks the current one from the end of the
    // list, before the other sections are read. The session gets a plain pointer to a record the
    // list owns, or null when the list is empty.
    if (!ReadFiscalPeriods(c)) return false;
    // The last period sent is the one the session works in, whatever its dates.
    c.store.SetCurrentFiscalPeriod(c.store.fiscalPeriodList.empty() ? nullptr
                                                                    : c.store.fiscalPeriodList.back().get());
    if (!(ReadPosts(c) && ReadClients(c) && ReadBudgets(c) && ReadScandocs(c) && ReadDocinfo(c, true) &&
          ReadProposals(c) && ReadInvoices(c, true))) {
      return false;
    }
    {
      // The subscriber's own record is a convenience: a fault in it must not
      // stop the rest of the session from loading.
      std::string kept = c.error;
      // Fail keeps only the first message, so one left by this tolerated step would hide the
      // reason of a later failure; putting the saved text back prevents that.
      ReadCurrentSubscriber(c);
      c.error = std::move(kept);
    }
    if (!(ReadBankflows(c) && ReadJournal(c) && ReadAccountCodesOnce(c))) return false;
    ReadArchiveOnce(c);
    // Initial posts may be absent from a sign-in answer, while ParsePeriodRefresh insists on them.
    return ReadMatchings(c) && ReadInitialPosts(c, false) && ReadCategories(c);
  });
}

bool ParseScandocs(Store& store, std::string_view payload, int* createdId) {
  // The docinfo section is optional in this answer; ParseDocinfo requires it.
  return RunCreatingEntry(store, payload, createdId, "scanned_doc_id",
                          [](Ctx& c) { return ReadScandocs(c) && ReadDocinfo(c, false); });
}

bool ParseDocinfo(Store& store, std::string_view payload) {
  return RunEntry(store, payload, [](Ctx& c) { return ReadDocinfo(c, true); });
}

bool ParseProposals(Store& store, std::string_view payload) {
  return RunEntry(store, payload, ReadProposals);
}

bool ParseInvoices(Store& store, std::string_view payload) {
  return RunEntry(store, payload, [](Ctx& c) { return ReadInvoices(c, true); });
}

bool ParseInvoiceNumber(Store& store, std::string_view payload, int& number) {
  return RunEntry(store, payload, [&number](Ctx& c) {
    const pugi::xml_node node = c.root.child("invoice_number");
    std::deque<std::string> storage;
    // Conversion goes into a local, so the caller's number changes only after it has succeeded.
    int value = 0;
    if (!ReadInteger(node ? ElementText(node, storage) : kEmpty, value)) {
      return c.Fail("the invoice_number is missing or not an integer");
    }
    number = value;
    return true;
  });
}

bool ParseBankflows(Store& store, std::string_view payload) {
  return RunEntry(store, payload, ReadBankflows);
}

bool ParseMatchings(Store& store, std::string_view payload) {
  return RunEntry(store, payload, ReadMatchings);
}

bool ParseMatchingRefresh(Store& store, std::string_view payload) {
  return RunEntry(
      store, payload,
      [](Ctx& c) {
        // The chain stops at the first reader that returns false, so the order decides which
        // sections are already in the store after a failure. Only the invoices may be missing
        // without failing the refresh.
        return ReadScandocs(c) && ReadDocinfo(c, true) && ReadBankflows(c) && ReadJournal(c) &&
               ReadMatchings(c) && ReadInvoices(c, false);
      },
      &store.parseErrorText);
}

// Unlike the matching refresh, this one reloads budgets and initial posts, leaves matchings alone
// and requires the invoices section. A successful run does not clear an earlier parseErrorText.
bool ParsePeriodRefresh(Store& store, std::string_view payload) {
  return RunEntry(
      store, payload,
      [](Ctx& c) {
        return ReadScandocs(c) && ReadDocinfo(c, true) && ReadBankflows(c) && ReadJournal(c) &&
               ReadBudgets(c) && ReadInitialPosts(c, true) && ReadInvoices(c, true);
      },
      &store.parseErrorText);
}

int LoadFolderHelpText(Store& store, std::string_view content) {
  // Starts at -1 because the result of RunEntry is dropped: when the content does not load, the
  // body never runs and -1 is what the caller gets.
  int version = -1;
  RunEntry(store, content, [&version](Ctx& c) { return ReadFolderHelp(c, version); });
  return version;
}

int LoadFolderHelp(Store& store, const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Checked before the buffer is allocated. A file of exactly 1073741824 bytes still passes,
  // matching the limit in LoadXml.
  if (ec || size > kMaxPayloadBytes) return -1;
  // Binary mode keeps the byte count equal to file_size; translated line endings could make the
  // read below fall short.
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  std::string content(static_cast<size_t>(size), '\0');
  // read fails when fewer bytes arrive than asked for, so a file that shrank after its size was
  // taken gives -1 instead of a text padded with zeros.
  if (!in.read(content.data(), static_cast<std::streamsize>(content.size()))) return -1;
  return LoadFolderHelpText(store, content);
}

}  // namespace velmora
