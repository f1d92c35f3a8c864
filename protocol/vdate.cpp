/*
 * Converts between calendar dates and a day count kept as a double: whole days since 1899-12-30,
 * with the time of day as the fraction. Encoding and decoding go through a count of days from
 * 1970, shifted by kEpochOffset, and the text functions build on them. Day and time are split with
 * floor, so times before 1899-12-30 still run forward from midnight.
 */
#include "protocol/vdate.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace velmora {
namespace {

// Days from 1970-01-01 to the civil date (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day last: January and February belong to
  // the year before. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 *
  // 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  // Subtracting before the division makes it round down for negative years too.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil. z = 0 becomes 719468, which gives era 4, yoe 369 and doy 306; mp =
// 10 counts from March, so m is 1 and the year goes up to 1970.
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

// 1899-12-30 counted from 1970-01-01.
constexpr long long kEpochOffset = -25569;

// The decimal value of text[pos, pos + len), or -1 when a character is not a digit.
int DigitsAt(std::string_view text, size_t pos, size_t len) {
  int v = 0;
  for (size_t i = pos; i < pos + len; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

int DateTime::Day() const { return static_cast<int>(std::floor(value)); }

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

// Does no range check of its own; ParseServiceDate calls IsValidDate first.
DateTime EncodeDate(int year, int month, int day) {
  return DateTime(static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset));
}

DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms) {
  const double frac = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + ms) / 86400000.0;
  return DateTime(EncodeDate(year, month, day).value + frac);
}

bool DecodeDate(DateTime d, int& year, int& month, int& day) {
  // The bounds are 0001-01-01 and 10000-01-01, so years 1 to 9999 pass; infinities and NaN are
  // refused.
  if (!std::isfinite(d.value) || d.value < -693593.0 || d.value >= 2958466.0) return false;
  long long y;
  unsigned m, dd;
  CivilFromDays(static_cast<long long>(std::floor(d.value)) + kEpochOffset, y, m, dd);
  year = static_cast<int>(y);
  month = static_cast<int>(m);
  day = static_cast<int>(dd);
  return true;
}

void DecodeTime(DateTime d, int& hour, int& minute, int& second, int& ms) {
  double frac = std::isfinite(d.value) ? d.value - std::floor(d.value) : 0.0;
  long long total = std::llround(frac * 86400000.0);
  // A fraction just below 1 can round up to a full day, which would give hour 24; it becomes
  // 23:59:59.999.
  if (total >= 86400000) total = 86399999;
  hour = static_cast<int>(total / 3600000);
  minute = static_cast<int>(total / 60000 % 60);
  second = static_cast<int>(total / 1000 % 60);
  ms = static_cast<int>(total % 1000);
}

DateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  const auto ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, ms);
}

DateTime Today() { return DateTime(std::floor(Now().value)); }

std::string ToIsoDate(DateTime d) {
  int y, m, dd;
  if (d.IsZero() || !DecodeDate(d, y, m, dd)) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, dd);
  return buf;
}

std::string ToIsoDateTime(DateTime d) {
  int y, m, dd, h, mi, s, ms;
  if (d.IsZero() || !DecodeDate(d, y, m, dd)) return {};
  DecodeTime(d, h, mi, s, ms);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, m, dd, h, mi, s);
  return buf;
}

std::string ToShortDate(DateTime d) {
  int y, m, dd;
  // There is no test for zero here, so the value 0 prints as 30/12/1899.
  if (!DecodeDate(d, y, m, dd)) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", dd, m, y);
  return buf;
}

// Reads a date like "2024-03-05", optionally with a time like "14:30:00" after one separator; what
// cannot be read gives now.
DateTime ParseServiceDate(std::string_view text, DateTime now) {
  if (text.size() < 10 || text == "0000-00-00") return now;
  // DigitsAt gives -1 for a non-digit, which the checks below refuse; the separators themselves
  // are not examined.
  const int year = DigitsAt(text, 0, 4);
  const int month = DigitsAt(text, 5, 2);
  const int day = DigitsAt(text, 8, 2);
  if (!IsValidDate(year, month, day)) return now;
  if (text.size() < 19) return EncodeDate(year, month, day);
  const int hour = DigitsAt(text, 11, 2);
  const int minute = DigitsAt(text, 14, 2);
  const int second = DigitsAt(text, 17, 2);
  // A bad time discards the good date too: "2024-03-05 24:00:00" gives now.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return now;
  return EncodeDateTime(year, month, day, hour, minute, second);
}

}  // namespace velmora
