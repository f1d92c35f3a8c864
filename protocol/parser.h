#pragma once
// The answer parser: reads the sections of an answer's payload into the store.
//
// The payload is the inflated data of a successful answer, an XML document
// whose declaration names its encoding: UTF-8 (also without a declaration),
// US-ASCII, Windows-1252, ISO-8859-1 (read as Windows-1252), ISO-8859-15,
// Windows-1250 or ISO-8859-2, under their usual names and aliases, case
// aside. Any other encoding is refused with false. Texts land in the store
// as UTF-8.
//
// Every entry only appends: the caller empties the lists it wants replaced.
// The one exception is the sign-ins' account codes and VAT rates, read once
// per program run: until a sign-in has read them whole, each sign-in reads
// them again into emptied lists.
// An entry returns false when the payload is not well-formed, a required
// section is missing or a strict value cannot be converted; the records read
// before the failure stay, the record being read is dropped, and the sections
// after the failing one are not read. Entries that report a created record
// give its id through createdId (0 when the answer names none).
#include <filesystem>
#include <string_view>

#include "protocol/store.h"

namespace velmora {

// --- reference data ---
bool ParseAccountCodes(Store& store, std::string_view payload, int* createdId = nullptr);
bool ParsePosts(Store& store, std::string_view payload, int* createdId = nullptr);
bool ParseCategories(Store& store, std::string_view payload, int* createdId = nullptr);
bool ParseClients(Store& store, std::string_view payload, int* createdId = nullptr);
bool ParseBudgets(Store& store, std::string_view payload, int* createdId = nullptr);
bool ParseInitialPosts(Store& store, std::string_view payload, int* createdId = nullptr);
bool ParseSubscribers(Store& store, std::string_view payload, int* createdId = nullptr);
bool ParseGroups(Store& store, std::string_view payload);
bool ParseFuncSupports(Store& store, std::string_view payload);

// --- the two sign-in answers (command 1; ParseLoginSubscriber also for 105) ---
bool ParseLoginManager(Store& store, std::string_view payload);
bool ParseLoginSubscriber(Store& store, std::string_view payload);

// --- documents, bank and sales ---
// createdId receives the root child scanned_doc_id.
bool ParseScandocs(Store& store, std::string_view payload, int* createdId = nullptr);
bool ParseDocinfo(Store& store, std::string_view payload);
bool ParseProposals(Store& store, std::string_view payload);
bool ParseInvoices(Store& store, std::string_view payload);
// The root child invoice_number; number is left unchanged on failure.
bool ParseInvoiceNumber(Store& store, std::string_view payload, int& number);
bool ParseBankflows(Store& store, std::string_view payload);
bool ParseMatchings(Store& store, std::string_view payload);

// Reloads after a matching (71, 72) and after a fiscal-period reload (99).
// On failure they also leave the reason in store.parseErrorText.
bool ParseMatchingRefresh(Store& store, std::string_view payload);
bool ParsePeriodRefresh(Store& store, std::string_view payload);

// --- the folder help file ("folder_help.xml" in the local data folder) ---
// Appends one TFolderHelp per folder element and returns the file's version;
// returns -1 (and appends nothing) when the file cannot be read, is not
// well-formed or has no integer version.
int LoadFolderHelp(Store& store, const std::filesystem::path& file);
// The same from the file's bytes already in memory.
int LoadFolderHelpText(Store& store, std::string_view content);

}  // namespace velmora
