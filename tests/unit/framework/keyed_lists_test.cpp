// The keyed browse lists over a real system definition file: where a list
// starts, the page loads for up, down, PGDN and PGUP at the boundaries of
// the entry type, names of full length, and what comes back on select and
// abandon.
#include "framework/keyed_lists.h"

#include "tests/unit/framework/list_fixture.h"

namespace {

using namespace list_test;

constexpr int kChannel = 2;

std::string field_entry(const std::string& field, const std::string& file, const std::string& description) {
  return "C" + nul_padded(field, 10) + nul_padded(file, 10) + nul_padded(description, 25) + "NU" + "\x05" +
         std::string(1, '\0') + "NN" + "N" + std::string(2, '\0') + "\x05" + "#";
}

std::string database_entry(const std::string& name, const std::string& description) {
  return "B" + nul_padded(name, 10) + nul_padded(description, 25) + "\x01";
}

class KeyedListTest : public ListFixture {
 protected:
  KeyedListTest() {
    make_keyed_file(
        "DEMO.SY", 57,
        {"A" + nul_padded("Demo system", 56), database_entry("CUSTOMERS1", "Customer master"),
         database_entry("ORDERS", "Order file"), database_entry("STOCK", "Stock levels"),
         field_entry("ABCDEFGHIJ", "ORDERS", "Ten letter name"),
         field_entry("AMOUNT", "ORDERS", "Order amount"), field_entry("CUSTNO", "CUST", "Customer number"),
         field_entry("CUSTNO", "CUSTOMER", "Customer number too"),
         field_entry("DATE", "ORDERS", "Order date"), field_entry("NAME", "CUST", "Customer name"),
         field_entry("QTY", "ORDERS", "Quantity"), "D" + nul_padded("CUST", 10) + nul_padded("CUSTNO", 10),
         "D" + nul_padded("ORDERS", 10) + nul_padded("QTY", 10)});
    int channel = kChannel, duplicates = 0, key_length = 0, status = -1;
    p.tkam3.KEYOPEN("DEMO.SY", channel, duplicates, key_length, status);
    EXPECT_EQ(status, 0);
  }

  // LISTAFD in a window of three rows (frame rows 5 and 9, columns 10 to 70).
  std::pair<std::string, std::string> afd(std::string field, std::string file, const std::string& keys) {
    type(keys);
    framework::LISTAFD(p, 5, 10, 9, 70, field, file, kChannel);
    return {field, file};
  }
  // The field and file names shown on interior row r of a screen.
  static std::string names_on(const platform::Video& v, int r) {
    std::string text = text_of(v, 5 + r, 12, 24);
    auto trim = [](std::string s) { return s.substr(0, s.find(' ')); };
    std::string field = trim(text.substr(0, 12)), file = trim(text.substr(12));
    return field.empty() ? "" : field + "/" + file;
  }
  static std::vector<std::string> page_of(const platform::Video& v) {
    return {names_on(v, 1), names_on(v, 2), names_on(v, 3)};
  }
  using Page = std::vector<std::string>;
};

TEST_F(KeyedListTest, StartPastEveryFieldReturnsAtOnceWithScreenUnchanged) {
  fill_screen();
  const platform::Video before = tm.video;
  EXPECT_EQ(afd("ZZZ", "", ""), std::make_pair(std::string(), std::string()));
  EXPECT_TRUE(tm.video.cells == before.cells);
  EXPECT_TRUE(keyboard.screens.empty());
}

TEST_F(KeyedListTest, PageShowsNamesInColumnsOfTwelveThenDescription) {
  afd("", "", "{Esc}");
  const platform::Video& v = screen_at(0);
  EXPECT_EQ(text_of(v, 6, 11, 41), " ABCDEFGHIJ  ORDERS      Ten letter name ");
  EXPECT_EQ(text_of(v, 8, 11, 41), " CUSTNO      CUST        Customer number ");
  EXPECT_EQ(v.at(5, 10).ch, 0xC9);
  EXPECT_EQ(v.at(6, 12).attr, 0x70);
  EXPECT_NE(v.row_text(25).find("Use ESC to abandon selection"), std::string::npos);
}

TEST_F(KeyedListTest, SelectReturnsNamesAndAbandonReturnsNothing) {
  EXPECT_EQ(afd("CUSTNO", "CUSTOMER", "{Enter}"),
            std::make_pair(std::string("CUSTNO"), std::string("CUSTOMER")));
  EXPECT_EQ(afd("CUSTNO", "CUSTOMER", "{Down}{Esc}"), std::make_pair(std::string(), std::string()));
  // A start between entries begins at the next one.
  EXPECT_EQ(afd("CUSTNO", "CUSTA", "{Enter}"),
            std::make_pair(std::string("CUSTNO"), std::string("CUSTOMER")));
  EXPECT_EQ(afd("B", "", "{Enter}"), std::make_pair(std::string("CUSTNO"), std::string("CUST")));
}

TEST_F(KeyedListTest, ScreenIsRestoredAndChannelStaysOpen) {
  fill_screen();
  const platform::Video before = tm.video;
  afd("", "", "{PgDn}{Down}{Esc}");
  EXPECT_TRUE(tm.video.cells == before.cells);
  std::string found;
  int record = 0, status = -1;
  p.tkam3.KEYFIND(kChannel, "A", 1, found, record, status);
  EXPECT_EQ(status, 0);
}

TEST_F(KeyedListTest, PageLoads) {
  struct Case {
    const char* start;
    const char* keys;
    Page page;        // as the list stood at its last key
    int highlighted;  // row
  } cases[] = {
      // Up on row 1 of the first page: the entry before is the database entry.
      {"", "{Up}", {"ABCDEFGHIJ/ORDERS", "AMOUNT/ORDERS", "CUSTNO/CUST"}, 1},
      // Up on row 1 further on loads one before and scrolls.
      {"CUSTNO", "{Up}", {"AMOUNT/ORDERS", "CUSTNO/CUST", "CUSTNO/CUSTOMER"}, 1},
      // Down on the last row loads one after; the file name CUSTOMER is not
      // skipped after CUST.
      {"", "{End}{Down}", {"AMOUNT/ORDERS", "CUSTNO/CUST", "CUSTNO/CUSTOMER"}, 3},
      // PGDN: the old last entry on row 1, then the entries after it.
      {"", "{PgDn}", {"CUSTNO/CUST", "CUSTNO/CUSTOMER", "DATE/ORDERS"}, 1},
      {"", "{PgDn}{PgDn}", {"DATE/ORDERS", "NAME/CUST", "QTY/ORDERS"}, 1},
      // The last row holds the last field entry: down does nothing, PGDN
      // shows a page beginning with it.
      {"DATE", "{End}{Down}", {"DATE/ORDERS", "NAME/CUST", "QTY/ORDERS"}, 3},
      {"DATE", "{PgDn}", {"QTY/ORDERS", "", ""}, 1},
      // A short page: PGDN needs an entry on the last row; down stops at the end.
      {"QTY", "{PgDn}{Down}{End}", {"QTY/ORDERS", "", ""}, 1},
      // PGUP with a full page before: the old entry 1 ends the new page.
      {"DATE", "{PgUp}", {"CUSTNO/CUST", "CUSTNO/CUSTOMER", "DATE/ORDERS"}, 1},
      // PGUP from the second page with fewer than a page before it: the
      // first field entries from the top.
      {"AMOUNT", "{Down}{PgUp}", {"ABCDEFGHIJ/ORDERS", "AMOUNT/ORDERS", "CUSTNO/CUST"}, 1},
      {"", "{PgUp}", {"ABCDEFGHIJ/ORDERS", "AMOUNT/ORDERS", "CUSTNO/CUST"}, 1},
      // Home and End move within the page; characters do nothing.
      {"", "{End}{Home}Q", {"ABCDEFGHIJ/ORDERS", "AMOUNT/ORDERS", "CUSTNO/CUST"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.keys);
    keyboard.screens.clear();
    afd(c.start, "", std::string(c.keys) + "{Esc}");
    const platform::Video& v = keyboard.screens.back();
    EXPECT_EQ(page_of(v), c.page);
    for (int r = 1; r <= 3; ++r)
      EXPECT_EQ(v.at(5 + r, 12).attr, r == c.highlighted ? 0x70 : 0x07) << "row " << r;
  }
}

TEST_F(KeyedListTest, TenCharacterFieldNameFormsAWorkingSearchKey) {
  // One row: every move is a page load from the entry shown.
  type("{Down}{Up}{Down}{Enter}");
  std::string field = "ABCDEFGHIJ", file = "ORDERS";
  framework::LISTAFD(p, 5, 10, 7, 70, field, file, kChannel);
  EXPECT_EQ(field, "AMOUNT");
  EXPECT_EQ(file, "ORDERS");
  EXPECT_EQ(text_of(screen_at(2), 6, 11, 24), " ABCDEFGHIJ  ORDERS     ");
}

TEST_F(KeyedListTest, DatabaseListKeepsTenCharacterNames) {
  type("{Enter}");
  std::string name = "OLD";
  framework::LISTFF(p, 9, 40, 12, 78, name, kChannel);
  EXPECT_EQ(name, "CUSTOMERS1");
  EXPECT_EQ(text_of(screen_at(0), 10, 41, 20), " CUSTOMERS1Customer ");
  EXPECT_EQ(text_of(screen_at(0), 11, 41, 20), " ORDERS  Order file ");

  // Two rows: PGDN and one after search past the ten-character name.
  type("{PgDn}{Down}{Up}{Up}{Enter}");
  framework::LISTFF(p, 9, 40, 12, 78, name, kChannel);
  EXPECT_EQ(name, "CUSTOMERS1");
  const auto& screens = keyboard.screens;
  const platform::Video& after_pgdn = screens[screens.size() - 4];
  EXPECT_EQ(text_of(after_pgdn, 10, 41, 9), " ORDERS  ");
  EXPECT_EQ(text_of(after_pgdn, 11, 41, 9), " STOCK   ");

  // The database entries end where the field entries begin.
  type("{PgDn}{PgDn}{Down}{Enter}");
  framework::LISTFF(p, 9, 40, 12, 78, name, kChannel);
  EXPECT_EQ(name, "STOCK");
}

TEST_F(KeyedListTest, DatabaseListWithoutDatabasesChoosesNothing) {
  make_keyed_file("BARE.SY", 57, {"A" + nul_padded("Bare", 56), field_entry("X", "Y", "Z")});
  int channel = 3, duplicates = 0, key_length = 0, status = -1;
  p.tkam3.KEYOPEN("BARE.SY", channel, duplicates, key_length, status);
  ASSERT_EQ(status, 0);
  std::string name = "OLD";
  framework::LISTFF(p, 9, 40, 23, 78, name, 3);
  EXPECT_EQ(name, "");
  EXPECT_TRUE(keyboard.screens.empty());
}

}  // namespace
