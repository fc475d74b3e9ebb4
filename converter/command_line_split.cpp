#include "converter/command_line_split.h"

#include <string>

namespace tornavex {
namespace {

// No character stands outside positions 1 to L; every test of one fails.
constexpr int kNoCharacter = -1;

// The text as the split sees it: 1-based positions, nothing outside 1 to L.
class Scan {
 public:
  explicit Scan(const std::string& text) : text_(text), length_(static_cast<int>(text.size())) {}

  int length() const { return length_; }

  int At(int position) const {
    if (position < 1 || position > length_) return kNoCharacter;
    return static_cast<unsigned char>(text_[static_cast<std::size_t>(position - 1)]);
  }

  bool Is(int position, char c) const { return At(position) == static_cast<unsigned char>(c); }

  // Positions from..to as far as the text reaches; empty when to < from.
  std::string Slice(int from, int to) const {
    if (from < 1) from = 1;
    if (to > length_) to = length_;
    if (to < from) return {};
    return text_.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  }

 private:
  const std::string& text_;
  int length_;
};

bool IsDigit(const std::string& text, std::size_t index) {
  return index < text.size() && text[index] >= '0' && text[index] <= '9';
}

}  // namespace

std::string TitleFromBaseName(const std::string& base_name) {
  std::string title = base_name;
  if (IsDigit(base_name, 0) && IsDigit(base_name, 1) && base_name.size() > 2 && base_name[2] == ' ') {
    title = base_name.substr(3);
  }
  title.resize(kTitleLength, ' ');
  return title;
}

void SplitCommandLine(Program& program, const std::string& text) {
  const Scan scan(text);
  const int length = scan.length();
  int p = 0;
  while (true) {
    // A drive ":" three places on ends an item that holds no ".", so the
    // next item's drive letter is not swallowed into it.
    do {
      ++p;
    } while (!scan.Is(p, '.') && !scan.Is(p + 3, ':') && p < length);

    int b = p;
    int e = p;
    do {
      ++e;
    } while (!scan.Is(e, ' ') && e < length);
    // Blanks may stand in folder and file names, so only a backslash (or the
    // text's start) bounds the item on the left.
    do {
      --b;
    } while (!scan.Is(b, '\\') && b > 0);

    if (program.source_folder.empty()) program.source_folder = scan.Slice(1, b);

    const std::string base_name = scan.Slice(b + 1, p - 1);
    const std::string extension = scan.Is(e, ' ') ? scan.Slice(p, e - 1) : scan.Slice(p, e);
    if (extension == ".wav") {
      ++program.track_count;
      Track& track = program.track(program.track_count);
      track.base_name = base_name;
      track.title = TitleFromBaseName(base_name);
    }

    if (program.track_count >= kMaxTracks || e >= length) break;
    // Steps over the "wav" of an accepted item, whose ":" test would
    // otherwise meet the next item's drive ":"; the next scan begins at the
    // gap after the item.
    p += 3;
  }
}

}  // namespace tornavex
