// The sales catalogue: create (17), modify (18) and delete (19) a category
// or an article. Every answer carries the subscriber's whole catalogue and
// the id of the entry created or changed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "service/answerWriter.h"
#include "service/commands/commandContext.h"
#include "service/commands/commandTable.h"
#include "service/recordTables.h"

namespace velmora {

namespace {

constexpr size_t kMaxEntryText = 200;  // characters of a name or a code
constexpr size_t kMaxPrice = 20;       // characters of a price as typed

struct Entry {
  bool found = false;
  long long parentId = 0;
  double vat = 0.0;
};

// The subscriber's own entry; another subscriber's reads as missing, so
// that ids of other companies cannot be probed.
Entry FindEntry(CommandContext& ctx, long long id) {
  Entry e;
  SqlStatement q(ctx.conn, "SELECT parent_id, vat FROM categories WHERE id = ? AND subscriber_id = ?");
  q.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
  if (!q.Step()) return e;
  e.found = true;
  e.parentId = q.Int(0);
  e.vat = q.Real(1);
  return e;
}

// The entry the request names in `element`; a refusal when it names none
// of the subscriber's.
std::optional<ServiceReply> NamedEntry(CommandContext& ctx, const char* element, long long& id, Entry& entry) {
  if (!ctx.HasDataInt(element, id)) return ctx.Fail(kErrInvalid, "L'identifiant de l'entrée est manquant.");
  entry = FindEntry(ctx, id);
  if (!entry.found) return ctx.Fail(kErrNotFound, "Cette catégorie ou cet article n'existe pas.");
  return std::nullopt;
}

size_t Characters(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string DataText(CommandContext& ctx, const char* element) {
  return std::string(Trim(ctx.data.child(element).text().get()));
}

// What the request says of the entry, checked the same way for a new and a
// changed one. An empty refusal means the values may be stored.
struct EntryValues {
  std::string name, comment, price;
  double vat = 0.0;
  long long unittype = 0;
  std::string refusal;
};

EntryValues ReadTexts(CommandContext& ctx) {
  EntryValues v;
  v.name = DataText(ctx, "name");
  v.comment = DataText(ctx, "comment");
  if (v.name.empty())
    v.refusal = "Le libellé est obligatoire.";
  else if (Characters(v.name) > kMaxEntryText || Characters(v.comment) > kMaxEntryText)
    v.refusal = "Le libellé et le code ont 200 caractères au plus.";
  return v;
}

// The rate must be one of the service's VAT rates.
bool ReadRate(CommandContext& ctx, EntryValues& v) {
  const std::string text = DataText(ctx, "vat");
  if (text.empty() || !IsPlainDecimal(text)) {
    v.refusal = "Le taux de TVA de la catégorie est obligatoire et doit être un nombre.";
    return false;
  }
  const double rate = std::strtod(text.c_str(), nullptr);
  SqlStatement q(ctx.conn, "SELECT rate FROM vat_rates");
  while (q.Step()) {
    if (std::fabs(std::strtod(q.Text(0).c_str(), nullptr) - rate) < 0.0001) {
      v.vat = rate;
      return true;
    }
  }
  v.refusal = "Le taux de TVA " + text + " % n'est pas un taux connu.";
  return false;
}

bool ReadArticle(CommandContext& ctx, EntryValues& v) {
  v.price = DataText(ctx, "retailprice");
  if (!IsPlainDecimal(v.price) || v.price.size() > kMaxPrice) {
    v.refusal = "Le prix unitaire doit être un nombre positif ou nul, écrit avec un point (par exemple 12.50).";
    return false;
  }
  v.unittype = ctx.DataInt("unittype", 0);
  if (v.unittype < 0 || v.unittype > 8) {
    v.refusal = "L'unité de l'article n'est pas connue.";
    return false;
  }
  return true;
}

// The category an article goes into: one of the subscriber's categories.
bool ReadCategory(CommandContext& ctx, long long parentId, EntryValues& v) {
  const Entry category = FindEntry(ctx, parentId);
  if (!category.found || category.parentId > 0) {
    v.refusal = "La catégorie de cet article n'existe pas.";
    return false;
  }
  v.vat = category.vat;
  return true;
}

ServiceReply Answer(CommandContext& ctx, long long entryId) {
  PayloadXml xml;
  const bool ok = WriteSection(ctx.conn, CategoryTable(), xml, "subscriber_id = ?", {ctx.subscriberId});
  xml.Element("created_category_id", entryId);
  if (!ok) return ctx.Fail(kErrInternal, "Erreur interne du service : catalogue illisible.");
  return ctx.Success(xml);
}

ServiceReply CreateEntry(CommandContext& ctx) {
  EntryValues v = ReadTexts(ctx);
  if (!v.refusal.empty()) return ctx.Fail(kErrInvalid, v.refusal);
  const long long parentId = ctx.DataInt("parent_id", 0);
  const bool article = parentId > 0;
  if (article ? !(ReadCategory(ctx, parentId, v) && ReadArticle(ctx, v)) : !ReadRate(ctx, v))
    return ctx.Fail(kErrInvalid, v.refusal);
  RowInserter ins(ctx.conn, CategoryTable(),
                  {"subscriber_id", "parent_id", "name", "comment", "vat", "retailPrice", "unittype"});
  char vat[32];
  std::snprintf(vat, sizeof vat, "%.15g", v.vat);
  const long long id =
      ins.Insert({std::to_string(ctx.subscriberId), article ? std::to_string(parentId) : "0", v.name, v.comment, vat,
                  v.price, std::to_string(v.unittype)});
  if (id <= 0) return ctx.Fail(kErrInternal, "Erreur interne du service : entrée non enregistrée.");
  return Answer(ctx, id);
}

ServiceReply ModifyEntry(CommandContext& ctx) {
  long long id = 0;
  Entry entry;
  if (auto refusal = NamedEntry(ctx, "id", id, entry)) return *refusal;
  EntryValues v = ReadTexts(ctx);
  if (!v.refusal.empty()) return ctx.Fail(kErrInvalid, v.refusal);
  // A category stays a category and an article an article: the request
  // changes what the entry says, not what it is.
  if (entry.parentId <= 0) {
    if (!ReadRate(ctx, v)) return ctx.Fail(kErrInvalid, v.refusal);
    SqlStatement u(ctx.conn, "UPDATE categories SET name = ?, comment = ?, vat = ? WHERE id = ?");
    u.Bind(1, v.name).Bind(2, v.comment).Bind(3, v.vat).Bind(4, static_cast<int64_t>(id));
    // Its articles carry the category's rate.
    SqlStatement a(ctx.conn, "UPDATE categories SET vat = ? WHERE parent_id = ? AND subscriber_id = ?");
    a.Bind(1, v.vat).Bind(2, static_cast<int64_t>(id)).Bind(3, static_cast<int64_t>(ctx.subscriberId));
    if (!u.Run() || !a.Run()) return ctx.Fail(kErrInternal, "Erreur interne du service : entrée non modifiée.");
    return Answer(ctx, id);
  }
  const long long parentId = ctx.DataInt("parent_id", entry.parentId);
  if (!ReadCategory(ctx, parentId, v) || !ReadArticle(ctx, v)) return ctx.Fail(kErrInvalid, v.refusal);
  SqlStatement u(ctx.conn,
                 "UPDATE categories SET name = ?, comment = ?, parent_id = ?, vat = ?, \"retailPrice\" = ?, unittype = ? "
                 "WHERE id = ?");
  u.Bind(1, v.name).Bind(2, v.comment).Bind(3, static_cast<int64_t>(parentId)).Bind(4, v.vat).Bind(5, v.price);
  u.Bind(6, static_cast<int64_t>(v.unittype)).Bind(7, static_cast<int64_t>(id));
  if (!u.Run()) return ctx.Fail(kErrInternal, "Erreur interne du service : entrée non modifiée.");
  return Answer(ctx, id);
}

ServiceReply DeleteEntry(CommandContext& ctx) {
  long long id = 0;
  Entry entry;
  if (auto refusal = NamedEntry(ctx, "category_id", id, entry)) return *refusal;
  // Any proposal or invoice of the subscriber, of whatever period: the
  // printed documents name the entry.
  SqlStatement used(ctx.conn,
                    "SELECT 1 FROM jobs WHERE (id1 = ? OR id2 = ?) AND ("
                    "(owner_kind = 1 AND owner_id IN (SELECT id FROM proposals WHERE subscriber_id = ?)) OR "
                    "(owner_kind = 2 AND owner_id IN (SELECT id FROM invoices WHERE subscriber_id = ?))) LIMIT 1");
  used.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(id));
  used.Bind(3, static_cast<int64_t>(ctx.subscriberId)).Bind(4, static_cast<int64_t>(ctx.subscriberId));
  if (used.Step())
    return ctx.Fail(kErrInvalid,
                    "Cette catégorie ou cet article est utilisé dans un devis ou une facture : il ne peut pas être "
                    "supprimé.");
  if (used.Failed()) return ctx.Fail(kErrInternal, "Erreur interne du service : suppression impossible.");
  if (entry.parentId <= 0) {
    SqlStatement articles(ctx.conn, "SELECT 1 FROM categories WHERE parent_id = ? AND subscriber_id = ? LIMIT 1");
    articles.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
    if (articles.Step())
      return ctx.Fail(kErrInvalid,
                      "Cette catégorie contient encore des articles : supprimez-les d'abord.");
  }
  SqlStatement d(ctx.conn, "DELETE FROM categories WHERE id = ? AND subscriber_id = ?");
  d.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
  if (!d.Run()) return ctx.Fail(kErrInternal, "Erreur interne du service : suppression impossible.");
  return Answer(ctx, 0);
}

constexpr CommandHandlerEntry kCatalogue[] = {
    {17, CreateEntry, true},
    {18, ModifyEntry, true},
    {19, DeleteEntry, true},
};

}  // namespace

std::span<const CommandHandlerEntry> CatalogueCommands() { return kCatalogue; }

}  // namespace velmora
