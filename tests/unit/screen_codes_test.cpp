/*
 * Checks ToScreenCodes, which turns text into exactly width bytes of C64 screen codes. Longer text
 * is cut and shorter text is padded with code 32. A table of cases covers padding, cutting, width
 * 0 and special characters. A second test feeds all 256 byte values and checks each range against
 * its own rule.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "converter/program.h"
#include "converter/screen_codes.h"

namespace tornavex {
namespace {

// Lets a case hold byte 0 and values above 127 inside a std::string.
std::string Bytes(const std::vector<int>& values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

// Reads each byte as unsigned, so codes compare as 0 to 255.
std::vector<int> Codes(const std::string& codes) {
  std::vector<int> values;
  for (char c : codes) values.push_back(static_cast<unsigned char>(c));
  return values;
}

TEST(ScreenCodesTest, Cases) {
  std::string forty;
  for (int i = 0; i < 40; ++i) forty.push_back(static_cast<char>('a' + i % 26));
  std::vector<int> forty_codes;
  for (int i = 0; i < 29; ++i) forty_codes.push_back(1 + i % 26);

  struct Case {
    std::string text;
    int width;
    std::vector<int> codes;
  };
  // Trace of the second case: 'A' stays 65, 'b' becomes 2, '_' 100, backslash 44, byte 196 a
  // blank, '@' 0 and 'z' 26. Then '`' and byte 0 become blanks, and three pad blanks reach width
  // 12.
  const std::vector<Case> cases = {
      {"", 29, std::vector<int>(29, 32)},
      {Bytes({65, 98, 95, 92, 196, 64, 122, 96, 0}), 12, {65, 2, 100, 44, 32, 0, 26, 32, 32, 32, 32, 32}},
      {"Intro" + std::string(24, ' '), 29,
       [] {
         // Uppercase 'I' keeps 0x49, while lowercase n, t, r and o each lose 96 (110 becomes
         // 0x0E).
         std::vector<int> codes = {0x49, 0x0E, 0x14, 0x12, 0x0F};
         codes.resize(29, 0x20);
         return codes;
       }()},
      {forty, 29, forty_codes},
      {"Intro", 0, {}},
      {Bytes({0, 'A', 0, 'b'}), 4, {32, 65, 32, 2}},
      {"[]^{|}~", 7, {27, 29, 30, 32, 32, 32, 32}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Codes(ToScreenCodes(c.text, c.width)), c.codes) << '"' << c.text << "\" width " << c.width;
  }
}

TEST(ScreenCodesTest, AllCodesMapIntoTheC64Set) {
  std::string all;
  for (int v = 0; v < 256; ++v) all.push_back(static_cast<char>(v));
  const std::vector<int> codes = Codes(ToScreenCodes(all, 256));
  ASSERT_EQ(codes.size(), 256u);

  std::set<int> allowed = {29, 30, 100};
  for (int v = 0; v <= 27; ++v) allowed.insert(v);
  for (int v = 32; v <= 63; ++v) allowed.insert(v);
  for (int v = 65; v <= 90; ++v) allowed.insert(v);
  for (int v = 0; v < 256; ++v) EXPECT_TRUE(allowed.count(codes[v])) << "code " << v << " gives " << codes[v];

  // Each range of the character set, checked against its own rule.
  for (int v = 0; v <= 32; ++v) EXPECT_EQ(codes[v], 32) << v;
  for (int v = 33; v <= 63; ++v) EXPECT_EQ(codes[v], v) << v;
  EXPECT_EQ(codes[64], 0);
  for (int v = 65; v <= 90; ++v) EXPECT_EQ(codes[v], v) << v;
  EXPECT_EQ(codes[92], 44);
  EXPECT_EQ(codes[96], 32);
  for (int v = 97; v <= 122; ++v) EXPECT_EQ(codes[v], v - 96) << v;
  for (int v = 123; v <= 255; ++v) EXPECT_EQ(codes[v], 32) << v;
}

}  // namespace
}  // namespace tornavex
