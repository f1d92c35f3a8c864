// Documents: upload (41), download (42), classification (40), deletion (46)
// and the validated mark (402) of a subscriber's PDF documents, and the
// folder help file (400).
//
// Every id a request names is looked up among the subscriber's own records:
// the client's button rules are repeated here, since a request can be made
// without the client.
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "protocol/cp1252.h"
#include "protocol/vdate.h"
#include "service/answerWriter.h"
#include "service/commands/commandContext.h"
#include "service/commands/commandTable.h"
#include "service/commands/sections.h"
#include "service/recordTables.h"
#include "service/storedFiles.h"

namespace velmora {

namespace {

std::string NowText() {
  std::string text = ToIsoDateTime(Now());
  if (text.size() > 10) text[10] = ' ';
  return text;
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

// 0 when the subscriber's row cannot be locked.
int NextDocumentNumber(CommandContext& ctx) {
  // The subscriber's row is locked until the command ends, so that two
  // processes uploading for one subscriber at once number one after the
  // other; the maximum is then read after the other's commit.
  SqlStatement lock(ctx.conn, std::string("SELECT id FROM subscribers WHERE id = ?") +
                                  SqlDialect::ForUpdate(ctx.conn.Backend()));
  lock.Bind(1, static_cast<int64_t>(ctx.subscriberId));
  if (!lock.Step()) return 0;
  SqlStatement q(ctx.conn, "SELECT COALESCE(MAX(number), 0) + 1 FROM scandocs WHERE subscriber_id = ?");
  q.Bind(1, static_cast<int64_t>(ctx.subscriberId));
  return q.Step() ? static_cast<int>(q.Int(0)) : 0;
}

ServiceReply UploadDocument(CommandContext& ctx) {
  SqlConnection& conn = ctx.conn;
  const UploadPart* part = nullptr;
  if (auto refused = ctx.UploadedPdf("scandoc", part)) return *refused;
  long long folder = ctx.DataInt("folder_id", 0);
  if (folder == 100) folder = 0;
  if (folder != 0) {
    // The upload tree offers the types, not their subtypes: a basket
    // document is listed by its type.
    SqlStatement f(conn, "SELECT 1 FROM folders WHERE id = ? AND parent_id = 0");
    f.Bind(1, static_cast<int64_t>(folder));
    if (!f.Step()) return ctx.Fail(kErrInvalid, "Ce type de document n'existe pas.");
  }
  const std::string subscriber = std::to_string(ctx.subscriberId);
  const std::string docName = DocumentName(part->fileName);
  const std::string now = NowText();
  const int number = NextDocumentNumber(ctx);
  if (number <= 0) return ctx.Fail(kErrInternal, "Erreur interne du service : document non enregistré.");
  RowInserter docs(conn, ScandocTable(),
                   {"subscriber_id", "name", "subtype_id", "date_creation", "status", "number", "file_size"});
  long long id = docs.Insert({subscriber, docName, std::to_string(folder), now, "0",
                              std::to_string(number), std::to_string(part->content.size())});
  if (id <= 0) return ctx.Fail(kErrInternal, "Erreur interne du service : document non enregistré.");
  if (folder != 0) {
    RowInserter info(conn, DocinfoTable(), {"subscriber_id", "doc_id", "doc_type", "name", "date1", "date2"});
    if (info.Insert({subscriber, std::to_string(id), std::to_string(folder), docName, now.substr(0, 10),
                     now.substr(0, 10)}) <= 0)
      return ctx.Fail(kErrInternal, "Erreur interne du service : document non enregistré.");
  }
  const std::string path = ctx.core.DocumentPath(id);
  if (!WriteStoredFile(path, part->content))
    return ctx.Fail(kErrInternal, "Erreur interne du service : fichier non enregistré.");
  ctx.writtenFile = path;
  PayloadXml xml;
  bool ok = DocumentSections(ctx, xml);
  xml.Element("scanned_doc_id", id);
  if (!ok) return ctx.Fail(kErrInternal, "Erreur interne du service : données illisibles.");
  return ctx.Success(xml);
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

// lock: the document's row stays locked until the command ends, so that two
// commands changing one document run one after the other.
DocFacts Document(CommandContext& ctx, long long id, bool lock = false) {
  DocFacts d;
  SqlStatement q(ctx.conn, std::string("SELECT subscriber_id, status, deleted, validated, invoice_id, date_creation "
                                       "FROM scandocs WHERE id = ?") +
                               (lock ? SqlDialect::ForUpdate(ctx.conn.Backend()) : ""));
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

// The subscriber's document named by <element>, locked; a refusal when the
// element is missing, or names a document that is not the subscriber's (the
// same answer as for a missing one: ids of other companies are not to be
// probed) or one that is deleted.
std::optional<ServiceReply> OwnDocument(CommandContext& ctx, const char* element, long long& id, DocFacts& d) {
  if (!ctx.HasDataInt(element, id)) return ctx.Fail(kErrInvalid, "L'identifiant du document est manquant.");
  d = Document(ctx, id, true);
  if (!d.found || d.subscriber != ctx.subscriberId) return ctx.Fail(kErrNotFound, "Ce document n'existe pas.");
  if (d.deleted) return ctx.Fail(kErrInvalid, "Ce document est supprimé : il ne peut plus être modifié.");
  return std::nullopt;
}

// Whether the document's own creation date lies in a closed period of its
// subscriber, whatever period the request names.
bool InClosedPeriod(CommandContext& ctx, const DocFacts& d) {
  SqlStatement c(ctx.conn,
                 "SELECT 1 FROM fiscal_periods WHERE subscriber_id = ? AND status = 1 AND date_start <= ? AND "
                 "date_end >= ? LIMIT 1");
  const std::string day = d.created.substr(0, 10);
  c.Bind(1, static_cast<int64_t>(d.subscriber)).Bind(2, day).Bind(3, day);
  return c.Step();
}

ServiceReply DownloadDocument(CommandContext& ctx) {
  long long id = 0;
  if (!ctx.HasDataInt("scandoc_id", id)) return ctx.Fail(kErrInvalid, "L'identifiant du document est manquant.");
  DocFacts d = Document(ctx, id);
  // The same answer for another subscriber's document as for a missing
  // one: ids of other companies are not to be probed.
  if (!d.found || d.subscriber != ctx.subscriberId || d.deleted)
    return ctx.Fail(kErrNotFound, "Ce document n'existe pas.");
  auto bytes = ReadFileBytes(ctx.core.DocumentPath(id));
  if (!bytes) return ctx.Fail(kErrNotFound, "Le fichier de ce document est introuvable.");
  return ctx.File("application/pdf", std::move(*bytes));
}

ServiceReply DeleteDocument(CommandContext& ctx) {
  long long id = 0;
  if (!ctx.HasDataInt("scandoc_id", id)) return ctx.Fail(kErrInvalid, "L'identifiant du document est manquant.");
  DocFacts d = Document(ctx, id, true);
  if (!d.found || d.subscriber != ctx.subscriberId) return ctx.Fail(kErrNotFound, "Ce document n'existe pas.");
  if (d.deleted) return ctx.Fail(kErrInvalid, "Ce document est déjà supprimé.");
  // The client's checks, in its order.
  if (d.status > 0) return ctx.Fail(kErrInvalid, "Un document pointé ne peut pas être supprimé");
  if (ctx.kind != 0 && d.invoiceId > 0) return ctx.Fail(kErrRight, "La facture ne peut pas être supprimée");
  if (ctx.kind == 2 && d.validated)
    return ctx.Fail(kErrRight, "Un document saisie comptable ne peut pas être supprimé");
  if (InClosedPeriod(ctx, d))
    return ctx.Fail(kErrClosed, "L'exercice fiscal de ce document est clôturé : il ne peut pas être supprimé.");
  SqlStatement u(ctx.conn, "UPDATE scandocs SET deleted = 1 WHERE id = ?");
  u.Bind(1, static_cast<int64_t>(id));
  if (!u.Run()) return ctx.Fail(kErrInternal, "Erreur interne du service : suppression impossible.");
  PayloadXml xml;
  if (!DocumentSections(ctx, xml)) return ctx.Fail(kErrInternal, "Erreur interne du service : données illisibles.");
  return ctx.Success(xml);
}

// What the classification dialog sends for a document still in the basket.
struct Classification {
  int docType = 0;
  int transtype = 0;
  int dosier = 0;
  double amount = 0;
  long long clientId = 0;
  std::string number = "0";
  std::string date1, date2;
};

// "yyyy-mm-dd" naming a real day.
bool ReadDay(std::string_view text, std::string& out) {
  text = Trim(text);
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int y = 0, m = 0, d = 0;
  if (!ReadInteger(text.substr(0, 4), y) || !ReadInteger(text.substr(5, 2), m) || !ReadInteger(text.substr(8, 2), d))
    return false;
  if (!IsValidDate(y, m, d)) return false;
  out = std::string(text);
  return true;
}

// A whole decimal number with a point, 0 or more ("12abc" is not one).
bool ReadAmount(std::string_view text, double& out) {
  text = Trim(text);
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

std::string DataText(const CommandContext& ctx, const char* element) {
  return std::string(Trim(ctx.data.child(element).text().get()));
}

// Characters, not bytes, of a UTF-8 text.
size_t Characters(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Reads and checks the basket document's classification; a refusal names
// the first value that cannot be kept.
std::optional<ServiceReply> ReadClassification(CommandContext& ctx, Classification& c) {
  long long v = 0;
  if (ctx.HasDataInt("doc_type", v)) {
    if (v != 0) {
      SqlStatement f(ctx.conn, "SELECT 1 FROM folders WHERE id = ? AND parent_id = 0");
      f.Bind(1, static_cast<int64_t>(v));
      if (v < 0 || !f.Step()) return ctx.Fail(kErrInvalid, "Ce type de document n'existe pas.");
    }
    c.docType = static_cast<int>(v);
  }
  if (ctx.HasDataInt("transtype", v)) {
    if (v < 0 || v > 2) return ctx.Fail(kErrInvalid, "Type de transaction inconnu.");
    c.transtype = static_cast<int>(v);
  }
  if (ctx.HasDataInt("dosier", v)) c.dosier = v != 0 && c.docType != 0 ? 1 : 0;
  if (c.transtype == 0) return std::nullopt;  // no payment: no amount, no contact, no number
  if (!ReadAmount(DataText(ctx, "amount"), c.amount)) return ctx.Fail(kErrInvalid, "Montant TTC incorrect");
  if (c.docType == 0) return std::nullopt;  // the contact group is hidden for "Non classés"
  if (ctx.HasDataInt("client_id", v) && v != 0) {
    SqlStatement q(ctx.conn, "SELECT 1 FROM clients WHERE id = ? AND subscriber_id = ?");
    q.Bind(1, static_cast<int64_t>(v)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
    if (!q.Step()) return ctx.Fail(kErrInvalid, "Ce contact n'appartient pas à l'abonné.");
    c.clientId = v;
  }
  if (c.clientId == 0) return ctx.Fail(kErrInvalid, "Contact doit être sélectionné");
  c.number = DataText(ctx, "number");
  if (c.number.empty()) return ctx.Fail(kErrInvalid, "Numéro (de facture) is empty");
  if (Characters(c.number) > 60)
    return ctx.Fail(kErrInvalid, "Le numéro de facture est trop long (60 caractères au plus).");
  return std::nullopt;
}

ServiceReply SaveDocumentInfo(CommandContext& ctx) {
  long long docId = 0;
  DocFacts d;
  if (auto refused = OwnDocument(ctx, "doc_id", docId, d)) return *refused;
  // A subscriber edits only what is still in its basket; its manager may
  // still rename a matched document.
  if (ctx.kind == 2 && d.status != 0)
    return ctx.Fail(kErrRight, "Un document pointé ne peut être modifié que par votre gestionnaire.");
  if (InClosedPeriod(ctx, d))
    return ctx.Fail(kErrClosed, "L'exercice fiscal de ce document est clôturé : il ne peut pas être modifié.");

  long long infoId = 0;
  std::string oldDate1, oldDate2;
  {
    SqlStatement q(ctx.conn, "SELECT id, date1, date2 FROM docinfo WHERE doc_id = ? ORDER BY id LIMIT 1");
    q.Bind(1, static_cast<int64_t>(docId));
    if (q.Step()) infoId = q.Int(0), oldDate1 = q.Text(1), oldDate2 = q.Text(2);
  }
  // The record the client names must be this document's own.
  long long named = 0;
  if (ctx.HasDataInt("id", named) && named != 0 && named != infoId)
    return ctx.Fail(kErrInvalid, "Ces caractéristiques ne sont pas celles de ce document.");

  const std::string name = DataText(ctx, "name"), comment = DataText(ctx, "comment");
  if (Characters(name) > 200) return ctx.Fail(kErrInvalid, "Le nom est trop long (200 caractères au plus).");
  if (Characters(comment) > 2000)
    return ctx.Fail(kErrInvalid, "Le commentaire est trop long (2000 caractères au plus).");

  // Matched documents and the internal invoicing's own invoices keep their
  // classification: only their name and comment change, whatever else comes.
  bool editable = d.status <= 0;
  if (editable && d.invoiceId > 0) {
    SqlStatement q(ctx.conn, "SELECT internal_invoice FROM subscribers WHERE id = ?");
    q.Bind(1, static_cast<int64_t>(ctx.subscriberId));
    editable = !(q.Step() && q.Int(0) != 0);
  }
  const std::string today = ToIsoDate(Today());
  Classification c;
  if (editable) {
    if (auto refused = ReadClassification(ctx, c)) return *refused;
    c.date1 = oldDate1.empty() ? today : oldDate1;
    c.date2 = oldDate2.empty() ? c.date1 : oldDate2;
    struct DateField {
      const char* element;
      const char* refusal;
      std::string* value;
    };
    for (const DateField& f : {DateField{"date1", "La date du document est incorrecte.", &c.date1},
                               DateField{"date2", "La date d'échéance est incorrecte.", &c.date2}}) {
      pugi::xml_node n = ctx.data.child(f.element);
      if (n && !ReadDay(n.text().get(), *f.value)) return ctx.Fail(kErrInvalid, f.refusal);
    }
  }

  bool ok = false;
  if (infoId == 0) {
    std::vector<std::string> columns = {"subscriber_id", "doc_id", "name", "comment"};
    std::vector<std::string> values = {std::to_string(ctx.subscriberId), std::to_string(docId), name, comment};
    if (editable) {
      columns.insert(columns.end(),
                     {"doc_type", "transtype", "dosier", "amount", "client_id", "number", "date1", "date2"});
      values.insert(values.end(), {std::to_string(c.docType), std::to_string(c.transtype), std::to_string(c.dosier),
                                   FormatReal(c.amount), std::to_string(c.clientId), c.number, c.date1, c.date2});
    }
    RowInserter info(ctx.conn, DocinfoTable(), columns);
    ok = info.Insert(values) > 0;
  } else if (editable) {
    SqlStatement u(ctx.conn,
                   "UPDATE docinfo SET name = ?, comment = ?, doc_type = ?, transtype = ?, dosier = ?, amount = ?, "
                   "client_id = ?, number = ?, date1 = ?, date2 = ? WHERE id = ?");
    u.Bind(1, name).Bind(2, comment).Bind(3, c.docType).Bind(4, c.transtype).Bind(5, c.dosier).Bind(6, c.amount);
    u.Bind(7, static_cast<int64_t>(c.clientId)).Bind(8, c.number).Bind(9, c.date1).Bind(10, c.date2);
    u.Bind(11, static_cast<int64_t>(infoId));
    ok = u.Run();
  } else {
    SqlStatement u(ctx.conn, "UPDATE docinfo SET name = ?, comment = ? WHERE id = ?");
    u.Bind(1, name).Bind(2, comment).Bind(3, static_cast<int64_t>(infoId));
    ok = u.Run();
  }
  if (!ok) return ctx.Fail(kErrInternal, "Erreur interne du service : caractéristiques non enregistrées.");
  PayloadXml xml;
  if (!WriteSection(ctx.conn, DocinfoTable(), xml, "subscriber_id = ?", {ctx.subscriberId}))
    return ctx.Fail(kErrInternal, "Erreur interne du service : données illisibles.");
  return ctx.Success(xml);
}

ServiceReply FlipValidated(CommandContext& ctx) {
  long long id = 0;
  DocFacts d;
  if (auto refused = OwnDocument(ctx, "scandoc_id", id, d)) return *refused;
  // The wanted value, not a flip of the stored one: a request sent twice
  // leaves the mark the user saw.
  long long wanted = 0;
  if (!ctx.HasDataInt("validated", wanted) || (wanted != 0 && wanted != 1))
    return ctx.Fail(kErrInvalid, "La valeur de la saisie comptable est manquante ou incorrecte.");
  SqlStatement u(ctx.conn, "UPDATE scandocs SET validated = ? WHERE id = ?");
  u.Bind(1, static_cast<int64_t>(wanted)).Bind(2, static_cast<int64_t>(id));
  if (!u.Run()) return ctx.Fail(kErrInternal, "Erreur interne du service : document non modifié.");
  PayloadXml xml;
  xml.Element("scandoc_id", id);
  xml.Element("validated", wanted);
  return ctx.Success(xml);
}

ServiceReply FolderHelp(CommandContext& ctx) {
  SqlStatement q(ctx.conn, "SELECT content FROM folder_help WHERE id = 1");
  if (!q.Step()) return ctx.Fail(kErrNotFound, "L'aide des dossiers n'est pas disponible sur ce service.");
  return ctx.File("text/xml; charset=iso-8859-1", q.Text(0));
}

constexpr CommandHandlerEntry kDocuments[] = {
    {40, SaveDocumentInfo, true},
    {41, UploadDocument, true},
    {42, DownloadDocument},
    {46, DeleteDocument, true},
    {400, FolderHelp},
    {402, FlipValidated, true},
};

}  // namespace

std::span<const CommandHandlerEntry> DocumentCommands() { return kDocuments; }

}  // namespace velmora
