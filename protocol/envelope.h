#pragma once
// The request envelope: one XML document per command, signed with the MD5 of
// the command number and the password, sent as Windows-1252 bytes.
#include <string>
#include <string_view>

#include "protocol/requestData.h"
#include "protocol/session.h"
#include "protocol/vesk_types.h"

namespace velmora {

// "<fiscal_period_id>" + id + "</fiscal_period_id>", or "" without a period.
std::string FiscalPeriodElement(const TFiscalPeriod* current);

// Client-side refusal of commands the session may not send: 0 allowed, else
// the number (1..4) of the refusal text. The rules are read from the command
// catalogue; the last matching rule wins.
int CommandPermission(bool signedIn, int signedInGroupId, const TFiscalPeriod* current, int command);

// The refusal text of reason 1..4 (single-language, shown as it stands);
// "" for any other value.
const char* PermissionRefusalText(int reason);

// The whole request document for one command, as the Windows-1252 bytes that
// go on the wire. dataUtf8 is the command's inner data, already escaped; the
// fiscal period element is put first inside <data> when current is set.
std::string BuildEnvelope(const Session& session, const TFiscalPeriod* current, int command,
                          std::string_view dataUtf8);

}  // namespace velmora
