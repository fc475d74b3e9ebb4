#include "converter/questions.h"

#include <string>
#include <string_view>

namespace tornavex {
namespace {

// Polls until a key among `accepted` comes; every other key, extended keys
// (two characters) included, is taken from the queue and dropped.
std::string ReadAcceptedKey(Platform& io, std::string_view accepted) {
  for (;;) {
    const std::string key = io.ReadKey();
    if (key.size() == 1 && accepted.find(key.front()) != std::string_view::npos) return key;
  }
}

}  // namespace

void AskSidAndTable(Program& program) {
  if (program.track_count == 0) return;
  Platform& io = program.io;

  io.PrintLine("");
  io.PrintLine("Fuer welchen SID sollen die Tracks im Mahoney-Format konvertiert werden ?");
  io.PrintLine("  1  Mahoney fuer SID 6581");
  io.PrintLine("  2  Mahoney fuer SID 8580");
  program.sid_model = ReadAcceptedKey(io, "12");

  io.PrintLine("");
  io.PrintLine("Welche Mahoney-Tabelle soll verwendet werden ?");
  io.PrintLine("  1  256 (von 256) lineare Werte");
  io.PrintLine("  2  128 (von 256) lineare Werte");
  io.PrintLine("  3   64 (von 256) lineare Werte");
  program.table_variant = ReadAcceptedKey(io, "123");
}

}  // namespace tornavex
