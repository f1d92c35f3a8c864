#pragma once
// The service's schema, created and upgraded by the service itself: a
// version in schema_version and an ordered list of migrations, the same for
// both stores (written in SqlDialect's neutral types).
#include <string>

#include "service/storage.h"

namespace velmora {

// Brings the database to the newest schema, in one transaction; several
// processes starting at once upgrade it once. False with the reason when a
// migration fails (nothing of it is kept) or the database is newer than
// this service.
bool CreateSchema(SqlConnection& conn, std::string* error = nullptr);
// The schema version this service writes.
int NewestSchemaVersion();

// The next invoice number of a subscriber, 1 for its first, inside the
// caller's write transaction. The row of invoice_numbers is locked by the
// update until the transaction ends, so two processes never hand out the
// same number, and a rolled back command gives its number back. 0 on
// failure.
long long NextInvoiceNumber(SqlConnection& conn, long long subscriberId);

}  // namespace velmora
