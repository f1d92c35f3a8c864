#pragma once
// What the statement readers share and the preview need not see.
#include <string>
#include <string_view>

#include "bank/statements.h"

namespace velmora::statement_detail {

std::string_view Trim(std::string_view s);
// Sets the read as failed with no lines; the messages are given without the
// line, which is put in front of them when there is one.
void Fail(StatementRead& read, int line, std::string_view en, std::string_view fr);
// "« text »" for the French messages, "\"text\"" for the English ones, cut
// to a length a message box shows.
std::string QuotedEn(std::string_view text);
std::string QuotedFr(std::string_view text);
// Signed amount to the line's debit or credit, rounded to the cent.
void SetSignedAmount(StatementLine& line, double amount);
double Cents(double x);

}  // namespace velmora::statement_detail
