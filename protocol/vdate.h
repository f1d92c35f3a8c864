#pragma once
// The service's date-time value: days since 1899-12-30, the time of day as
// the fraction. 0 means "no date" wherever a record's field may be unset.
#include <string>
#include <string_view>

namespace velmora {

struct DateTime {
  double value = 0.0;

  constexpr DateTime() = default;
  constexpr explicit DateTime(double v) : value(v) {}

  // Whole days, the time of day dropped (floor, so times before 1899-12-30
  // keep their calendar day).
  int Day() const;
  bool IsZero() const { return value == 0.0; }

  friend constexpr bool operator==(DateTime a, DateTime b) { return a.value == b.value; }
  friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.value <=> b.value; }
};

// Calendar date (proleptic Gregorian) to and from the day number.
DateTime EncodeDate(int year, int month, int day);
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms = 0);
// False when the value is outside years 1..9999.
bool DecodeDate(DateTime d, int& year, int& month, int& day);
void DecodeTime(DateTime d, int& hour, int& minute, int& second, int& ms);
bool IsValidDate(int year, int month, int day);
int DaysInMonth(int year, int month);

// The moment of the call, in local time.
DateTime Now();
DateTime Today();

// "yyyy-mm-dd" and "yyyy-mm-ddThh:mm:ss" (ISO 8601); "" for a zero date.
std::string ToIsoDate(DateTime d);
std::string ToIsoDateTime(DateTime d);
// "dd/mm/yyyy", the short date shown to users.
std::string ToShortDate(DateTime d);

// A date as the service writes it: "yyyy-mm-dd" (10 to 18 characters, read at
// midnight) or "yyyy-mm-dd hh:mm:ss" (19 or more; the separators are not
// examined). The service marks "no date" with "0000-00-00"; that text, a
// shorter one and any text that is not a real calendar date or time give
// `now`, which the caller passes so that one answer reads with one moment.
DateTime ParseServiceDate(std::string_view text, DateTime now);

}  // namespace velmora
