#pragma once
// Answer sections that several commands send: a subscriber's whole session,
// its documents, its sales, and the reference data every account reads.
#include "service/answerWriter.h"
#include "service/commands/commandContext.h"

namespace velmora {

// The chart of accounts, the VAT rates and the document folders.
bool ReferenceSections(CommandContext& ctx, PayloadXml& xml);
// Proposals and invoices of the subscriber, with their lines.
bool SalesSections(CommandContext& ctx, PayloadXml& xml);
bool ProposalSection(CommandContext& ctx, PayloadXml& xml);
bool InvoiceSection(CommandContext& ctx, PayloadXml& xml);
// Scandocs and Docinfo of the subscriber.
bool DocumentSections(CommandContext& ctx, PayloadXml& xml);
// The period's bank lines and journal, in the order the client lists them.
bool BankAndJournalSections(CommandContext& ctx, PayloadXml& xml);
// The calendar year the context's period starts in (0 when unknown).
int PeriodYear(CommandContext& ctx);
// Everything a subscriber session needs (answer to 1 for a subscriber and
// to 105). The period-bound lists are those of the latest period, which
// the client makes its current one (the last FiscalPeriod row); the
// context's period becomes that one.
bool SubscriberSections(CommandContext& ctx, PayloadXml& xml);

}  // namespace velmora
