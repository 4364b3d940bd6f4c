// Day numbers, date forms and the check of typed dates.
#include "framework/dates.h"

#include <gtest/gtest.h>

#include "framework/field_editor.h"
#include "framework/program.h"
#include "tests/support/test_machine.h"

namespace framework {
namespace {

// Checks the calendar arithmetic in both directions, then the texts built on it: edit and display
// forms, typed dates, the time and the page heading. Tables of cases drive the first and the
// typed-date tests. Day number 730547, which is 31 December 1999, recurs so that the forms and the
// checks can be compared with the arithmetic. Number 0 stands for no date, and 999999 is the last
// number a typed date may give.
struct DayCase {
  int day, month, year;
  long number;
};

TEST(DayNumber, KnownDatesAndTheirInverse) {
  const DayCase cases[] = {
      {1, 1, 1900, 694024},
      {31, 12, 1999, 730547},
      {1, 3, 2000, 730608},
      {25, 9, 2737, 999999},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(day_number(c.day, c.month, c.year), c.number) << c.day << "/" << c.month << "/" << c.year;
    EXPECT_EQ(date_of_day_number(c.number), (CalendarDate{c.day, c.month, c.year})) << c.number;
  }
}

TEST(DayNumber, ImpossibleDateGivesALaterRealDate) {
  // February 1999 has 28 days, so day 31 runs three days over and lands on 3 March. A caller
  // therefore cannot tell a wrong date from the number alone.
  EXPECT_EQ(day_number(31, 2, 1999), day_number(3, 3, 1999));
}

TEST(DayNumber, InverseIsExactOverTheWholeRange) {
  // Every day from 1 January 1 to the last allowed date comes back as itself,
  // and consecutive dates have consecutive numbers.
  static const int days_in[] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The count starts from whatever number the first day has; the known dates above fix the
  // absolute values.
  long expected = day_number(1, 1, 1);
  // The loop runs to 31 December 2737, number 1000096, which is 97 days past the limit for typed
  // dates. The two conversions must therefore not apply that limit themselves.
  for (int y = 1; y <= 2737; ++y) {
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    for (int m = 1; m <= 12; ++m) {
      int last = days_in[m] + (m == 2 && leap ? 1 : 0);
      // The expected number goes up with the day and is not reset at a new month or year, so a gap
      // or a repeated number at a boundary fails at once.
      for (int d = 1; d <= last; ++d, ++expected) {
        // ASSERT stops at the first wrong day; EXPECT could print close to a million failures.
        ASSERT_EQ(day_number(d, m, y), expected) << d << "/" << m << "/" << y;
        ASSERT_EQ(date_of_day_number(expected), (CalendarDate{d, m, y})) << expected;
      }
    }
  }
}

TEST(DateForms, EditAndDisplayInBothOrders) {
  EXPECT_EQ(date_edit_form(730547, "E"), "31121999");
  EXPECT_EQ(date_display_form(730547, "E"), "31/12/1999");
  EXPECT_EQ(date_edit_form(730547, "A"), "12311999");
  EXPECT_EQ(date_display_form(694024, "A"), "01/01/1900");
  EXPECT_EQ(date_display_form(730547, "X"), "12/31/1999");  // any order but E is month first
  EXPECT_EQ(date_edit_form(0, "E"), "");
  EXPECT_EQ(date_display_form(0, "E"), "");
}

// A date past the last allowed one is still ok, but comes back replaced by that last date with
// limited set. So 26092737 is limited and 25092737 is not.
struct CheckCase {
  const char* typed;
  const char* order;
  bool ok;
  const char* text;  // display form when ok, message when not
  bool limited;
};

TEST(CheckDate, TypedDates) {
  // Six digits get the century 19 put before the year: 290200 becomes 29021900, and the message
  // shows the widened form. Seven digits are refused rather than padded.
  const CheckCase cases[] = {
      {"290200", "E", false, "29021900 : Invalid date", false},  // 1900 is no leap year
      {"29021996", "E", true, "29/02/1996", false},
      {"28022002", "E", true, "28/02/2002", false},
      {"31042001", "E", false, "31042001 : Invalid date", false},
      {"01012800", "E", true, "25/09/2737", true},
      {"26092737", "E", true, "25/09/2737", true},
      {"25092737", "E", true, "25/09/2737", false},
      {"01012800", "A", true, "09/25/2737", true},
      {"0101", "E", false, "Date must be 6 or 8 characters ie. ddmmyy or ddmmyyyy", false},
      {"0101", "A", false, "Date must be 6 or 8 characters ie. mmddyy or mmddyyyy", false},
      {"1231999", "A", false, "Date must be 6 or 8 characters ie. mmddyy or mmddyyyy", false},
      {"12311999", "A", true, "12/31/1999", false},
      {"31121999", "A", false, "31121999 : Invalid date", false},
      {"000000", "E", false, "00001900 : Invalid date", false},  // the century makes it non-zero
      {"00000000", "E", true, "", false},                        // value 0: no date
      {"", "E", true, "", false},
      {"00011999", "E", false, "00011999 : Invalid date", false},
  };
  for (const auto& c : cases) {
    DateCheck r = check_date(c.typed, c.order);
    SCOPED_TRACE(std::string(c.typed) + " order " + c.order);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.ok ? r.text : r.message, c.text);
    EXPECT_EQ(r.limited, c.limited);
  }
}

TEST(CheckDate, DayNumberOfTheResult) {
  EXPECT_EQ(check_date("31121999", "E").day_number, 730547);
  // The number belongs to the replaced date, not to 1 January 2800 as typed.
  EXPECT_EQ(check_date("01012800", "E").day_number, kLastDayNumber);
  EXPECT_EQ(check_date("", "E").day_number, 0);
}

TEST(TimeText, HoursMinutesSeconds) {
  // Fractions are dropped, not rounded: 7.9 seconds show as 07, and 86399.5 stays at 23:59:59
  // instead of running into the next day.
  EXPECT_EQ(time_text(9 * 3600 + 5 * 60 + 7.9), "09:05:07");
  EXPECT_EQ(time_text(0), "00:00:00");
  EXPECT_EQ(time_text(86399.5), "23:59:59");
}

TEST(PageHeading, ThreeRowsAndTheClockPosition) {
  testing_support::TestMachine tm;
  Program p{tm.machine};
  p.config.date_text = "22 December 2026";
  tm.video.at(10, 10).ch = 'X';  // cleared by the heading
  page_heading(p, "REPORT DEFINITION");

  // The banner is 7 + 1 + 3 = 11 characters long; character 250 is added by a cast because it lies
  // outside ASCII.
  const std::string banner = std::string(" QUORVA") + static_cast<char>(250) + "DB ";
  EXPECT_EQ(tm.row(1).substr(2, 4), "Date");
  EXPECT_EQ(tm.row(1).substr(73, 4), "Time");
  // The row text counts from 0 and screen columns from 1, so offset 33 is column 34.
  EXPECT_EQ(tm.row(1).substr(33, banner.size()), banner);  // column INT((80 - 11) / 2) = 34
  EXPECT_EQ(tm.attr(1, 34), 0x70);                         // reverse
  EXPECT_EQ(tm.attr(1, 34 + 11), 0x07);
  EXPECT_EQ(tm.row(2).substr(0, 16), "22 December 2026");
  EXPECT_EQ(tm.row(3).substr(30, 17), "REPORT DEFINITION");  // column INT((80 - 17) / 2) = 31
  EXPECT_EQ(tm.attr(3, 31), 0x0F);                           // highlight
  EXPECT_EQ(tm.row(10), std::string(80, ' '));
  // The heading leaves the place of the clock for the field editor, which draws the time there.
  // Eight characters from column 72 end in column 79.
  EXPECT_EQ(p.editor.clock_row, 2);
  EXPECT_EQ(p.editor.clock_col, 72);
  // The reverse and highlight attributes used for the banner and title must not leak into later
  // output.
  EXPECT_EQ(p.screen.attribute, 0x07);
}

TEST(PageHeading, LongTitleStartsAtColumnOne) {
  testing_support::TestMachine tm;
  Program p{tm.machine};
  // Centring 80 characters gives INT((80 - 80) / 2) = 0, which is no screen column, so the title
  // starts at 1. The blank row 4 shows that it did not wrap.
  page_heading(p, std::string(80, 'T'));
  EXPECT_EQ(tm.row(3), std::string(80, 'T'));
  EXPECT_EQ(tm.row(4), std::string(80, ' '));
}

}  // namespace
}  // namespace framework
