// Documents: upload (41), download (42) and deletion (46) of a subscriber's
// PDF documents, and the folder help file (400).
#include <filesystem>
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
  const ServiceConfig& config = ctx.core.Config();
  const UploadPart* part = ctx.Part("scandoc");
  if (part == nullptr || part->content.empty()) return ctx.Fail(kErrInvalid, "Aucun fichier n'a été reçu.");
  if (part->content.size() > config.maxUploadBytes)
    return ctx.Fail(kErrInvalid, "Le fichier est trop volumineux (" +
                                     std::to_string(config.maxUploadBytes / (1024 * 1024)) + " Mo au plus).");
  if (!LooksLikePdf(part->content)) return ctx.Fail(kErrInvalid, "Seuls les fichiers PDF sont acceptés.");
  long long folder = ctx.DataInt("folder_id", 0);
  if (folder == 100) folder = 0;
  if (folder != 0) {
    SqlStatement f(conn, "SELECT 1 FROM folders WHERE id = ?");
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

DocFacts Document(CommandContext& ctx, long long id) {
  DocFacts d;
  SqlStatement q(ctx.conn,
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
  DocFacts d = Document(ctx, id);
  if (!d.found || d.subscriber != ctx.subscriberId) return ctx.Fail(kErrNotFound, "Ce document n'existe pas.");
  if (d.deleted) return ctx.Fail(kErrInvalid, "Ce document est déjà supprimé.");
  if (d.status > 0) return ctx.Fail(kErrInvalid, "Un document pointé ne peut pas être supprimé");
  if (ctx.kind != 0 && d.invoiceId > 0) return ctx.Fail(kErrRight, "La facture ne peut pas être supprimée");
  if (ctx.kind == 2 && d.validated)
    return ctx.Fail(kErrRight, "Un document saisie comptable ne peut pas être supprimé");
  // The period the document belongs to, whatever period the request names.
  SqlStatement c(ctx.conn,
                 "SELECT 1 FROM fiscal_periods WHERE subscriber_id = ? AND status = 1 AND date_start <= ? AND "
                 "date_end >= ? LIMIT 1");
  const std::string day = d.created.substr(0, 10);
  c.Bind(1, static_cast<int64_t>(ctx.subscriberId)).Bind(2, day).Bind(3, day);
  if (c.Step())
    return ctx.Fail(kErrClosed, "L'exercice fiscal de ce document est clôturé : il ne peut pas être supprimé.");
  SqlStatement u(ctx.conn, "UPDATE scandocs SET deleted = 1 WHERE id = ?");
  u.Bind(1, static_cast<int64_t>(id));
  if (!u.Run()) return ctx.Fail(kErrInternal, "Erreur interne du service : suppression impossible.");
  PayloadXml xml;
  if (!DocumentSections(ctx, xml)) return ctx.Fail(kErrInternal, "Erreur interne du service : données illisibles.");
  return ctx.Success(xml);
}

ServiceReply FolderHelp(CommandContext& ctx) {
  SqlStatement q(ctx.conn, "SELECT content FROM folder_help WHERE id = 1");
  if (!q.Step()) return ctx.Fail(kErrNotFound, "L'aide des dossiers n'est pas disponible sur ce service.");
  return ctx.File("text/xml; charset=iso-8859-1", q.Text(0));
}

constexpr CommandHandlerEntry kDocuments[] = {
    {41, UploadDocument, true},
    {42, DownloadDocument},
    {46, DeleteDocument, true},
    {400, FolderHelp},
};

}  // namespace

std::span<const CommandHandlerEntry> DocumentCommands() { return kDocuments; }

}  // namespace velmora
