// What the tests expect of the converter, written down once for the unit
// and the end-to-end tests alike: the fixed texts of the dialogue, the
// screen rows they make, the image's directory and contents, and readers
// for the bytes of a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/program.h"

namespace tornavex::testing {

using Bytes = std::vector<std::uint8_t>;

// --- Texts ---

inline const std::string kBanner = "             TORNAVEX v02 Kestrune - (c) 2026 Kestrune-Crew";
inline const std::string kRule = "-+" + std::string(74, '-') + "+-";
inline const std::vector<std::string> kUsageLines = {
    "Bitte die zu konvertierende(n) wav-Datei(en)",
    "auf die TORNAVEX_v02_Kestrune.exe per Drag & Drop ziehen !",
};
inline const std::string kPrompt = "Press any key to continue";

// The ten lines that ask for the resampled files. Two of them end in a blank
// that belongs to the text.
inline const std::vector<std::string> kResamplingInstructions = {
    "",
    "Bitte konvertiere die Wave-Datei(en) mit der eingestellten Samplerate in",
    "Audacity: Tonspur laden, Spuren -> Stereospur in Mono umwandeln, unten links",
    "bei Projektfrequenz (Hz) den Wert 15638, Datei -> Ton exportieren... ",
    "-> Dateiname nicht veraendern !, Dateityp: Andere unkomprimierte Dateien, ",
    "Header: RAW (header-less), Codec: Unsigned 8-bit PCM -> Speichern",
    "Die erstellte Datei muss in das Verzeichnis gespeichert werden, in dem",
    "auch die Original-Wave-Dateien liegen.",
    "",
    "Das Programm wird fortgesetzt, sobald die aiff-/raw-Datei(en) vorliegen.",
};

// The SID model question and the table question, as they stand one below
// the other once both are asked.
inline const std::vector<std::string> kQuestionLines = {
    "",
    "Fuer welchen SID sollen die Tracks im Mahoney-Format konvertiert werden ?",
    "  1  Mahoney fuer SID 6581",
    "  2  Mahoney fuer SID 8580",
    "",
    "Welche Mahoney-Tabelle soll verwendet werden ?",
    "  1  256 (von 256) lineare Werte",
    "  2  128 (von 256) lineare Werte",
    "  3   64 (von 256) lineare Werte",
};

inline const std::vector<std::string> kClosingLines = {
    "",
    "Konvertieren beendet.",
    "Die Datei TORNAVEX.reu kann nun mit TORNAVEX v02 abgespielt werden.",
};

// --- Screen rows ---

// A whole screen row of 80 characters.
std::string Padded(const std::string& text);

struct ListedTrack {
  std::string title;
  std::string duration;  // "mm:ss"
  std::int64_t size = 0;
};

// The track list's rows, its rule and its total, as printed.
std::vector<std::string> TrackListLines(const std::vector<ListedTrack>& tracks);

// A track's progress row once its count has reached `count`.
std::string ProgressRow(int number, std::int64_t count);

// The 25 padded rows after these lines, each printed with its line end from
// row 1 on: a line end on row 24 scrolls rows 1 to 24 up; row 25 shows only
// the prompt, or nothing.
std::vector<std::string> ScreenAfter(const std::vector<std::string>& lines, bool prompt);

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts);

// --- The image ---

struct ImageTrack {
  std::string title;  // letters, digits and blanks only
  std::int64_t size = 0;
  Bytes bytes;  // the converted bytes; empty while the track is not written
};

// Header entry, track entries, track-info entry and info records, written
// out from the image's layout rather than by the converter's own code.
Bytes ExpectedDirectory(const std::vector<ImageTrack>& tracks);
// The whole 16 MiB: the directory, each written track at its start, zeros.
Bytes ExpectedImage(const std::vector<ImageTrack>& tracks);

// Every byte of a track through the table; past the raw file's end the
// sample is silence, 128.
Bytes Converted(const Bytes& raw, std::int64_t size, const MahoneyTable& table);
// The table the converter uses for these answers; throws for others.
const MahoneyTable& TableFor(const char* sid_model, const char* variant);

// --- Bytes ---

// The whole file; throws when it cannot be read.
Bytes ReadFile(const std::filesystem::path& path);
std::int64_t BigEndian24(const Bytes& bytes, std::size_t at);
std::uint32_t LittleEndian(const Bytes& bytes, std::size_t at, int width);
// "" when the bytes are the same, else where and how they first differ;
// comparing 16 MiB with EXPECT_EQ would print all of them.
std::string FirstDifference(const Bytes& actual, const Bytes& expected);

}  // namespace tornavex::testing
