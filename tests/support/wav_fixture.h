// Files for the tests to drop on the converter: canonical WAV headers, raw
// files of a known pattern, and track sizes that fill the image. Also the
// resampling instructions and the two questions as the screen must show them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tornavex::testing {

// The 44-byte RIFF header of plain PCM with nothing between "fmt " and "data".
std::vector<std::uint8_t> CanonicalWavHeader(std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                                             std::uint32_t data_bytes);

// Throws when the file cannot be written, so a test never runs on a missing file.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// The header, then `data_bytes` of zeros left sparse: only the header is
// ever read.
void WriteWavFile(const std::filesystem::path& path, std::uint32_t channels, std::uint32_t rate,
                  std::uint32_t bits, std::uint32_t data_bytes);

// `size` bytes of a repeating pattern, written in small pieces so that the
// test itself holds no big buffer while a run's memory is measured.
void WritePatternFile(const std::filesystem::path& path, std::uint32_t size);

// Track sizes that fill the room after the directory to its last byte,
// while the whole seconds still pass the capacity test.
std::vector<std::uint32_t> SizesThatFillTheImage(int track_count);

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

}  // namespace tornavex::testing
