/*
 * Turns amounts and dates into text and back, applies the fiscal period rules and picks the texts
 * shown for a document. FormatAmount and RoundAmount share RoundedDecimalText, which rounds
 * decimal digits instead of the binary value, so a displayed amount and a rounded one agree. The
 * document functions only read the store, mostly through the TDocExtraInfo of the document.
 * IsPdfFile is different in that it can delete the file it examines.
 */
#include "shell/utils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "shell/langDesc.h"

namespace velmora {

namespace {

// The decimal digits of |x| rounded half away from zero to `decimals`
// decimals, after first taking x to 15 significant digits. Returns the text
// without sign ("1234.57"); negative tells whether the rounded value is
// below zero.
std::string RoundedDecimalText(int decimals, double x, bool& negative) {
  negative = false;
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  // Infinity and NaN are written as zero without a sign, so FormatAmount(2, x) shows "0.00" for
  // them.
  if (!std::isfinite(x)) return decimals > 0 ? "0." + std::string(static_cast<size_t>(decimals), '0') : "0";

  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", x);  // d.dddddddddddddde±XX: 15 significant digits
  std::string_view s(buf);
  bool neg = false;
  if (!s.empty() && s.front() == '-') {
    neg = true;
    s.remove_prefix(1);
  }
  std::string digits;
  size_t e = s.find('e');
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') digits.push_back(s[i]);
  int exponent = 0;
  // from_chars accepts a minus sign but no plus sign, so the "+" of an exponent like "e+03" is
  // stepped over.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);

  // digits holds d1..d15 with value 0.d1d2... x 10^(exponent + 1).
  int intDigits = exponent + 1;  // digits before the decimal point (may be <= 0)
  // For 1234.567 and 2 decimals the exponent is 3, so intDigits is 4 and keep is 6. The digits
  // "123456" are kept, the following 7 rounds them up to "123457", and the result is "1234.57".
  int keep = intDigits + decimals;  // significant digits kept
  std::string kept;                 // the kept digits, then the rounding carry
  if (keep <= 0) {
    // Everything is below the last kept decimal: rounds to 0 or to one unit of
    // the last decimal.
    bool up = keep == 0 && digits[0] >= '5';
    // With 2 decimals, 0.005 has exponent -3, so keep is 0 and its first digit 5 rounds up to one
    // unit, "0.01". 0.004 gives zero. A negative keep means the value is below a tenth of that
    // unit, so it can't round up.
    kept = up ? "1" : "0";
    intDigits = 1 - decimals;  // so that kept is one unit of the last decimal
  } else {
    kept = digits.substr(0, std::min<size_t>(static_cast<size_t>(keep), digits.size()));
    while (kept.size() < static_cast<size_t>(keep)) kept.push_back('0');
    // Looks only at the first dropped digit, which is enough for rounding halves away from zero.
    // When keep reaches past the 15 digits there is nothing to drop, and the zeros added above
    // stand.
    if (static_cast<size_t>(keep) < digits.size() && digits[static_cast<size_t>(keep)] >= '5') {
      int i = static_cast<int>(kept.size()) - 1;
      while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++kept[static_cast<size_t>(i)];
      } else {
        // The carry ran through nines only, so the number gains a digit: 9.995 with 2 decimals
        // goes from "999" to "000" to "1000", and intDigits from 1 to 2, giving "10.00".
        kept.insert(kept.begin(), '1');
        ++intDigits;
      }
    }
  }
  // kept now holds the digits of the result from 10^(intDigits-1) down to
  // 10^(-decimals). Lay them out as an integer part and a fraction.
  std::string all = kept;
  int lead = intDigits;
  if (lead <= 0) {
    // Values below 1 need zeros in front so that one integer digit exists: 0.05 has kept "5" and
    // intDigits -1, two zeros make "005", which splits into "0" and "05".
    all.insert(0, static_cast<size_t>(1 - lead), '0');
    lead = 1;
  }
  std::string intPart = all.substr(0, static_cast<size_t>(lead));
  std::string frac = all.substr(static_cast<size_t>(lead));
  frac.resize(static_cast<size_t>(decimals), '0');
  size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  bool zero = intPart == "0" && frac.find_first_not_of('0') == std::string::npos;
  // The sign is dropped when nothing is left after rounding, so -0.004 with 2 decimals shows
  // "0.00" and not "-0.00".
  negative = neg && !zero;
  return decimals > 0 ? intPart + "." + frac : intPart;
}

std::string GroupThousands(std::string_view intPart) {
  std::string out;
  size_t n = intPart.size();
  for (size_t i = 0; i < n; ++i) {
    // A blank goes in wherever the digits still to come are a multiple of three: "1234567" gets
    // one before the 2 and one before the 5. The test on i keeps "123" from starting with a blank.
    if (i > 0 && (n - i) % 3 == 0) out.push_back(' ');
    out.push_back(intPart[i]);
  }
  return out;
}

}  // namespace

std::string FormatAmount(int decimals, double x) {
  bool negative = false;
  std::string text = RoundedDecimalText(decimals, x, negative);
  // The test uses x before rounding; 0.999 may become "1.00" without grouping, which is harmless
  // as it has a single integer digit.
  if (std::fabs(x) >= 1.0) {
    size_t dot = text.find('.');
    std::string intPart = text.substr(0, dot);
    std::string rest = dot == std::string::npos ? std::string() : text.substr(dot);
    text = GroupThousands(intPart) + rest;
  }
  return negative ? "-" + text : text;
}

// Reads back what FormatAmount writes: "-1 234.50" loses its blank and gives -1234.5. A result of
// 0 can't be told apart from a rejected text.
double ParseAmount(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != ' ') s.push_back(c);
  if (s.empty()) return 0.0;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  // from_chars does not accept a leading plus sign.
  if (*first == '+') ++first;
  // Only digits may open the number (after a sign): no "inf", "nan" or hex.
  const char* p = first;
  if (p < last && *p == '-') ++p;
  if (p == last || !((*p >= '0' && *p <= '9') || *p == '.')) return 0.0;
  double value = 0.0;
  auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // The number must use up the whole text, so "1,5" and "12abc" give 0 instead of 1 and 12. A
  // value too large for a double also gives 0.
  if (ec != std::errc() || end != last || !std::isfinite(value)) return 0.0;
  return value;
}

double RoundAmount(int decimals, double x) {
  // Passed on unchanged, because RoundedDecimalText would turn it into zero.
  if (!std::isfinite(x)) return x;
  bool negative = false;
  std::string text = RoundedDecimalText(decimals, x, negative);
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return negative ? -value : value;
}

double Round2(double x) { return RoundAmount(2, x); }

long long AmountToCents(double x) {
  // The product can fall just under the whole number, as 1.15 * 100 does in binary; llround then
  // gives 115 where a plain cast would give 114.
  double r = Round2(x) * 100.0;
  return static_cast<long long>(std::llround(r));
}

std::string FormatIsoDate(DateTime date) {
  int y = 0, m = 0, d = 0;
  if (!DecodeDate(date, y, m, d)) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

bool InFiscalPeriod(const Store& store, DateTime date) {
  const TFiscalPeriod* period = store.currentFiscalPeriod;
  if (period == nullptr) return false;
  int day = date.Day();
  return day >= period->date_start.Day() && day <= period->date_end.Day();
}

int MonthOfPeriod(const TFiscalPeriod& period, DateTime date) {
  int y0 = 0, m0 = 0, d0 = 0, y = 0, m = 0, d = 0;
  if (!DecodeDate(period.date_start, y0, m0, d0) || !DecodeDate(date, y, m, d)) return 1;
  // For a period starting in April 2023, a date in February 2024 gives 12 + (2 - 4) = 10, so month
  // 11. Dates before the start or twelve months and more after it fall back to 1.
  int index = (y - y0) * 12 + (m - m0);
  return index >= 0 && index < 12 ? index + 1 : 1;
}

int MonthOfPeriod(const Store& store, DateTime date) {
  if (store.currentFiscalPeriod != nullptr) return MonthOfPeriod(*store.currentFiscalPeriod, date);
  int y = 0, m = 0, d = 0;
  return DecodeDate(date, y, m, d) ? m : 1;
}

DateTime InvoiceDeadline(const Store& store, DateTime date) {
  switch (store.currentSubscriber.invoice_deadline_type) {
    case 0:
      return DateTime(date.value + 90);
    case 1:
      return DateTime(date.value + 60);
    case 2:
      return DateTime(date.value + 30);
    case 3:
      return DateTime(date.value + 45);
    default:
      return date;
  }
}

std::string DocName(const Store& store, const TScandoc& doc) {
  const TDocExtraInfo* info = store.FindDocExtraInfo(doc.id);
  // Once a classification exists its name is used even when empty; the document's own name serves
  // only without one.
  return info != nullptr ? info->name : doc.name;
}

std::string DocComment(const Store& store, const TScandoc& doc) {
  const TDocExtraInfo* info = store.FindDocExtraInfo(doc.id);
  return info != nullptr ? info->comment : doc.comment;
}

std::string DocContactName(const Store& store, const TScandoc& doc) {
  const TDocExtraInfo* info = store.FindDocExtraInfo(doc.id);
  if (info == nullptr || info->client_id <= 0) return {};
  const TClient* client = store.FindClient(info->client_id);
  return client != nullptr ? client->legalName : std::string();
}

std::string DocNumber(const Store& store, const TScandoc& doc) {
  const TDocExtraInfo* info = store.FindDocExtraInfo(doc.id);
  return info != nullptr ? info->number : std::string();
}

std::string DocAmountText(const Store& store, const TScandoc& doc) {
  const TDocExtraInfo* info = store.FindDocExtraInfo(doc.id);
  // Written as a negated comparison so that a NaN amount also gives the empty text.
  if (info == nullptr || !(info->amount > 0)) return {};
  return FormatAmount(2, info->transtype == 1 ? -info->amount : info->amount);
}

std::string DocTypeText(const Store& store, const TScandoc& doc) {
  // The invoice link is tested first and wins over any classification the document has.
  if (doc.invoice_id > 0) return std::string(docFamilyNames[4]);
  const TDocExtraInfo* info = store.FindDocExtraInfo(doc.id);
  if (info == nullptr) return std::string(docFamilyNames[0]);
  std::string_view family = ValueAt(docFamilyNames, info->doc_type);
  return family.empty() ? std::string("Multi Poste") : std::string(family);
}

std::string DocTypeName(const Store& store, int id) {
  if (id == 0) return "Unclassified";
  for (const auto& folder : store.folderList) {
    // The first match wins, with a folder tested before its own sub-folders; only these two levels
    // are searched.
    if (folder->id == id) return folder->desc;
    for (const auto& sub : folder->subFolders)
      if (sub->id == id) return sub->desc;
  }
  return {};
}

bool IsPdfFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  auto size = std::filesystem::file_size(path, ec);
  bool pdf = false;
  // The stream lives inside this block, so it is closed before the removal below.
  if (!ec && size > 9) {
    char head[4] = {};
    std::ifstream in(path, std::ios::binary);
    pdf = in.read(head, 4) && std::string_view(head, 4) == "%PDF";
  }
  // A failed size query or read counts as a failed check, so the file is removed then too.
  // Directories never get here because of the early return, and a removal that fails is ignored.
  if (!pdf) std::filesystem::remove(path, ec);
  return pdf;
}

}  // namespace velmora
