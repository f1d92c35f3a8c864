#pragma once
// Small operations many screens share: amounts and dates as the user sees
// them, the fiscal-period date rules, the texts shown for a document and the
// check of a downloaded PDF. Amounts use "." as decimal separator everywhere.
#include <filesystem>
#include <string>
#include <string_view>

#include "protocol/store.h"
#include "protocol/textValues.h"  // Trim, shared with the service
#include "protocol/vdate.h"
#include "protocol/vesk_types.h"

namespace velmora {

// --- numbers ---

// |x| >= 1: digits grouped by three with blanks and `decimals` decimals
// ("-1 234.50", "1 234" for 0 decimals); |x| < 1: plain fixed notation
// ("0.50", "-0.25"). Halves are rounded away from zero, as RoundAmount does.
std::string FormatAmount(int decimals, double x);

// Every blank (character 32) is dropped and the rest read as a decimal number
// with "." as separator; 0 when the text is empty or not a number.
double ParseAmount(std::string_view text);

// x rounded to `decimals` decimals the way the service's figures are: x is
// first taken to 15 significant digits (so 2.675, stored as 2.67499999...,
// counts as 2.675), then rounded half away from zero.
double RoundAmount(int decimals, double x);
double Round2(double x);

// Amounts compared for equality are compared in cents.
long long AmountToCents(double x);

// --- dates ---

// "yyyy-mm-dd"; "" for a date outside years 1..9999.
std::string FormatIsoDate(DateTime date);

// True when the whole day of the date lies between date_start and date_end of
// the current fiscal period, both included; false without a current period.
bool InFiscalPeriod(const Store& store, DateTime date);

// The fiscal month (1..12) of the date: the position of its month in the
// twelve months starting with the month of the period's date_start; 1 when the
// date falls outside them.
int MonthOfPeriod(const TFiscalPeriod& period, DateTime date);
// The same for the current fiscal period; without one, the calendar month
// (the store's default month order).
int MonthOfPeriod(const Store& store, DateTime date);

// The payment deadline of an invoice dated `date`, from the current
// subscriber's invoice_deadline_type: 0 +90 days, 1 +60, 2 +30, 3 +45, any
// other value the date unchanged.
DateTime InvoiceDeadline(const Store& store, DateTime date);

// --- texts shown for a document (its TDocExtraInfo found by doc_id) ---

std::string DocName(const Store& store, const TScandoc& doc);
std::string DocComment(const Store& store, const TScandoc& doc);
// legalName of the classification's contact; "" without one.
std::string DocContactName(const Store& store, const TScandoc& doc);
std::string DocNumber(const Store& store, const TScandoc& doc);
// The classified amount (negated for transtype 1) with two decimals and
// grouped digits; "" without a positive amount.
std::string DocAmountText(const Store& store, const TScandoc& doc);
// "Ventes" for a document made from an invoice; else "Non classés" without
// classification, the family name of doc_type 0..8, or "Multi Poste".
std::string DocTypeText(const Store& store, const TScandoc& doc);
// "Unclassified" for 0; else the desc of the folder or sub-folder with that
// id (each folder, then its sub-folders, in order); "" when none.
std::string DocTypeName(const Store& store, int id);

// --- files ---

// True when the file exists, holds more than 9 bytes and starts with "%PDF".
// A file that exists but fails the check is deleted, so that the next attempt
// downloads it again (the service answers errors as small text pages).
bool IsPdfFile(const std::filesystem::path& path);

}  // namespace velmora
