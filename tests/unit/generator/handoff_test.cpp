// The root-module tables as handed on: the table size and one row of 61
// values (name, three attributes, index-use code, then name, expression,
// attribute and used flag of each of 14 indexes) per database file.
#include "generator/handoff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using generator::Handoff;
using generator::RootFile;

// Values 1-31 stand before the table size.
constexpr std::size_t kTableSizeAt = 31;
constexpr std::size_t kRowValues = 61;

// The values of one row as a reader takes them, written out by hand.
std::vector<std::string> row(const std::string& name, const std::string& a1, const std::string& a2,
                             const std::string& a3, const std::string& code,
                             const std::vector<std::vector<std::string>>& used_indexes) {
  std::vector<std::string> v = {name, a1, a2, a3, code};
  for (std::size_t j = 0; j < 14; ++j) {
    if (j < used_indexes.size()) v.insert(v.end(), used_indexes[j].begin(), used_indexes[j].end());
    else v.insert(v.end(), {"", "", "", "N"});
  }
  return v;
}

std::vector<std::string> tables_of(const Handoff& h) {
  const std::vector<std::string> v = generator::handoff_values(h);
  EXPECT_GT(v.size(), kTableSizeAt);
  if (v.size() <= kTableSizeAt) return {};
  return std::vector<std::string>(v.begin() + kTableSizeAt, v.end());
}

TEST(RootModuleTables, SizeAndRowsAsHandedOn) {
  RootFile cust;
  cust.name = "CUST";
  cust.attribute1 = "U";
  cust.attribute2 = "A";
  cust.attribute3 = "Y";
  cust.index_use = 66;
  cust.indexes[0] = {"CUST1", "CUSTNO", "U", "Y"};
  RootFile stock;
  stock.name = "STOCK";
  stock.attribute1 = "R";

  Handoff not_collected;
  Handoff no_files;
  no_files.collected = true;
  Handoff two_files;
  two_files.collected = true;
  two_files.tables.files = {cust, stock};

  std::vector<std::string> two_rows = {"2"};
  for (const auto& r : {row("CUST", "U", "A", "Y", "66", {{"CUST1", "CUSTNO", "U", "Y"}}),
                        row("STOCK", "R", "", "", "0", {})})
    two_rows.insert(two_rows.end(), r.begin(), r.end());
  std::vector<std::string> one_empty_row = {"1"};
  const std::vector<std::string> empty = row("", "", "", "", "0", {});
  one_empty_row.insert(one_empty_row.end(), empty.begin(), empty.end());

  struct Case {
    const char* what;
    const Handoff& h;
    std::vector<std::string> tables;
  };
  const Case cases[] = {
      {"no collection: size 50 and no rows", not_collected, {"50"}},
      {"a batch without database files: size 1 and one empty row", no_files, one_empty_row},
      {"two files: a row for each", two_files, two_rows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> tables = tables_of(c.h);
    EXPECT_EQ(tables, c.tables);
    if (!tables.empty() && c.h.collected) {
      EXPECT_EQ(tables.size() - 1, std::stoul(tables[0]) * kRowValues) << "size x 61 values follow the size";
    }
  }
}

}  // namespace
