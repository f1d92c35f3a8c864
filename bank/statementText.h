#pragma once
// What the statement readers share and the preview need not see.
#include <string>
#include <string_view>

#include "bank/statements.h"

namespace velmora::statement_detail {

std::string_view Trim(std::string_view s);
// Text as it is when it is UTF-8, else read as Windows-1252: what reaches
// the preview is always UTF-8, even from a file that lies about its encoding.
std::string ValidUtf8(std::string_view text);
// Sets the read as failed with no lines; the messages are given without the
// line, which is put in front of them when there is one.
void Fail(StatementRead& read, int line, std::string_view en, std::string_view fr);
// "« text »" for the French messages, "\"text\"" for the English ones, cut
// to a length a message box shows.
std::string QuotedEn(std::string_view text);
std::string QuotedFr(std::string_view text);
// The two failures every reader reports, the unreadable text quoted.
void FailDate(StatementRead& read, int line, std::string_view text);
void FailAmount(StatementRead& read, int line, std::string_view text);
// An operation given by a date and a signed amount (negative for a debit),
// as OFX and QIF write them: the line filled, or the read failed.
bool ReadSignedOperation(StatementRead& read, int line, std::string_view date, DateOrder order,
                         std::string_view amount, StatementLine& out);
// Signed amount to the line's debit or credit, rounded to the cent.
void SetSignedAmount(StatementLine& line, double amount);
double Cents(double x);

}  // namespace velmora::statement_detail
