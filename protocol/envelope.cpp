/*
 * Builds the signed request document for a command and decides whether the session may send it.
 * CommandPermission turns session state and catalogue rules into a reason number, and
 * PermissionRefusalText turns that into the text shown. BuildEnvelope does not check permission
 * itself; its caller has to do so first where the rule applies.
 */
#include "protocol/envelope.h"

#include "protocol/commandCatalogue.h"
#include "protocol/cp1252.h"
#include "protocol/md5.h"

namespace velmora {

std::string FiscalPeriodElement(const TFiscalPeriod* current) {
  if (current == nullptr) return {};
  return RequestData().Int("fiscal_period_id", current->id).str();
}

// Group -1 satisfies both group tests, so a command carrying 'S' and 'F' ends with reason 3, and a
// closed period with rule 'C' overrides that with 4.
int CommandPermission(bool signedIn, int signedInGroupId, const TFiscalPeriod* current, int command) {
  // Each matching rule replaces the result of the earlier ones.
  int reason = 0;
  if (!signedIn && command != 1) reason = 1;
  if (signedInGroupId != 0 && CommandHasRule(command, 'S')) reason = 2;
  if (signedInGroupId == -1 && CommandHasRule(command, 'F')) reason = 3;
  if (current != nullptr && current->status == 1 && CommandHasRule(command, 'C')) reason = 4;
  return reason;
}

const char* PermissionRefusalText(int reason) {
  switch (reason) {
    case 1: return "Only Login command is allowed!";
    case 2: return "Only Super user can run this command!";
    case 3: return "Only Functional Support can run this command!";
    case 4: return "Fiscal year is colosed. This command is not allowed!";
    default: return "";
  }
}

std::string BuildEnvelope(const Session& session, const TFiscalPeriod* current, int command,
                          std::string_view dataUtf8) {
  const std::string cmd = std::to_string(command);
  const std::string timestamp;  // always sent, always empty
  // The password is signed as the wire carries texts: in Windows-1252.
  const std::string signature =
      DigestHex(cmd + ":" + Utf8ToCp1252(session.loginPassword) + ":" + timestamp);

  std::string doc;
  doc.reserve(200 + dataUtf8.size());
  doc += "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>";
  doc += "<Request>";
  // Escaped here because the login name is raw text, unlike dataUtf8, which is appended as it
  // stands.
  doc += "<login>" + XmlEscape(session.loginName) + "</login>";
  doc += "<cmd>" + cmd + "</cmd>";
  doc += "<signature>" + signature + "</signature>";
  doc += "<timestamp>" + timestamp + "</timestamp>";
  // The element is left out altogether when no subscriber is active, rather than sent as 0.
  if (session.activeSubscriberId > 0)
    doc += "<subscriber_id>" + std::to_string(session.activeSubscriberId) + "</subscriber_id>";
  doc += "<data>";
  doc += FiscalPeriodElement(current);
  doc += dataUtf8;
  doc += "</data>";
  doc += "</Request>";
  // The document is assembled in UTF-8 and converted once at the end, so a character without a
  // Windows-1252 byte goes out as '?'.
  return Utf8ToCp1252(doc);
}

}  // namespace velmora
