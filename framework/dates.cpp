// Day numbers, date forms, typed-date checks, the clock text and the page
// heading. Whole-number arithmetic throughout: INT(365.25 x Y) is
// floor(1461 Y / 4) and INT(30.6001 x M) is floor(306001 M / 10000).
#include "framework/dates.h"

#include <algorithm>
#include <cstdio>

#include "framework/basic_number.h"
#include "framework/program.h"

namespace framework {

namespace {

// Converts calendar dates to day numbers and back, and builds date texts, the typed-date check and
// the page heading on top. Years are counted from March, which puts the leap day at the end of the
// year. day_number adds a year part, a month part and the day; date_of_day_number undoes that sum,
// and check_date uses the round trip to find impossible dates. floor_div rounds down where C++
// division cuts toward zero, so -1 by 4 gives -1.
long floor_div(long a, long b) {
  long q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days before the March-based year Y, and before month M of it.
long year_part(long y) { return floor_div(1461 * y, 4) - floor_div(y, 100) + floor_div(y, 400); }
// Months run from 4 for March to 15 for February. March gives 122 and April 153, which are 31 days
// apart.
long month_part(long m) { return floor_div(306001 * m, 10000); }

constexpr long kMarchFirst = 123;  // month_part(4) + 1

std::string two_digits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n % 100);
  return buf;
}

std::string four_digits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", n);
  return buf;
}

int digits_value(const std::string& s) { return static_cast<int>(basic_val(s)); }

// Column at which a text of `length` characters is centred on a row.
int centre_column(std::size_t length) {
  // A length of 10 gives column 35. Lengths of 80 or more would give 0 and are raised to column 1.
  return std::max(1, (80 - static_cast<int>(std::min<std::size_t>(length, 80))) / 2);
}

}  // namespace

long day_number(int day, int month, int year) {
  // January and February count as months 14 and 15 of the year before. 1 January 2000 gives 730119
  // + 428 + 1 = 730548, and 1 March 2000 gives 730485 + 122 + 1 = 730608, 60 days later.
  long y = month > 2 ? year : year - 1;
  long m = month > 2 ? month + 1 : month + 13;
  return year_part(y) + month_part(m) + day;
}

// The floating-point estimate only starts the search; the two loops then settle the year in whole
// numbers, so rounding in the estimate cannot affect the result.
CalendarDate date_of_day_number(long n) {
  // The March-based year holding n: the last one whose 1 March is not after n.
  long y = static_cast<long>((n - 121.5) / 365.2425) - 1;
  while (year_part(y + 1) + kMarchFirst <= n) ++y;
  while (year_part(y) + kMarchFirst > n) --y;
  // Position within the March-based year, where 1 March is 123. For 730608, r is 123, m stays 4,
  // and the result is day 1 of month 3.
  long r = n - year_part(y);
  long m = 4;
  while (m < 15 && month_part(m + 1) + 1 <= r) ++m;
  CalendarDate date;
  date.day = static_cast<int>(r - month_part(m));
  // Months 14 and 15 turn back into 1 and 2, and the next line moves them into the following
  // calendar year.
  date.month = static_cast<int>(m <= 13 ? m - 1 : m - 13);
  date.year = static_cast<int>(date.month > 2 ? y : y + 1);
  return date;
}

// Any order text other than "E" means month first.
bool day_first(const std::string& order) { return order == "E"; }

std::string date_edit_form(long n, const std::string& order) {
  // Day number 0 stands for no date and gives an empty text.
  if (n == 0) return "";
  CalendarDate d = date_of_day_number(n);
  std::string dd = two_digits(d.day), mm = two_digits(d.month);
  return (day_first(order) ? dd + mm : mm + dd) + four_digits(d.year);
}

std::string date_display_form(long n, const std::string& order) {
  std::string e = date_edit_form(n, order);
  if (e.empty()) return "";
  return e.substr(0, 2) + "/" + e.substr(2, 2) + "/" + e.substr(4);
}

DateCheck check_date(const std::string& typed, const std::string& order) {
  DateCheck out;
  std::string t = typed;
  // A two-digit year is placed in the 1900s: 150399 becomes 15031999.
  if (t.size() == 6) t = t.substr(0, 4) + "19" + t.substr(4, 2);
  // An empty text is accepted as no date, leaving the other result fields at their defaults.
  if (basic_val(t) == 0) {
    out.ok = true;
    return out;
  }
  if (t.size() < 8) {
    out.message = std::string("Date must be 6 or 8 characters ie. ") +
                  (day_first(order) ? "ddmmyy or ddmmyyyy" : "mmddyy or mmddyyyy");
    return out;
  }
  // The fields are cut out by position and basic_val skips blanks, so each character must be a
  // digit before the parts are read.
  if (t.size() > 8 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    out.message = t + " : Invalid date";
    return out;
  }
  // Text comparison of yyyymmdd with the last allowed date.
  std::string year = t.substr(4);
  std::string ymd = day_first(order) ? year + t.substr(2, 2) + t.substr(0, 2) : year + t.substr(0, 4);
  // Both sides are eight digits with the year first, so text order equals date order. A later date
  // is replaced by the limit and marked, not refused.
  if (ymd > "27370925") {
    t = day_first(order) ? "25092737" : "09252737";
    out.limited = true;
  }
  int first = digits_value(t.substr(0, 2)), second = digits_value(t.substr(2, 2));
  CalendarDate date{day_first(order) ? first : second, day_first(order) ? second : first,
                    digits_value(t.substr(4))};
  long n = day_number(date.day, date.month, date.year);
  // An impossible day runs into the next month: 31 February 2023 comes back as 3 March 2023 and so
  // differs.
  if (date_of_day_number(n) != date) {
    out.message = t + " : Invalid date";
    return out;
  }
  out.ok = true;
  out.day_number = n;
  // Built from t, so it shows the completed century or the limiting date instead of what was
  // typed.
  out.text = t.substr(0, 2) + "/" + t.substr(2, 2) + "/" + t.substr(4);
  return out;
}

std::string time_text(double seconds) {
  long s = static_cast<long>(seconds);
  if (s < 0) s = 0;
  // Wraps at one day, so 86400 shows as 00:00:00; 45296 shows as 12:34:56.
  s %= 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
  return buf;
}

void page_heading(Program& p, const std::string& title) {
  Screen& s = p.screen;
  s.COLNORMAL();
  s.clear_screen();
  s.locate(1, 3);
  s.PRT("Date");
  s.locate(1, 74);
  s.PRT("Time");
  // The character is added separately because in one literal a hexadecimal escape would also
  // swallow the D and B after it.
  const std::string banner = std::string(" QUORVA") + static_cast<char>(250) + "DB ";
  s.COLREVERSE();
  s.locate(1, centre_column(banner.size()));
  s.PRT(banner);
  s.COLNORMAL();
  s.locate(2, 1);
  s.PRT(p.config.date_text);
  // Places the clock under the "Time" label; its eight characters fill columns 72 to 79.
  p.editor.clock_row = 2;
  p.editor.clock_col = 72;
  // Cut to the row's 80 columns, in which case it starts at column 1.
  std::string line = title.substr(0, 80);
  s.COLBRIGHT();
  s.locate(3, centre_column(line.size()));
  s.PRT(line);
  s.COLNORMAL();
}

}  // namespace framework
