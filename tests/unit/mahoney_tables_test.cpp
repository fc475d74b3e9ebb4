/*
 * Tests the lookup tables picked by two answer strings: the SID model ("1" or "2") and the table
 * variant ("1" to "3"). It checks each table against published rows, single values where a run of
 * equal values changes, the smallest and largest values, and how variants 2 and 3 relate to
 * variant 1. It also checks that no other answer strings pick a table, and that `LoadMahoneyTable`
 * replaces `program.working_table` as a whole.
 */
#include "converter/mahoney_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/in_memory.h"

namespace tornavex {
namespace {

// A missing table throws with the pair named, so a bad pair fails the test with a message instead
// of dereferencing a null pointer.
const MahoneyTable& TableFor(const std::string& sid_model, const std::string& table_variant) {
  const MahoneyTable* table = MahoneyTableFor(sid_model, table_variant);
  if (table == nullptr) throw std::logic_error("no table for " + sid_model + "/" + table_variant);
  return *table;
}

// The sixteen consecutive entries the tables were published with for checking.
struct CheckRow {
  const char* sid_model;
  const char* table_variant;
  // Index of the first of the sixteen consecutive entries in `values`.
  int first_sample;
  std::vector<int> values;
};

TEST(MahoneyTablesTest, PublishedCheckRows) {
  const CheckRow rows[] = {
      {"1", "1", 128, {0, 161, 162, 163, 164, 164, 165, 65, 97, 33, 33, 1, 1, 66, 66, 66}},
      {"1", "2", 120, {242, 145, 145, 177, 241, 18, 17, 144, 161, 162, 164, 65, 97, 33, 171, 66}},
      {"1", "3", 112,
       {151, 151, 150, 214, 149, 213, 148, 212, 180, 211, 243, 210, 242, 209, 82, 49}},
      {"2", "1", 160, {17, 81, 81, 240, 144, 128, 128, 128, 128, 1, 1, 1, 65, 65, 65, 2}},
      {"2", "2", 64,
       {159, 223, 223, 255, 158, 158, 222, 222, 222, 157, 157, 221, 221, 221, 156, 156}},
      {"2", "3", 112, {217, 152, 152, 216, 63, 151, 215, 126, 125, 124, 59, 58, 122, 121, 56, 23}},
  };
  for (const CheckRow& row : rows) {
    const MahoneyTable& table = TableFor(row.sid_model, row.table_variant);
    std::vector<int> actual;
    for (int i = 0; i < 16; ++i) {
      actual.push_back(table[static_cast<std::size_t>(row.first_sample + i)]);
    }
    EXPECT_EQ(actual, row.values) << "SID " << row.sid_model << " variant " << row.table_variant;
  }
}

struct EdgeValue {
  const char* sid_model;
  const char* table_variant;
  int sample;
  int value;
};

TEST(MahoneyTablesTest, EdgeValuesAndRunBorders) {
  // Each table is checked at samples 0, 127, 128 and 255, plus the samples on either side of some
  // run borders. For example, 6581 variant 1 changes from 159 to 158 between samples 18 and 19.
  const EdgeValue cases[] = {
      // SID 6581
      {"1", "1", 0, 159}, {"1", "2", 0, 159}, {"1", "3", 0, 159},
      {"1", "1", 255, 47}, {"1", "2", 255, 15}, {"1", "3", 255, 15},
      {"1", "1", 128, 0}, {"1", "2", 128, 161}, {"1", "3", 128, 162},
      {"1", "1", 127, 48}, {"1", "2", 127, 144}, {"1", "3", 127, 49},
      {"1", "1", 18, 159}, {"1", "1", 19, 158}, {"1", "1", 251, 14}, {"1", "1", 252, 47},
      {"1", "1", 100, 244},
      {"1", "2", 72, 159}, {"1", "2", 73, 158}, {"1", "2", 192, 47}, {"1", "2", 193, 15},
      {"1", "2", 95, 216}, {"1", "2", 186, 13},
      {"1", "3", 100, 159}, {"1", "3", 101, 158}, {"1", "3", 159, 47}, {"1", "3", 160, 15},
      // SID 8580
      {"2", "1", 0, 159}, {"2", "2", 0, 159}, {"2", "3", 0, 159},
      {"2", "1", 255, 15}, {"2", "2", 255, 79}, {"2", "3", 255, 79},
      {"2", "1", 128, 55}, {"2", "2", 128, 87}, {"2", "3", 128, 87},
      {"2", "1", 127, 23}, {"2", "2", 127, 23}, {"2", "3", 127, 23},
      {"2", "1", 1, 159}, {"2", "1", 2, 223}, {"2", "1", 253, 47}, {"2", "1", 254, 15},
      {"2", "1", 163, 240}, {"2", "1", 169, 1}, {"2", "1", 171, 1}, {"2", "1", 172, 65},
      {"2", "2", 64, 159}, {"2", "2", 65, 223}, {"2", "2", 66, 223}, {"2", "2", 67, 255},
      {"2", "2", 68, 158}, {"2", "2", 191, 15}, {"2", "2", 192, 79},
      {"2", "3", 96, 159}, {"2", "3", 97, 223}, {"2", "3", 98, 158}, {"2", "3", 126, 56},
      {"2", "3", 159, 15}, {"2", "3", 160, 79},
  };
  for (const EdgeValue& c : cases) {
    EXPECT_EQ(TableFor(c.sid_model, c.table_variant)[static_cast<std::size_t>(c.sample)], c.value)
        << "SID " << c.sid_model << " variant " << c.table_variant << " sample " << c.sample;
  }
}

TEST(MahoneyTablesTest, SmallestAndLargestValues) {
  struct Extremes {
    const char* sid_model;
    const char* table_variant;
    int smallest;
    int largest;
  };
  // Only four of the six tables have their extremes checked here.
  const Extremes cases[] = {
      {"1", "1", 0, 244}, {"2", "1", 1, 240}, {"2", "2", 1, 255}, {"2", "3", 1, 223},
  };
  for (const Extremes& c : cases) {
    const MahoneyTable& table = TableFor(c.sid_model, c.table_variant);
    EXPECT_EQ(*std::min_element(table.begin(), table.end()), c.smallest);
    EXPECT_EQ(*std::max_element(table.begin(), table.end()), c.largest);
  }
  // 6581 variant 1 has its extremes at one sample each.
  const MahoneyTable& v1 = TableFor("1", "1");
  EXPECT_EQ(std::count(v1.begin(), v1.end(), 0), 1);
  EXPECT_EQ(std::count(v1.begin(), v1.end(), 244), 1);
}

// The distinct values of a table in the order they first appear.
std::vector<int> ValueOrder(const MahoneyTable& table) {
  // Only adjacent repeats are collapsed, so a value that returns after a different one is listed
  // again: {159, 159, 158, 159} gives {159, 158, 159}.
  std::vector<int> order;
  for (int value : table) {
    if (order.empty() || order.back() != value) order.push_back(value);
  }
  return order;
}

// Variants 2 and 3 pass through variant 1's values in variant 1's order,
// apart from a few values of their own: a slip in any run shows up here.
TEST(MahoneyTablesTest, NarrowVariantsFollowVariantOneOrder) {
  struct Case {
    const char* sid_model;
    const char* table_variant;
    std::vector<int> own_values;
    std::size_t shared_count;
  };
  const Case cases[] = {
      {"1", "2", {216, 182, 17, 171, 77, 111, 13, 15}, 66},
      {"1", "3", {243, 82, 49, 15}, 49},
      {"2", "2", {255, 79}, 83},
      {"2", "3", {56, 79}, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("SID ") + c.sid_model + " variant " + c.table_variant);
    const std::vector<int> wide = ValueOrder(TableFor(c.sid_model, "1"));
    std::vector<int> shared;
    for (int value : ValueOrder(TableFor(c.sid_model, c.table_variant))) {
      const bool own =
          std::find(c.own_values.begin(), c.own_values.end(), value) != c.own_values.end();
      // Each value in the variant must be exactly one of two things: its own value, or a value
      // found in variant 1. A listed own value that also occurs in variant 1 fails here as well.
      EXPECT_NE(own, std::find(wide.begin(), wide.end(), value) != wide.end()) << value;
      if (!own) shared.push_back(value);
    }
    // Counts run heads that are not own values, so a value that returns after a different one
    // counts again.
    EXPECT_EQ(shared.size(), c.shared_count);
    // In variant 1's order: each shared value lies after the one before it.
    auto next = wide.begin();
    for (int value : shared) {
      // The search starts after the previous match, so the shared values must appear in variant 1
      // as a subsequence, in the same order.
      next = std::find(next, wide.end(), value);
      ASSERT_NE(next, wide.end()) << value << " out of order";
      ++next;
    }
  }
}

TEST(MahoneyTablesTest, OnlyTheSixAnswerPairsChooseATable) {
  for (const char* sid_model : {"1", "2"}) {
    for (const char* table_variant : {"1", "2", "3"}) {
      EXPECT_NE(MahoneyTableFor(sid_model, table_variant), nullptr);
    }
  }
  // Selection matches the exact strings. An empty pair, a model "3", a variant "4" and "11" pick
  // no table.
  EXPECT_EQ(MahoneyTableFor("", ""), nullptr);
  EXPECT_EQ(MahoneyTableFor("3", "1"), nullptr);
  EXPECT_EQ(MahoneyTableFor("1", "4"), nullptr);
  EXPECT_EQ(MahoneyTableFor("11", "1"), nullptr);
}

TEST(MahoneyTablesTest, LoadingOneTableAfterAnotherLeavesExactlyTheSecond) {
  testing::InMemoryPlatform memory;
  Program program(memory.platform);
  // A new program starts with an all-zero working table.
  EXPECT_EQ(program.working_table, MahoneyTable{});

  program.sid_model = "1";
  program.table_variant = "3";
  LoadMahoneyTable(program);
  EXPECT_EQ(program.working_table, TableFor("1", "3"));
  program.table_variant = "1";
  // Loading variant 1 after variant 3 must leave no entry from variant 3 behind. The whole table
  // must equal variant 1, spot-checked at 255 and 100.
  LoadMahoneyTable(program);
  EXPECT_EQ(program.working_table, TableFor("1", "1"));
  EXPECT_EQ(program.working_table[255], 47);
  EXPECT_EQ(program.working_table[100], 244);

  program.sid_model = "2";
  program.table_variant = "2";
  LoadMahoneyTable(program);
  EXPECT_EQ(program.working_table, TableFor("2", "2"));
  program.table_variant = "1";
  // The same holds for SID model "2" when going from variant 2 to variant 1.
  LoadMahoneyTable(program);
  EXPECT_EQ(program.working_table, TableFor("2", "1"));
  EXPECT_EQ(program.working_table[67], 217);
  EXPECT_EQ(program.working_table[255], 15);
}

}  // namespace
}  // namespace tornavex
