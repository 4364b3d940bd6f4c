// Dates as day numbers: the serial formula and its exact inverse, the
// eight-digit edit form and the ten-character display form in the key
// table's date order, the check of a typed date, the clock text and the
// three-line page heading of the definition screens.
#pragma once

#include <string>

namespace framework {

struct Program;

constexpr long kLastDayNumber = 999999;  // 25 September 2737

struct CalendarDate {
  int day = 0, month = 0, year = 0;
  bool operator==(const CalendarDate&) const = default;
};

// The day number of a day, month and year. Impossible dates (31 February)
// give the number of a later real date.
long day_number(int day, int month, int year);
// The date whose day number is `n` (exact inverse of day_number for real dates).
CalendarDate date_of_day_number(long n);

// "E" is day, month, year; any other order is month, day, year.
bool day_first(const std::string& order);

// Eight digits in the date order ("31121999" / "12311999"); "" for day 0.
std::string date_edit_form(long n, const std::string& order);
// The edit form with "/" after the second and fourth digit; "" for day 0.
std::string date_display_form(long n, const std::string& order);

// Outcome of checking a typed date.
struct DateCheck {
  bool ok = false;
  long day_number = 0;   // 0 = no date
  std::string text;      // display form ("" for no date)
  bool limited = false;  // the date was beyond 25/09/2737 and replaced by it: beep
  std::string message;   // shown on row 25 when not ok
};

// Checks typed digits `typed`: six digits get the century 19, an entry of
// value 0 is the empty date, fewer than eight characters and impossible
// dates are refused with their message, and a date after 25 September 2737
// becomes that date.
DateCheck check_date(const std::string& typed, const std::string& order);

// The first 8 characters of the time of day: "hh:mm:ss".
std::string time_text(double seconds_since_midnight);

// Rows 1 to 3 of a definition screen: clears the screen, writes "Date",
// "Time", the product banner, the configured date text and `title`, and
// sets the clock position of the field editor to row 2, column 72.
void page_heading(Program& p, const std::string& title);

}  // namespace framework
