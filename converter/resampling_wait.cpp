#include "converter/resampling_wait.h"

#include <array>
#include <string>

namespace tornavex {
namespace {

// The blanks that end two of the lines belong to the texts: keep them.
constexpr std::array<const char*, 10> kInstructions = {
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

// Both names are tested every round, ".aiff" first.
bool EitherFileExists(Platform& io, const std::string& stem) {
  const bool aiff = io.FileExists(stem + ".aiff");
  const bool raw = io.FileExists(stem + ".raw");
  return aiff || raw;
}

}  // namespace

void AwaitResampledFiles(Program& program) {
  Platform& io = program.io;
  for (const char* line : kInstructions) io.PrintLine(line);

  // No time-out: the user may take as long as the editor needs, and closing
  // the window ends the wait.
  for (int number = 1; number <= program.track_count; ++number) {
    Track& track = program.track(number);
    const std::string stem = program.source_folder + track.base_name;
    while (!EitherFileExists(io, stem)) io.SleepSeconds(1);
    track.resampled_extension = io.FileExists(stem + ".aiff") ? ".aiff" : ".raw";
  }
}

}  // namespace tornavex
