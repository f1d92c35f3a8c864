// Files that are no subscriber document: the subscribers' logos (103, 106,
// 107) and the what's-new text of a build (300).
#include <string>

#include "service/answerWriter.h"
#include "service/commands/commandContext.h"
#include "service/commands/commandTable.h"
#include "service/storedFiles.h"

namespace velmora {

namespace {

// <subs_id> names the subscriber, which the account must reach.
std::optional<ServiceReply> ResolveLogoSubscriber(CommandContext& ctx) {
  // nullopt means go on. ctx.subscriberId changes only after the access check, so a refused
  // request leaves it as it was; the logo handlers call this first because they take both row and
  // path from it.
  long long s = 0;
  if (!ctx.HasDataInt("subs_id", s) || s <= 0) return ctx.Fail(kErrInvalid, "L'identifiant de l'abonné est manquant.");
  if (!ctx.MayReach(s)) return ctx.Fail(kErrRight, "Vous n'avez pas accès aux données de cet abonné.");
  ctx.subscriberId = s;
  return std::nullopt;
}

// Every check on the part precedes the first write, and the row is updated before the file, so a
// failed update leaves the stored logo untouched.
ServiceReply UploadLogo(CommandContext& ctx) {
  if (auto err = ResolveLogoSubscriber(ctx)) return *err;
  const size_t maxBytes = ctx.core.Config().maxLogoBytes;
  const UploadPart* part = ctx.Part("logo");
  if (part == nullptr || part->content.empty()) return ctx.Fail(kErrInvalid, "Aucun fichier de logo n'a été reçu.");
  // The limit is inclusive, and the message rounds it down to whole Ko: 205000 bytes reads as 200.
  if (part->content.size() > maxBytes)
    return ctx.Fail(kErrInvalid, "Le logo est trop volumineux (" + std::to_string(maxBytes / 1024) + " Ko au plus).");
  // Judged by the content, not by the file's name.
  if (!LooksLikeJpeg(part->content)) return ctx.Fail(kErrInvalid, "Le logo doit être une image JPEG.");
  SqlStatement u(ctx.conn, "UPDATE subscribers SET logo = 1 WHERE id = ?");
  u.Bind(1, static_cast<int64_t>(ctx.subscriberId));
  if (!u.Run()) return ctx.Fail(kErrInternal, "Erreur interne du service : logo non enregistré.");
  if (!WriteStoredFile(ctx.core.LogoPath(ctx.subscriberId), part->content))
    return ctx.Fail(kErrInternal, "Erreur interne du service : logo non enregistré.");
  PayloadXml xml;
  xml.Element("subs_id", ctx.subscriberId);
  return ctx.Success(xml);
}

// Relies on the file alone; the logo column is not consulted.
ServiceReply DownloadLogo(CommandContext& ctx) {
  if (auto err = ResolveLogoSubscriber(ctx)) return *err;
  auto bytes = ReadFileBytes(ctx.core.LogoPath(ctx.subscriberId));
  if (!bytes) return ctx.Fail(kErrNotFound, "Cet abonné n'a pas de logo.");
  return ctx.File("image/jpeg", std::move(*bytes));
}

ServiceReply WhatsNew(CommandContext& ctx) {
  long long build = ctx.DataInt("ver", 0);
  // Picks the newest text not later than the client's build: with texts for 10 and 20, build 15
  // gets that of 10. A missing "ver" counts as 0.
  SqlStatement q(ctx.conn, "SELECT rtf FROM whats_new WHERE build <= ? ORDER BY build DESC LIMIT 1");
  q.Bind(1, static_cast<int64_t>(build));
  std::string rtf;
  if (q.Step()) rtf = q.Text(0);
  // No row and an empty text both end in this ready-made RTF message.
  if (rtf.empty())
    rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Pas de nouveaut\\'e9s pour cette "
          "version.\\par}";
  return ctx.File("application/rtf", rtf);
}

// 106 and 107 give the same answer.
constexpr CommandHandlerEntry kFiles[] = {
    {103, UploadLogo, true},
    {106, DownloadLogo},
    {107, DownloadLogo},
    {300, WhatsNew},
};

}  // namespace

std::span<const CommandHandlerEntry> FileCommands() { return kFiles; }

}  // namespace velmora
