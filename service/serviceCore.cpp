#include "service/serviceCore.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "protocol/cp1252.h"
#include "protocol/md5.h"
#include "protocol/vdate.h"
#include "service/answerWriter.h"
#include "service/recordTables.h"

namespace velmora {
namespace fs = std::filesystem;

namespace {

// Commands of the client's catalogue. Those not in kSupported answer "not
// supported yet".
const std::set<int> kCatalogue = {1,  11, 12, 14,  15,  16,  17,  18,  19,  21,  22,  24,  25,  31,  32,  34,
                                  40, 41, 42, 44,  46,  51,  52,  53,  58,  59,  61,  62,  64,  66,  67,  68,
                                  71, 72, 81, 82,  83,  99,  101, 102, 103, 104, 105, 106, 107, 111, 116, 117,
                                  118, 131, 150, 151, 200, 300, 400, 401, 402, 403};
const std::set<int> kSupported = {1, 41, 42, 46, 99, 103, 105, 106, 107, 200, 300, 400};
// Only the super user.
const std::set<int> kSuperOnly = {101, 102, 111, 117, 118, 401, 403};
// Not for a subscriber signed in itself. 105 (open a subscriber) is a
// manager's command too, although the client's own rule does not list it.
const std::set<int> kManagerOnly = {11, 14, 15, 16, 81, 82, 102, 104, 105, 116, 150, 151};
// Refused in a closed fiscal period (41 included: the client's rule names
// it, although its synchronous upload bypasses that rule).
const std::set<int> kClosedRefused = {41, 44, 46, 71, 72, 81, 82};
// Commands that work on one subscriber's data.
const std::set<int> kSubscriberData = {11, 12, 14, 15, 16, 17, 18, 19, 21, 22, 24, 25, 31, 32, 34, 40, 41, 42, 44,
                                       46, 51, 52, 53, 58, 59, 61, 62, 64, 66, 67, 68, 71, 72, 81, 82, 83, 99,
                                       150, 151, 402};

bool ParseInt(std::string_view text, long long& out) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.empty()) return false;
  auto res = std::from_chars(text.data(), text.data() + text.size(), out);
  return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

std::string Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

std::string NowText() {
  std::string text = ToIsoDateTime(Now());
  if (text.size() > 10) text[10] = ' ';
  return text;
}

std::string ToUpperHex(std::string hex) {
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

// The file name part of an uploaded name, whatever separators the sender's
// system uses, kept short and readable.
std::string DocumentName(std::string name) {
  if (!IsValidUtf8(name)) name = Cp1252ToUtf8(name);
  size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  std::string out;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
  if (out.size() > 120) {
    out.resize(120);
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
  }
  return out.empty() ? "document.pdf" : out;
}

ServiceReply Error(int command, int code, std::string_view message) {
  ServiceReply r;
  r.command = command;
  r.code = code;
  r.body = BuildErrorAnswer(code, message);
  return r;
}

ServiceReply FileReply(int command, std::string contentType, std::string bytes) {
  ServiceReply r;
  r.command = command;
  r.contentType = std::move(contentType);
  r.body = std::move(bytes);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// One command: who sends it, on which subscriber and period, and its answer.

struct CommandRun {
  CommandRun(ServiceCore& c, SqlConnection& k, int cmd, pugi::xml_node d, const std::vector<UploadPart>& p)
      : core(c), conn(k), command(cmd), data(d), parts(p) {}
  ServiceCore& core;
  SqlConnection& conn;
  int command = 0;
  pugi::xml_node data;
  const std::vector<UploadPart>& parts;

  // The signed-in account.
  long long accountId = 0;
  int kind = -1;  // 0 super user, 1 functional support, 2 subscriber
  long long refId = 0;
  long long groupId = -1;  // the functional support's group
  std::string login;
  std::string name;
  // What the command works on.
  long long envelopeSubscriber = 0;
  long long subscriberId = 0;
  long long periodId = 0;
  int periodStatus = 0;

  ServiceReply Fail(int code, std::string_view message) const { return Error(command, code, message); }

  ServiceReply Success(PayloadXml& xml, bool manager = false) const {
    AnswerInfo info;
    info.appVer = core.config_.appVer;
    info.appSum = core.config_.appSum;
    info.functionalSupport = manager;
    ServiceReply r;
    r.command = command;
    r.body = BuildSuccessAnswer(info, xml.Finish());
    return r;
  }

  long long DataInt(const char* element, long long fallback = 0) const {
    long long v = 0;
    pugi::xml_node n = data.child(element);
    if (!n || !ParseInt(n.text().get(), v)) return fallback;
    return v;
  }
  bool HasDataInt(const char* element, long long& out) const {
    pugi::xml_node n = data.child(element);
    return n && ParseInt(n.text().get(), out);
  }

  // May this account reach the subscriber's data?
  bool MayReach(long long subscriber) const {
    if (kind == 2) return subscriber == refId;
    SqlStatement q(conn.Raw(), "SELECT group_id FROM subscribers WHERE id = ?");
    q.Bind(1, static_cast<int64_t>(subscriber));
    if (!q.Step()) return false;
    return kind == 0 || q.Int(0) == groupId;
  }

  // Chooses the subscriber of a subscriber-data command and its period.
  std::optional<ServiceReply> ResolveSubscriber(long long wanted) {
    if (kind == 2) {
      if (wanted != 0 && wanted != refId)
        return Fail(kErrRight, "Vous n'avez pas accès aux données de cet abonné.");
      subscriberId = refId;
    } else {
      if (wanted <= 0) return Fail(kErrInvalid, "Aucun abonné n'est sélectionné : activez d'abord un abonné.");
      if (!MayReach(wanted)) return Fail(kErrRight, "Vous n'avez pas accès aux données de cet abonné.");
      subscriberId = wanted;
    }
    return std::nullopt;
  }

  std::optional<ServiceReply> ResolvePeriod() {
    long long wanted = 0;
    if (HasDataInt("fiscal_period_id", wanted)) {
      SqlStatement q(conn.Raw(), "SELECT id, status FROM fiscal_periods WHERE id = ? AND subscriber_id = ?");
      q.Bind(1, static_cast<int64_t>(wanted)).Bind(2, static_cast<int64_t>(subscriberId));
      if (!q.Step()) return Fail(kErrInvalid, "Cet exercice fiscal n'appartient pas à l'abonné.");
      periodId = q.Int(0);
      periodStatus = static_cast<int>(q.Int(1));
    } else {
      LatestPeriod();
    }
    return std::nullopt;
  }

  void LatestPeriod() {
    SqlStatement q(conn.Raw(),
                   "SELECT id, status FROM fiscal_periods WHERE subscriber_id = ? ORDER BY date_start DESC, id DESC "
                   "LIMIT 1");
    q.Bind(1, static_cast<int64_t>(subscriberId));
    if (q.Step()) {
      periodId = q.Int(0);
      periodStatus = static_cast<int>(q.Int(1));
    } else {
      periodId = 0;
      periodStatus = 0;
    }
  }

  // --- sections ---------------------------------------------------------

  bool ReferenceSections(PayloadXml& xml) {
    bool ok = WriteSection(conn, AccountCodeTable(), xml, "1", {}, "code, id");
    xml.Open("VATLIST");
    SqlStatement v(conn.Raw(), "SELECT rate FROM vat_rates ORDER BY id");
    while (v.Step()) xml.Element("vat", v.Text(0));
    xml.Close("VATLIST");
    ok = ok && !v.Failed();
    return ArchiveSection(xml) && ok;
  }

  bool ArchiveSection(PayloadXml& xml) {
    long long version = 0;
    {
      SqlStatement h(conn.Raw(), "SELECT version FROM folder_help WHERE id = 1");
      if (h.Step()) version = h.Int(0);
    }
    std::string& out = xml.Buffer();
    out += "<Archive helpversion=\"" + std::to_string(version) + "\">";
    SqlStatement top(conn.Raw(), "SELECT id, \"desc\" FROM folders WHERE parent_id = 0 ORDER BY position, id");
    SqlStatement sub(conn.Raw(), "SELECT id, \"desc\" FROM folders WHERE parent_id = ? ORDER BY position, id");
    while (top.Step()) {
      out += "<Folder id=\"" + std::to_string(top.Int(0)) + "\" desc=\"";
      AppendWireText(out, top.Text(1), false);
      out += "\">";
      sub.Reset();
      sub.Bind(1, top.Int(0));
      while (sub.Step()) {
        out += "<Folder id=\"" + std::to_string(sub.Int(0)) + "\" desc=\"";
        AppendWireText(out, sub.Text(1), false);
        out += "\"/>";
      }
      out += "</Folder>";
    }
    out += "</Archive>";
    return !top.Failed();
  }

  // Proposals and invoices with their lines; the lines of each kind come from
  // one query, grouped by their owner.
  bool SalesSections(PayloadXml& xml) {
    const long long s = subscriberId;
    std::unordered_map<long long, std::string> proposalJobs, invoiceJobs;
    bool ok = CollectItems(conn, JobTable(), "owner_id",
                           "owner_kind = 1 AND owner_id IN (SELECT id FROM proposals WHERE subscriber_id = ?)", {s},
                           "owner_id, num, id", proposalJobs);
    ok = CollectItems(conn, JobTable(), "owner_id",
                      "owner_kind = 2 AND owner_id IN (SELECT id FROM invoices WHERE subscriber_id = ?)", {s},
                      "owner_id, num, id", invoiceJobs) && ok;
    auto jobs = [](std::unordered_map<long long, std::string>& lines, long long id, PayloadXml& x) {
      x.Raw("<jobs>");
      auto it = lines.find(id);
      if (it != lines.end()) x.Raw(it->second);
      x.Raw("</jobs>");
    };
    ok = WriteSection(conn, ProposalTable(), xml, "subscriber_id = ?", {s}, "id",
                      [&](long long id, const SqlStatement&, PayloadXml& x) { jobs(proposalJobs, id, x); }) && ok;
    // An invoice made from a proposal uses that proposal's lines.
    const int proposalCol = SelectedColumn(InvoiceTable(), "proposal_id");
    ok = WriteSection(conn, InvoiceTable(), xml, "subscriber_id = ?", {s}, "id",
                      [&](long long id, const SqlStatement& row, PayloadXml& x) {
                        if (row.Int(proposalCol) == 0) jobs(invoiceJobs, id, x);
                      }) && ok;
    return ok;
  }

  bool DocumentSections(PayloadXml& xml) {
    const long long s = subscriberId;
    bool ok = WriteSection(conn, ScandocTable(), xml, "subscriber_id = ?", {s});
    return WriteSection(conn, DocinfoTable(), xml, "subscriber_id = ?", {s}) && ok;
  }

  int PeriodYear() {
    SqlStatement q(conn.Raw(), "SELECT CAST(substr(date_start, 1, 4) AS INTEGER) FROM fiscal_periods WHERE id = ?");
    q.Bind(1, static_cast<int64_t>(periodId));
    return q.Step() ? static_cast<int>(q.Int(0)) : 0;
  }

  // Everything a subscriber session needs (answer to 1 for a subscriber and
  // to 105). The period-bound lists are those of the latest period, which
  // the client makes its current one (the last FiscalPeriod row).
  bool SubscriberSections(PayloadXml& xml) {
    const long long s = subscriberId;
    LatestPeriod();
    const long long p = periodId;
    {
      // Room for the whole answer at once: a large subscriber's answer runs
      // to tens of megabytes, and growing it step by step copies it again
      // and again.
      SqlStatement n(conn.Raw(),
                     "SELECT (SELECT COUNT(*) FROM scandocs WHERE subscriber_id = ?1) * 2 + "
                     "(SELECT COUNT(*) FROM clients WHERE subscriber_id = ?1) * 2 + "
                     "(SELECT COUNT(*) FROM bankflows WHERE subscriber_id = ?1 AND fiscal_period_id = ?2) + "
                     "(SELECT COUNT(*) FROM journal WHERE subscriber_id = ?1 AND fiscal_period_id = ?2) + "
                     "(SELECT COUNT(*) FROM match_lines WHERE subscriber_id = ?1 AND fiscal_period_id = ?2)");
      n.Bind(1, static_cast<int64_t>(s)).Bind(2, static_cast<int64_t>(p));
      if (n.Step()) xml.Reserve(static_cast<size_t>(n.Int(0)) * 420 + 256 * 1024);
    }
    bool ok = WriteSection(conn, FiscalPeriodTable(), xml, "subscriber_id = ?", {s}, "date_start, id");
    ok = WriteSection(conn, PostTable(), xml, "subscriber_id = ?", {s}) && ok;
    ok = WriteSection(conn, ClientTable(), xml, "subscriber_id = ?", {s}) && ok;
    ok = WriteSection(conn, BudgetTable(), xml, "subscriber_id = ? AND year = ?", {s, PeriodYear()}) && ok;
    ok = DocumentSections(xml) && ok;
    ok = SalesSections(xml) && ok;
    {
      // The current subscriber: one record, its fields right under the section.
      PayloadXml one(false);
      WriteSection(conn, SubscriberTable(), one, "id = ?", {s});
      std::string text = one.Buffer();
      const std::string open = "<Subscribers><subscriber>", close = "</subscriber></Subscribers>";
      if (text.rfind(open, 0) == 0 && text.size() >= open.size() + close.size()) {
        xml.Raw("<Subscriber>");
        xml.Raw(std::string_view(text).substr(open.size(), text.size() - open.size() - close.size()));
        xml.Raw("</Subscriber>");
      } else {
        ok = false;
      }
    }
    ok = WriteSection(conn, BankflowTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p},
                      "date1, id") && ok;
    ok = WriteSection(conn, JournalTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p},
                      "date, id") && ok;
    ok = ReferenceSections(xml) && ok;
    ok = WriteSection(conn, MatchTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p}) && ok;
    ok = WriteSection(conn, InitialPostTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p}) && ok;
    ok = WriteSection(conn, CategoryTable(), xml, "subscriber_id = ?", {s}) && ok;
    return ok;
  }

  // --- commands ---------------------------------------------------------

  ServiceReply Login() {
    PayloadXml xml;
    if (kind == 2) {
      subscriberId = refId;
      if (!SubscriberSections(xml)) return Fail(kErrInternal, "Erreur interne du service : données illisibles.");
      return Success(xml);
    }
    bool ok = true;
    if (kind == 0) {
      ok = WriteSection(conn, GroupTable(), xml, "1", {}) && ok;
      ok = WriteSection(conn, FuncSupportTable(), xml, "1", {}) && ok;
    } else {
      ok = WriteSection(conn, GroupTable(), xml, "id = ?", {groupId}) && ok;
      ok = WriteSection(conn, FuncSupportTable(), xml, "group_id = ?", {groupId}) && ok;
    }
    xml.Element("group_id", kind == 0 ? 0LL : groupId);
    xml.Element("fsname", name, false);
    if (kind == 0)
      ok = WriteSection(conn, SubscriberTable(), xml, "1", {}) && ok;
    else
      ok = WriteSection(conn, SubscriberTable(), xml, "group_id = ?", {groupId}) && ok;
    ok = ReferenceSections(xml) && ok;
    ok = WriteSection(conn, ActivityCodeTable(), xml, "1", {}, "code") && ok;
    if (!ok) return Fail(kErrInternal, "Erreur interne du service : données illisibles.");
    return Success(xml, true);
  }

  ServiceReply OpenSubscriber() {
    PayloadXml xml;
    if (!SubscriberSections(xml)) return Fail(kErrInternal, "Erreur interne du service : données illisibles.");
    return Success(xml);
  }

  ServiceReply PeriodReload() {
    const long long s = subscriberId, p = periodId;
    PayloadXml xml;
    bool ok = DocumentSections(xml);
    ok = WriteSection(conn, BankflowTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p},
                      "date1, id") && ok;
    ok = WriteSection(conn, JournalTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p},
                      "date, id") && ok;
    ok = WriteSection(conn, BudgetTable(), xml, "subscriber_id = ? AND year = ?", {s, PeriodYear()}) && ok;
    ok = WriteSection(conn, InitialPostTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p}) && ok;
    ok = SalesSections(xml) && ok;
    ok = WriteSection(conn, MatchTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p}) && ok;
    if (!ok) return Fail(kErrInternal, "Erreur interne du service : données illisibles.");
    return Success(xml);
  }

  ServiceReply ChangePassword() {
    std::string fresh = Trim(data.child("newpassword").text().get());
    if (fresh.empty()) return Fail(kErrInvalid, "Le nouveau mot de passe ne peut pas être vide.");
    if (fresh.size() > 128) return Fail(kErrInvalid, "Le nouveau mot de passe est trop long (128 caractères au plus).");
    for (char c : fresh)
      if (static_cast<unsigned char>(c) < 0x20)
        return Fail(kErrInvalid, "Le nouveau mot de passe contient des caractères non permis.");
    std::string sealed = core.vault_.Seal(fresh, login);
    if (sealed.empty()) return Fail(kErrInternal, "Erreur interne du service : chiffrement impossible.");
    SqlStatement u(conn.Raw(), "UPDATE accounts SET password_sealed = ? WHERE id = ?");
    u.Bind(1, sealed).Bind(2, static_cast<int64_t>(accountId));
    if (!u.Run() || conn.Changes() != 1) return Fail(kErrInternal, "Erreur interne du service : mot de passe non enregistré.");
    PayloadXml xml;
    xml.Element("password_changed", 1LL);
    return Success(xml);
  }

  ServiceReply WhatsNew() {
    long long build = DataInt("ver", 0);
    SqlStatement q(conn.Raw(), "SELECT rtf FROM whats_new WHERE build <= ? ORDER BY build DESC LIMIT 1");
    q.Bind(1, static_cast<int64_t>(build));
    std::string rtf;
    if (q.Step()) rtf = q.Text(0);
    if (rtf.empty())
      rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Pas de nouveaut\\'e9s pour cette "
            "version.\\par}";
    return FileReply(command, "application/rtf", rtf);
  }

  ServiceReply FolderHelp() {
    SqlStatement q(conn.Raw(), "SELECT content FROM folder_help WHERE id = 1");
    if (!q.Step()) return Fail(kErrNotFound, "L'aide des dossiers n'est pas disponible sur ce service.");
    return FileReply(command, "text/xml; charset=iso-8859-1", q.Text(0));
  }

  const UploadPart* Part(std::string_view field) const {
    for (const auto& p : parts)
      if (p.name == field) return &p;
    return nullptr;
  }

  std::optional<ServiceReply> ResolveLogoSubscriber() {
    long long s = 0;
    if (!HasDataInt("subs_id", s) || s <= 0) return Fail(kErrInvalid, "L'identifiant de l'abonné est manquant.");
    if (!MayReach(s)) return Fail(kErrRight, "Vous n'avez pas accès aux données de cet abonné.");
    subscriberId = s;
    return std::nullopt;
  }

  ServiceReply UploadLogo() {
    if (auto err = ResolveLogoSubscriber()) return *err;
    const UploadPart* part = Part("logo");
    if (part == nullptr || part->content.empty()) return Fail(kErrInvalid, "Aucun fichier de logo n'a été reçu.");
    if (part->content.size() > core.config_.maxLogoBytes)
      return Fail(kErrInvalid, "Le logo est trop volumineux (" + std::to_string(core.config_.maxLogoBytes / 1024) +
                                   " Ko au plus).");
    if (!LooksLikeJpeg(part->content)) return Fail(kErrInvalid, "Le logo doit être une image JPEG.");
    SqlStatement u(conn.Raw(), "UPDATE subscribers SET logo = 1 WHERE id = ?");
    u.Bind(1, static_cast<int64_t>(subscriberId));
    if (!u.Run()) return Fail(kErrInternal, "Erreur interne du service : logo non enregistré.");
    if (!WriteFileWhole(core.LogoPath(subscriberId), part->content))
      return Fail(kErrInternal, "Erreur interne du service : logo non enregistré.");
    PayloadXml xml;
    xml.Element("subs_id", subscriberId);
    return Success(xml);
  }

  ServiceReply DownloadLogo() {
    if (auto err = ResolveLogoSubscriber()) return *err;
    auto bytes = ReadFileBytes(core.LogoPath(subscriberId));
    if (!bytes) return Fail(kErrNotFound, "Cet abonné n'a pas de logo.");
    return FileReply(command, "image/jpeg", std::move(*bytes));
  }

  int NextDocumentNumber() {
    SqlStatement q(conn.Raw(), "SELECT COALESCE(MAX(number), 0) + 1 FROM scandocs WHERE subscriber_id = ?");
    q.Bind(1, static_cast<int64_t>(subscriberId));
    return q.Step() ? static_cast<int>(q.Int(0)) : 1;
  }

  ServiceReply UploadDocument() {
    const UploadPart* part = Part("scandoc");
    if (part == nullptr || part->content.empty()) return Fail(kErrInvalid, "Aucun fichier n'a été reçu.");
    if (part->content.size() > core.config_.maxUploadBytes)
      return Fail(kErrInvalid, "Le fichier est trop volumineux (" +
                                   std::to_string(core.config_.maxUploadBytes / (1024 * 1024)) + " Mo au plus).");
    if (!LooksLikePdf(part->content)) return Fail(kErrInvalid, "Seuls les fichiers PDF sont acceptés.");
    long long folder = DataInt("folder_id", 0);
    if (folder == 100) folder = 0;
    if (folder != 0) {
      SqlStatement f(conn.Raw(), "SELECT 1 FROM folders WHERE id = ?");
      f.Bind(1, static_cast<int64_t>(folder));
      if (!f.Step()) return Fail(kErrInvalid, "Ce type de document n'existe pas.");
    }
    const std::string docName = DocumentName(part->fileName);
    const std::string now = NowText();
    RowInserter docs(conn, ScandocTable(),
                     {"subscriber_id", "name", "subtype_id", "date_creation", "status", "number", "file_size"});
    long long id = docs.Insert({std::to_string(subscriberId), docName, std::to_string(folder), now, "0",
                                std::to_string(NextDocumentNumber()), std::to_string(part->content.size())});
    if (id <= 0) return Fail(kErrInternal, "Erreur interne du service : document non enregistré.");
    if (folder != 0) {
      RowInserter info(conn, DocinfoTable(), {"subscriber_id", "doc_id", "doc_type", "name", "date1", "date2"});
      if (info.Insert({std::to_string(subscriberId), std::to_string(id), std::to_string(folder), docName,
                       now.substr(0, 10), now.substr(0, 10)}) <= 0)
        return Fail(kErrInternal, "Erreur interne du service : document non enregistré.");
    }
    const std::string path = core.DocumentPath(id);
    if (!WriteFileWhole(path, part->content))
      return Fail(kErrInternal, "Erreur interne du service : fichier non enregistré.");
    writtenFile = path;
    PayloadXml xml;
    bool ok = DocumentSections(xml);
    xml.Element("scanned_doc_id", id);
    if (!ok) return Fail(kErrInternal, "Erreur interne du service : données illisibles.");
    return Success(xml);
  }

  struct DocFacts {
    bool found = false;
    long long subscriber = 0;
    int status = 0;
    bool deleted = false;
    bool validated = false;
    long long invoiceId = 0;
    std::string created;
  };

  DocFacts Document(long long id) {
    DocFacts d;
    SqlStatement q(conn.Raw(),
                   "SELECT subscriber_id, status, deleted, validated, invoice_id, date_creation FROM scandocs "
                   "WHERE id = ?");
    q.Bind(1, static_cast<int64_t>(id));
    if (!q.Step()) return d;
    d.found = true;
    d.subscriber = q.Int(0);
    d.status = static_cast<int>(q.Int(1));
    d.deleted = q.Int(2) != 0;
    d.validated = q.Int(3) != 0;
    d.invoiceId = q.Int(4);
    d.created = q.Text(5);
    return d;
  }

  ServiceReply DownloadDocument() {
    long long id = 0;
    if (!HasDataInt("scandoc_id", id)) return Fail(kErrInvalid, "L'identifiant du document est manquant.");
    DocFacts d = Document(id);
    // The same answer for another subscriber's document as for a missing
    // one: ids of other companies are not to be probed.
    if (!d.found || d.subscriber != subscriberId || d.deleted)
      return Fail(kErrNotFound, "Ce document n'existe pas.");
    auto bytes = ReadFileBytes(core.DocumentPath(id));
    if (!bytes) return Fail(kErrNotFound, "Le fichier de ce document est introuvable.");
    return FileReply(command, "application/pdf", std::move(*bytes));
  }

  ServiceReply DeleteDocument() {
    long long id = 0;
    if (!HasDataInt("scandoc_id", id)) return Fail(kErrInvalid, "L'identifiant du document est manquant.");
    DocFacts d = Document(id);
    if (!d.found || d.subscriber != subscriberId) return Fail(kErrNotFound, "Ce document n'existe pas.");
    if (d.deleted) return Fail(kErrInvalid, "Ce document est déjà supprimé.");
    if (d.status > 0) return Fail(kErrInvalid, "Un document pointé ne peut pas être supprimé");
    if (kind != 0 && d.invoiceId > 0) return Fail(kErrRight, "La facture ne peut pas être supprimée");
    if (kind == 2 && d.validated) return Fail(kErrRight, "Un document saisie comptable ne peut pas être supprimé");
    // The period the document belongs to, whatever period the request names.
    SqlStatement c(conn.Raw(),
                   "SELECT 1 FROM fiscal_periods WHERE subscriber_id = ? AND status = 1 AND date_start <= ? AND "
                   "date_end >= ? LIMIT 1");
    const std::string day = d.created.substr(0, 10);
    c.Bind(1, static_cast<int64_t>(subscriberId)).Bind(2, day).Bind(3, day);
    if (c.Step())
      return Fail(kErrClosed, "L'exercice fiscal de ce document est clôturé : il ne peut pas être supprimé.");
    SqlStatement u(conn.Raw(), "UPDATE scandocs SET deleted = 1 WHERE id = ?");
    u.Bind(1, static_cast<int64_t>(id));
    if (!u.Run()) return Fail(kErrInternal, "Erreur interne du service : suppression impossible.");
    PayloadXml xml;
    if (!DocumentSections(xml)) return Fail(kErrInternal, "Erreur interne du service : données illisibles.");
    return Success(xml);
  }

  std::string writtenFile;  // a file written by this command, removed when it does not commit
};

// ---------------------------------------------------------------------------

ServiceCore::ServiceCore(const ServiceConfig& config, const PasswordVault::Key& key)
    : config_(config), vault_(key), pool_(config.dbPath) {}

std::unique_ptr<ServiceCore> ServiceCore::Open(const ServiceConfig& input, std::string& error) {
  ServiceConfig config = input;
  if (config.dbPath.empty()) {
    error = "no database file given";
    return nullptr;
  }
  if (config.dataDir.empty()) config.dataDir = config.dbPath + ".files";
  if (config.keyFile.empty()) config.keyFile = config.dbPath + ".key";
  std::error_code ec;
  fs::create_directories(fs::path(config.dataDir) / "docs", ec);
  fs::create_directories(fs::path(config.dataDir) / "logos", ec);
  if (ec) {
    error = "cannot create the data folder " + config.dataDir;
    return nullptr;
  }
  auto key = PasswordVault::LoadOrCreateKey(config.keyFile, true, error);
  if (!key) return nullptr;
  if (config.appSum.empty() && !config.updateFile.empty()) {
    auto bytes = ReadFileBytes(config.updateFile);
    if (!bytes) {
      error = "cannot read the update file " + config.updateFile;
      return nullptr;
    }
    config.appSum = ToUpperHex(DigestHex(*bytes));
  }
  std::unique_ptr<ServiceCore> core(new ServiceCore(config, *key));
  auto conn = core->pool_.Acquire();
  if (!conn) {
    error = "cannot open the database " + config.dbPath;
    return nullptr;
  }
  if (!CreateSchema(*conn)) {
    error = "cannot create the schema: " + conn->LastError();
    return nullptr;
  }
  return core;
}

std::string ServiceCore::DocumentPath(long long scandocId) const {
  return (fs::path(config_.dataDir) / "docs" / (std::to_string(scandocId) + ".pdf")).string();
}

std::string ServiceCore::LogoPath(long long subscriberId) const {
  return (fs::path(config_.dataDir) / "logos" / (std::to_string(subscriberId) + ".jpg")).string();
}

bool ServiceCore::IsEmpty() {
  auto conn = pool_.Acquire();
  if (!conn) return false;
  SqlStatement q(conn->Raw(), "SELECT COUNT(*) FROM accounts");
  return q.Step() && q.Int(0) == 0;
}

bool ServiceCore::AddAccount(SqlConnection& conn, std::string_view login, std::string_view password, int kind,
                             long long refId, std::string_view name) {
  std::string sealed = vault_.Seal(password, login);
  if (sealed.empty() || login.empty()) return false;
  SqlStatement q(conn.Raw(), "INSERT INTO accounts (login, kind, ref_id, name, password_sealed) VALUES (?, ?, ?, ?, ?)");
  q.Bind(1, login).Bind(2, kind).Bind(3, static_cast<int64_t>(refId)).Bind(4, name).Bind(5, sealed);
  return q.Run();
}

ServiceReply ServiceCore::HandleCommand(std::string_view body, const std::vector<UploadPart>& parts) {
  // Nothing thrown below (memory exhaustion, a library's surprise) may reach
  // the HTTP layer: it becomes an internal error answer.
  try {
    return RunCommand(body, parts);
  } catch (const std::exception&) {
    return Error(0, kErrInternal, "Erreur interne du service.");
  }
}

ServiceReply ServiceCore::RunCommand(std::string_view body, const std::vector<UploadPart>& parts) {
  // The request is Windows-1252 bytes under an ISO-8859-1 declaration; it is
  // read as UTF-8 after conversion, whatever it declares.
  const std::string utf8 = Cp1252ToUtf8(body);
  pugi::xml_document doc;
  if (!doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8))
    return Error(0, kErrMalformed, "Requête illisible : le document XML n'est pas valide.");
  pugi::xml_node req = doc.child("Request");
  long long cmd = 0;
  if (!req || !ParseInt(req.child("cmd").text().get(), cmd) || cmd <= 0 || cmd > 100000)
    return Error(0, kErrMalformed, "Requête illisible : numéro de commande absent ou invalide.");
  const int command = static_cast<int>(cmd);

  auto conn = pool_.Acquire();
  if (!conn) return Error(command, kErrInternal, "Erreur interne du service : base de données indisponible.");

  CommandRun run(*this, *conn, command, req.child("data"), parts);
  run.login = req.child("login").text().get();
  const std::string signature = Trim(req.child("signature").text().get());
  const std::string timestamp = req.child("timestamp").text().get();
  if (pugi::xml_node s = req.child("subscriber_id")) {
    if (!ParseInt(s.text().get(), run.envelopeSubscriber))
      return Error(command, kErrMalformed, "Requête illisible : identifiant d'abonné invalide.");
  }

  const bool write = command == 41 || command == 46 || command == 103 || command == 200;
  SqlTransaction txn(*conn, write);
  if (!txn.Ok()) return Error(command, kErrInternal, "Erreur interne du service : base de données occupée.");

  // Who is it? The same refusal for an unknown login and a wrong password.
  const char* kBadLogin = "Identifiant ou mot de passe incorrect.";
  if (LoginLocked(run.login)) return Error(command, kErrLogin, kBadLogin);
  {
    SqlStatement q(conn->Raw(), "SELECT id, kind, ref_id, name, password_sealed FROM accounts WHERE login = ?");
    q.Bind(1, run.login);
    if (run.login.empty() || !q.Step()) {
      NoteLoginResult(run.login, false);
      return Error(command, kErrLogin, kBadLogin);
    }
    run.accountId = q.Int(0);
    run.kind = static_cast<int>(q.Int(1));
    run.refId = q.Int(2);
    run.name = q.Text(3);
    auto password = vault_.Open(q.Text(4), run.login);
    if (!password) return Error(command, kErrLogin, kBadLogin);
    std::string expected = DigestHex(Utf8ToCp1252(std::to_string(command) + ":" + *password + ":" + timestamp));
    std::string given = signature;
    for (char& c : given) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!ConstantTimeEquals(expected, given)) {
      NoteLoginResult(run.login, false);
      return Error(command, kErrLogin, kBadLogin);
    }
    NoteLoginResult(run.login, true);
  }
  if (run.kind == 1) {
    SqlStatement g(conn->Raw(), "SELECT group_id, name FROM func_supports WHERE id = ?");
    g.Bind(1, static_cast<int64_t>(run.refId));
    if (!g.Step()) return Error(command, kErrLogin, kBadLogin);
    run.groupId = g.Int(0);
    if (run.name.empty()) run.name = g.Text(1);
  }

  // What may it do?
  if (kSuperOnly.count(command) && run.kind != 0)
    return Error(command, kErrRight, "Seul le super utilisateur peut exécuter cette commande.");
  if (kManagerOnly.count(command) && run.kind == 2)
    return Error(command, kErrRight, "Seul un gestionnaire peut exécuter cette commande.");
  if (!kCatalogue.count(command))
    return Error(command, kErrUnsupported, "Commande " + std::to_string(command) + " inconnue de ce service.");
  if (!kSupported.count(command))
    return Error(command, kErrUnsupported,
                 "La commande " + std::to_string(command) + " n'est pas encore prise en charge par ce service local.");

  if (run.kind == 2 && run.envelopeSubscriber != 0 && run.envelopeSubscriber != run.refId)
    return Error(command, kErrRight, "Vous n'avez pas accès aux données de cet abonné.");

  if (kSubscriberData.count(command) || command == 105) {
    long long wanted = run.envelopeSubscriber;
    if (command == 105) {
      long long fromData = 0;
      if (!run.HasDataInt("subscriber_id", fromData) || fromData <= 0)
        return Error(command, kErrInvalid, "L'identifiant de l'abonné est manquant.");
      wanted = fromData;
    }
    if (auto err = run.ResolveSubscriber(wanted)) return *err;
    if (command != 105 && command != 42) {
      if (auto err = run.ResolvePeriod()) return *err;
      if (run.periodId == 0) return Error(command, kErrInvalid, "Cet abonné n'a aucun exercice fiscal.");
      if (kClosedRefused.count(command) && run.periodStatus == 1)
        return Error(command, kErrClosed, "L'exercice fiscal est clôturé : cette opération n'est pas permise.");
    }
  }

  ServiceReply reply;
  switch (command) {
    case 1: reply = run.Login(); break;
    case 105: reply = run.OpenSubscriber(); break;
    case 99: reply = run.PeriodReload(); break;
    case 200: reply = run.ChangePassword(); break;
    case 300: reply = run.WhatsNew(); break;
    case 400: reply = run.FolderHelp(); break;
    case 103: reply = run.UploadLogo(); break;
    case 106:
    case 107: reply = run.DownloadLogo(); break;
    case 41: reply = run.UploadDocument(); break;
    case 42: reply = run.DownloadDocument(); break;
    case 46: reply = run.DeleteDocument(); break;
    default: reply = Error(command, kErrUnsupported, "Commande non prise en charge."); break;
  }
  if (reply.code == 0 && write && !txn.Commit()) {
    reply = Error(command, kErrInternal, "Erreur interne du service : enregistrement impossible.");
  }
  if (reply.code != 0 && !run.writtenFile.empty()) {
    std::error_code ec;
    fs::remove(run.writtenFile, ec);
  }
  return reply;
}

// The table keys logins by their digest: a request may carry a login of
// megabytes, and the table must stay small whatever comes.
static std::string FailureKey(const std::string& login) { return DigestHex(login); }

bool ServiceCore::LoginLocked(const std::string& login) {
  const std::string key = FailureKey(login);
  std::lock_guard<std::mutex> lock(failuresMutex_);
  auto it = failures_.find(key);
  return it != failures_.end() && it->second.count >= kMaxFailures &&
         std::chrono::steady_clock::now() < it->second.lockedUntil;
}

void ServiceCore::NoteLoginResult(const std::string& login, bool ok) {
  const std::string key = FailureKey(login);
  std::lock_guard<std::mutex> lock(failuresMutex_);
  if (ok) {
    failures_.erase(key);
    return;
  }
  // Bounded: a flood of invented logins cannot grow the table for ever, nor
  // lift a lock that is running: only counts that hold no lock are dropped.
  if (failures_.size() >= kMaxTrackedLogins && !failures_.contains(key)) {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(failures_, [&](const auto& entry) {
      return entry.second.count < kMaxFailures || entry.second.lockedUntil <= now;
    });
    if (failures_.size() >= kMaxTrackedLogins) return;
  }
  Failures& f = failures_[key];
  if (f.count >= kMaxFailures) f.count = 0;  // the previous lock has run out
  if (++f.count >= kMaxFailures) f.lockedUntil = std::chrono::steady_clock::now() + std::chrono::seconds(kLockSeconds);
}

ServiceReply ServiceCore::HandleUpdateDownload(std::string_view login, std::string_view signature) {
  ServiceReply r;
  r.httpStatus = 403;
  r.contentType = "text/plain; charset=utf-8";
  r.body = "refused";
  const std::string who(login);
  if (LoginLocked(who)) return r;
  auto conn = pool_.Acquire();
  if (!conn) return r;
  SqlStatement q(conn->Raw(), "SELECT password_sealed FROM accounts WHERE login = ?");
  q.Bind(1, login);
  if (login.empty() || !q.Step()) {
    NoteLoginResult(who, false);
    return r;
  }
  auto password = vault_.Open(q.Text(0), login);
  if (!password) return r;
  std::string given(Trim(signature));
  for (char& c : given) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!ConstantTimeEquals(DigestHex(Utf8ToCp1252(who + ":" + *password)), given)) {
    NoteLoginResult(who, false);
    return r;
  }
  NoteLoginResult(who, true);
  if (config_.updateFile.empty()) {
    r.httpStatus = 404;
    r.body = "no update";
    return r;
  }
  auto bytes = ReadFileBytes(config_.updateFile);
  if (!bytes) {
    r.httpStatus = 404;
    r.body = "no update";
    return r;
  }
  r.httpStatus = 200;
  r.contentType = "application/octet-stream";
  r.body = std::move(*bytes);
  return r;
}

ServiceReply ServiceCore::UserGuide() const {
  ServiceReply r;
  r.contentType = "application/pdf";
  r.body = MakeSimplePdf({"Velmora - Guide de l'utilisateur", "",
                          "1. Connectez-vous avec votre identifiant et votre mot de passe.",
                          "2. Ajoutez vos documents PDF dans les enveloppes de l'exercice.",
                          "3. Pointez vos documents avec les lignes bancaires.",
                          "4. Consultez le grand livre, le journal et la TVA.",
                          "", "Service local de démonstration."});
  return r;
}

// ---------------------------------------------------------------------------

bool WriteFileWhole(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  const fs::path target(path);
  fs::create_directories(target.parent_path(), ec);
  fs::path tmp = target;
  tmp += ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool LooksLikePdf(std::string_view bytes) {
  if (bytes.size() < 16 || bytes.substr(0, 5) != "%PDF-") return false;
  const size_t tail = bytes.size() > 1024 ? bytes.size() - 1024 : 0;
  return bytes.find("%%EOF", tail) != std::string_view::npos;
}

bool LooksLikeJpeg(std::string_view bytes) {
  return bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

std::string MakeSimplePdf(const std::vector<std::string>& lines) {
  std::string content = "BT /F1 12 Tf 15 TL 56 780 Td\n";
  for (const auto& line : lines) {
    content += "(";
    for (char c : Utf8ToCp1252(line)) {
      if (c == '(' || c == ')' || c == '\\') content += '\\';
      content += c;
    }
    content += ") Tj T*\n";
  }
  content += "ET\n";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream"};
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
    pdf += buf;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

bool LoadServiceSettings(const std::string& path, ServiceConfig& config, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the settings file " + path;
    return false;
  }
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    if (Trim(line).empty()) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      error = path + ":" + std::to_string(lineNo) + ": expected name = value";
      return false;
    }
    const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    long long n = 0;
    auto number = [&](long long min, long long max) {
      if (!ParseInt(value, n) || n < min || n > max) {
        error = path + ":" + std::to_string(lineNo) + ": bad number for " + key;
        return false;
      }
      return true;
    };
    if (key == "db") config.dbPath = value;
    else if (key == "data_dir") config.dataDir = value;
    else if (key == "key_file") config.keyFile = value;
    else if (key == "app_sum") config.appSum = ToUpperHex(value);
    else if (key == "update_file") config.updateFile = value;
    else if (key == "app_ver") {
      if (!number(0, 1000000)) return false;
      config.appVer = static_cast<int>(n);
    } else if (key == "max_upload_mb") {
      if (!number(1, 1024)) return false;
      config.maxUploadBytes = static_cast<size_t>(n) * 1024 * 1024;
    } else if (key == "max_logo_kb") {
      if (!number(1, 65536)) return false;
      config.maxLogoBytes = static_cast<size_t>(n) * 1024;
    } else {
      error = path + ":" + std::to_string(lineNo) + ": unknown setting " + key;
      return false;
    }
  }
  return true;
}

}  // namespace velmora
