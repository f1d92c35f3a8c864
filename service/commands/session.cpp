// Session commands: sign-in (1), opening a subscriber's data (105), the
// reload of a fiscal period (99) and the password change (200).
#include "protocol/cp1252.h"
#include "service/answerWriter.h"
#include "service/commands/commandContext.h"
#include "service/commands/commandTable.h"
#include "service/commands/sections.h"
#include "service/recordTables.h"

namespace velmora {

namespace {

// Chooses the answer by kind: 2 gets the full session of one subscriber, 0 gets all groups and
// subscribers, and any other value only those of its own group. A failed read returns an error in
// place of the partly built payload.
ServiceReply Login(CommandContext& ctx) {
  SqlConnection& conn = ctx.conn;
  PayloadXml xml;
  if (ctx.kind == 2) {
    // The sections read the subscriber from the context, so refId has to be stored there before
    // they run.
    ctx.subscriberId = ctx.refId;
    if (!SubscriberSections(ctx, xml)) return ctx.Fail(kErrInternal, "Erreur interne du service : données illisibles.");
    return ctx.Success(xml);
  }
  const long long groupId = ctx.groupId;
  bool ok = true;
  if (ctx.kind == 0) {
    ok = WriteSection(conn, GroupTable(), xml, "1", {}) && ok;
    ok = WriteSection(conn, FuncSupportTable(), xml, "1", {}) && ok;
  } else {
    ok = WriteSection(conn, GroupTable(), xml, "id = ?", {groupId}) && ok;
    ok = WriteSection(conn, FuncSupportTable(), xml, "group_id = ?", {groupId}) && ok;
  }
  // Kind 0 is reported with group 0, whatever group the context holds.
  xml.Element("group_id", ctx.kind == 0 ? 0LL : groupId);
  xml.Element("fsname", ctx.name, false);
  if (ctx.kind == 0)
    ok = WriteSection(conn, SubscriberTable(), xml, "1", {}) && ok;
  else
    ok = WriteSection(conn, SubscriberTable(), xml, "group_id = ?", {groupId}) && ok;
  ok = ReferenceSections(ctx, xml) && ok;
  ok = WriteSection(conn, ActivityCodeTable(), xml, "1", {}, "code") && ok;
  if (!ok) return ctx.Fail(kErrInternal, "Erreur interne du service : données illisibles.");
  return ctx.Success(xml, true);
}

ServiceReply OpenSubscriber(CommandContext& ctx) {
  PayloadXml xml;
  if (!SubscriberSections(ctx, xml)) return ctx.Fail(kErrInternal, "Erreur interne du service : données illisibles.");
  return ctx.Success(xml);
}

// Unlike SubscriberSections, this keeps the period already in the context and leaves out the
// reference lists, clients, posts and categories, which don't depend on the period.
ServiceReply PeriodReload(CommandContext& ctx) {
  SqlConnection& conn = ctx.conn;
  const long long s = ctx.subscriberId, p = ctx.periodId;
  PayloadXml xml;
  bool ok = DocumentSections(ctx, xml);
  ok = WriteSection(conn, BankflowTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p},
                    "date1, id") && ok;
  ok = WriteSection(conn, JournalTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p},
                    "date, id") && ok;
  // The budget is keyed by calendar year, not by period id, so two periods that start in the same
  // year get the same budget rows.
  ok = WriteSection(conn, BudgetTable(), xml, "subscriber_id = ? AND year = ?", {s, PeriodYear(ctx)}) && ok;
  ok = WriteSection(conn, InitialPostTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p}) && ok;
  ok = SalesSections(ctx, xml) && ok;
  ok = WriteSection(conn, MatchTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p}) && ok;
  if (!ok) return ctx.Fail(kErrInternal, "Erreur interne du service : données illisibles.");
  return ctx.Success(xml);
}

// Why a new password cannot be kept, "" when it can. Every request is
// signed over the password's Windows-1252 bytes, so a character without
// one would sign as "?" and "?" would open the account: refused, as are
// control characters (C0, DEL, C1). The length counts characters.
std::string_view PasswordRefusal(std::string_view utf8) {
  if (utf8.empty()) return "Le nouveau mot de passe ne peut pas être vide.";
  // The loop below relies on this check: it trusts lead bytes for the length and reads the second
  // byte without testing that it exists.
  if (!IsValidUtf8(utf8)) return "Le nouveau mot de passe contient des caractères non permis.";
  size_t characters = 0;
  // Moves by whole characters: i advances by the sequence length while the counter goes up by one,
  // so "é" (C3 A9) moves i by 2 and counts as 1.
  for (size_t i = 0; i < utf8.size(); ++characters) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view character = utf8.substr(i, length);
    i += length;
    // C1 controls are encoded as C2 80 to C2 9F. C2 85 is refused here, while C2 A0, the no-break
    // space, passes this test.
    const bool c1 = lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
    if (lead < 0x20 || lead == 0x7F || c1)
      return "Le nouveau mot de passe contient des caractères non permis.";
    // Only multi-byte characters are tested, so a question mark that was really typed stays
    // allowed.
    if (length > 1 && Utf8ToCp1252(character) == "?")
      return "Le nouveau mot de passe contient un caractère non pris en charge (lettres, chiffres et symboles "
             "d'Europe occidentale seulement).";
  }
  // Because characters are counted, 128 accented letters pass although they take 256 bytes.
  if (characters > 128) return "Le nouveau mot de passe est trop long (128 caractères au plus).";
  return {};
}

// Checks, seals, then stores. The row is touched only by the last step, so a refusal or a sealing
// failure leaves the old password in place.
ServiceReply ChangePassword(CommandContext& ctx) {
  // Trimming comes before the checks, so a password made only of spaces is refused as empty, and
  // outer spaces never become part of the stored one.
  std::string fresh(Trim(ctx.data.child("newpassword").text().get()));
  if (const std::string_view refusal = PasswordRefusal(fresh); !refusal.empty()) return ctx.Fail(kErrInvalid, refusal);
  std::string sealed = ctx.core.SealPassword(fresh, ctx.login);
  if (sealed.empty()) return ctx.Fail(kErrInternal, "Erreur interne du service : chiffrement impossible.");
  SqlStatement u(ctx.conn.Raw(), "UPDATE accounts SET password_sealed = ? WHERE id = ?");
  u.Bind(1, sealed).Bind(2, static_cast<int64_t>(ctx.accountId));
  // An UPDATE that matches no row is not an error in SQL, so the changed-row count must also be 1
  // before success is reported.
  if (!u.Run() || ctx.conn.Changes() != 1)
    return ctx.Fail(kErrInternal, "Erreur interne du service : mot de passe non enregistré.");
  PayloadXml xml;
  xml.Element("password_changed", 1LL);
  return ctx.Success(xml);
}

// Ties each command number to its handler; a new session command needs a row here to be part of
// the list handed out below.
constexpr CommandHandlerEntry kSession[] = {
    {1, Login},
    {99, PeriodReload},
    {105, OpenSubscriber},
    {200, ChangePassword, true},
};

}  // namespace

// The span points into a constant array that lives as long as the program, so callers may keep it.
std::span<const CommandHandlerEntry> SessionCommands() { return kSession; }

}  // namespace velmora
