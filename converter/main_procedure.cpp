/*
 * Drives one converter run: shows the banner, ends with drag-and-drop instructions when the
 * command line is empty, then runs each phase once in a fixed order over the shared Program, and
 * ends with the closing message.
 */
#include "converter/main_procedure.h"

#include <string>

#include "converter/capacity.h"
#include "converter/command_line_split.h"
#include "converter/conversion.h"
#include "converter/image_file.h"
#include "converter/questions.h"
#include "converter/resampling_wait.h"
#include "converter/track_list.h"
#include "converter/wav_header.h"
#include "platform/numbers.h"

namespace tornavex {
namespace {

// 13 blanks, the program's name in columns 14 to 34, the author to column 59.
constexpr const char* kBanner = "             TORNAVEX v02 Kestrune - (c) 2026 Kestrune-Crew";
constexpr const char* kRule =
    "-+--------------------------------------------------------------------------+-";

}  // namespace

void RunMainProcedure(Program& program) {
  Platform& io = program.io;
  SetUpRealArithmetic();
  io.ClearScreen();
  io.PrintLine(kBanner);
  io.PrintLine(kRule);

  const std::string text = io.CommandLineText();
  // With nothing dropped there is nothing to split, so the run ends with instructions.
  if (text.empty()) {
    io.PrintLine("Bitte die zu konvertierende(n) wav-Datei(en)");
    io.PrintLine("auf die TORNAVEX_v02_Kestrune.exe per Drag & Drop ziehen !");
    io.EndProgram();
  }

  // Each phase feeds the next: tracks come from the split and sizes from the headers. The
  // directory is written before conversion, which continues at the write position it sets.
  SplitCommandLine(program, text);
  ReadWavHeaders(program);
  CheckCapacity(program);
  ListTracks(program);
  WriteImageDirectory(program);
  AwaitResampledFiles(program);
  AskSidAndTable(program);
  ConvertTracks(program);

  io.CloseFile(kImageFileNumber);
  io.PrintLine("");
  io.PrintLine("Konvertieren beendet.");
  io.PrintLine("Die Datei TORNAVEX.reu kann nun mit TORNAVEX v02 abgespielt werden.");
  io.EndProgram();
}

}  // namespace tornavex
