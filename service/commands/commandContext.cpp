/*
 * Builds a command's replies, reads values and files out of its request, and settles which
 * subscriber and fiscal period it works on. The checks that can refuse return an optional reply: a
 * filled one is the error answer to send, an empty one means go on. ResolveSubscriber must run
 * before ResolvePeriod, because the period is looked up under the subscriberId it sets. Handlers
 * then filter their queries by the subscriberId and periodId left here.
 */
#include "service/commands/commandContext.h"

#include "service/answerWriter.h"

namespace velmora {

ServiceReply CommandContext::Fail(int code, std::string_view message) const {
  ServiceReply r;
  r.command = command;
  r.code = code;
  r.body = BuildErrorAnswer(code, message);
  return r;
}

// Closes the payload through FinishMember, so the caller adds its elements before this call.
ServiceReply CommandContext::Success(PayloadXml& xml, bool manager) const {
  AnswerInfo info;
  info.appVer = core.Config().appVer;
  info.appSum = core.Config().appSum;
  info.functionalSupport = manager;
  ServiceReply r;
  r.command = command;
  r.body = BuildSuccessAnswerWithMember(info, xml.FinishMember());
  return r;
}

ServiceReply CommandContext::File(std::string contentType, std::string bytes) const {
  ServiceReply r;
  r.command = command;
  r.contentType = std::move(contentType);
  r.body = std::move(bytes);
  return r;
}

// An absent element and an unreadable number both give the fallback; where the caller must refuse
// instead, HasDataInt tells.
long long CommandContext::DataInt(const char* element, long long fallback) const {
  long long v = 0;
  pugi::xml_node n = data.child(element);
  if (!n || !ReadInteger(n.text().get(), v)) return fallback;
  return v;
}

bool CommandContext::HasDataInt(const char* element, long long& out) const {
  pugi::xml_node n = data.child(element);
  return n && ReadInteger(n.text().get(), out);
}

// The first part of that name wins. The pointer leads into the request's parts and is good only as
// long as they are.
const UploadPart* CommandContext::Part(std::string_view field) const {
  for (const auto& p : parts)
    if (p.name == field) return &p;
  return nullptr;
}

bool CommandContext::MayReach(long long subscriber) const {
  if (kind == 2) return subscriber == refId;
  SqlStatement q(conn, "SELECT group_id FROM subscribers WHERE id = ?");
  q.Bind(1, static_cast<int64_t>(subscriber));
  if (!q.Step()) return false;
  // The row is looked up for the super user too, so an unknown subscriber is refused whatever the
  // account.
  return kind == 0 || q.Int(0) == groupId;
}

std::optional<ServiceReply> CommandContext::UploadedPdf(std::string_view field, const UploadPart*& part) const {
  part = Part(field);
  if (part == nullptr || part->content.empty()) return Fail(kErrInvalid, "Aucun fichier n'a été reçu.");
  const size_t most = core.Config().maxUploadBytes;
  // A file of exactly the limit passes. The message shows whole units of 1024 * 1024 bytes:
  // 10485760 is given as 10.
  if (part->content.size() > most)
    return Fail(kErrInvalid, "Le fichier est trop volumineux (" + std::to_string(most / (1024 * 1024)) + " Mo au plus).");
  if (!LooksLikePdf(part->content)) return Fail(kErrInvalid, "Seuls les fichiers PDF sont acceptés.");
  return std::nullopt;
}

std::optional<ServiceReply> CommandContext::ResolveSubscriber(long long wanted) {
  if (kind == 2) {
    // A subscriber account may leave the id out (0) and gets its own; naming another one is
    // refused rather than quietly replaced.
    if (wanted != 0 && wanted != refId) return Fail(kErrRight, "Vous n'avez pas accès aux données de cet abonné.");
    subscriberId = refId;
  } else {
    if (wanted <= 0) return Fail(kErrInvalid, "Aucun abonné n'est sélectionné : activez d'abord un abonné.");
    if (!MayReach(wanted)) return Fail(kErrRight, "Vous n'avez pas accès aux données de cet abonné.");
    subscriberId = wanted;
  }
  return std::nullopt;
}

std::optional<ServiceReply> CommandContext::ResolvePeriod() {
  long long wanted = 0;
  if (HasDataInt("fiscal_period_id", wanted)) {
    SqlStatement q(conn, "SELECT id, status FROM fiscal_periods WHERE id = ? AND subscriber_id = ?");
    q.Bind(1, static_cast<int64_t>(wanted)).Bind(2, static_cast<int64_t>(subscriberId));
    // The same answer for a period that does not exist and for one of another subscriber.
    if (!q.Step()) return Fail(kErrInvalid, "Cet exercice fiscal n'appartient pas à l'abonné.");
    periodId = q.Int(0);
    periodStatus = static_cast<int>(q.Int(1));
  } else {
    LatestPeriod();
  }
  return std::nullopt;
}

void CommandContext::LatestPeriod() {
  SqlStatement q(conn,
                 "SELECT id, status FROM fiscal_periods WHERE subscriber_id = ? ORDER BY date_start DESC, id DESC "
                 "LIMIT 1");
  q.Bind(1, static_cast<int64_t>(subscriberId));
  if (q.Step()) {
    periodId = q.Int(0);
    periodStatus = static_cast<int>(q.Int(1));
  } else {
    // With no period yet both are cleared, so nothing of an earlier choice stays; handlers then
    // see periodId 0.
    periodId = 0;
    periodStatus = 0;
  }
}

}  // namespace velmora
