/*
 * Checks the WAV header reader two ways. AnalyseWavHeader is fed raw bytes and must either refuse
 * them with a reason or measure sample rate, frames, whole seconds and a duration text; accepted
 * headers also go through SelectionFits. The file tests write fixtures to a temporary folder and
 * run SplitCommandLine, ReadWavHeaders and CheckCapacity on a fresh in-memory platform. They
 * compare the lines printed from row 3, whether the prompt appeared, and the error dialogs the
 * host showed with their queued answers. WavWriter builds headers field by field, and With16 and
 * With32 overwrite one field of a finished header to make the broken cases.
 */
#include "converter/wav_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/capacity.h"
#include "converter/command_line_split.h"
#include "converter/program.h"
#include "platform/run_time_errors.h"
#include "converter/track_list.h"
#include "tests/support/in_memory.h"

namespace tornavex {
namespace {

using testing::ConverterPath;
using testing::InMemoryPlatform;
using testing::RunResult;
using testing::TempFolder;

using Bytes = std::vector<std::uint8_t>;

// --- WAV fixtures, little-endian, field by field ---

class WavWriter {
 public:
  // Appends the characters as they stand, with no length or terminator.
  WavWriter& Tag(std::string_view tag) {
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    return *this;
  }
  // Low byte first; only the low 16 bits of value are kept.
  WavWriter& U16(std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    return *this;
  }
  // Low half first, so U32(0x12345678) writes 78 56 34 12.
  WavWriter& U32(std::uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
  WavWriter& Fill(std::size_t count, std::uint8_t value) {
    bytes.insert(bytes.end(), count, value);
    return *this;
  }
  // In a file from Wav these fields land at fixed offsets: fmt size at 16, format tag 1 at 20,
  // channels at 22, rate at 24, byte rate at 28, block at 32 and bits at 34. The patched cases
  // below refer to these offsets. For 2 channels of 16 bits at 44100 Hz the block is 4 and the
  // byte rate 176400.
  WavWriter& Fmt(std::uint32_t channels, std::uint32_t rate, std::uint32_t bits) {
    const std::uint32_t block = channels * bits / 8;
    return Tag("WAVEfmt ").U32(16).U16(1).U16(channels).U32(rate).U32(rate * block).U16(block).U16(bits);
  }

  Bytes bytes;
};

// Long files are written as their header alone: the reader never looks past
// it, so a header that promises 10 minutes is as good as the whole file.
constexpr std::uint32_t kLargestWrittenData = 100'000;

// The RIFF size counts 4 bytes of "WAVE", 24 of the fmt chunk and 8 of the data header before the
// samples, hence 36 + data_size. The data size sits at offset 40 and the samples start at 44.
Bytes Wav(std::uint32_t channels, std::uint32_t rate, std::uint32_t bits, std::uint32_t data_size) {
  WavWriter wav;
  wav.Tag("RIFF").U32(36 + data_size).Fmt(channels, rate, bits).Tag("data").U32(data_size);
  // Above kLargestWrittenData only the 44 header bytes are written, so the file is shorter than
  // its sizes claim.
  if (data_size <= kLargestWrittenData) wav.Fill(data_size, 0x80);
  return wav.bytes;
}

// The LIST chunk sits between fmt and data, with its size at offset 40. That size counts "INFO",
// the 8-byte ISFT header and list_size − 12 filler bytes, so list_size 26 puts the data header at
// 70. list_size must be at least 12 because the subtraction is unsigned.
Bytes WavWithList(std::uint32_t list_size, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                  std::uint32_t data_size) {
  WavWriter wav;
  wav.Tag("RIFF").U32(4 + 24 + 8 + list_size + 8 + data_size).Fmt(channels, rate, bits);
  wav.Tag("LIST").U32(list_size).Tag("INFOISFT").U32(list_size - 12).Fill(list_size - 12, 'x');
  wav.Tag("data").U32(data_size).Fill(data_size, 0x80);
  return wav.bytes;
}

// Takes the bytes by value and returns the patched copy; at() throws if the field lies past the
// end.
Bytes With16(Bytes bytes, std::size_t offset, std::uint32_t value) {
  bytes.at(offset) = static_cast<std::uint8_t>(value);
  bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
  return bytes;
}

// Writes the low half at offset and the high half two bytes on.
Bytes With32(Bytes bytes, std::size_t offset, std::uint32_t value) {
  return With16(With16(std::move(bytes), offset, value & 0xFFFF), offset + 2, value >> 16);
}

// --- The lines of each refusal ---

const std::string kWavErrorLine = "Es sind Fehler beim Lesen der Wave-Datei aufgetreten !";
// Each refusal prints its own lines followed by the shared read-error line.
const std::vector<std::string> kNotStandardLines = {"Eingabedatei ist keine Standard-Wave-Datei !", kWavErrorLine};
const std::vector<std::string> kCompressedLines = {"Wavedatei ist komprimiert und kann von diesem Programm",
                                                   "nicht verarbeitet werden !", kWavErrorLine};
const std::vector<std::string> kTooManyChannelsLines = {"Wavedatei hat mehr als 2 Kanaele und kann von diesem",
                                                        "Programm nicht verarbeitet werden !", kWavErrorLine};
// No WAV error exit line after these.
const std::vector<std::string> kTooLongLines = {
    "Gewaehlte wav-Datei(en) sind zu lang, Konvertierung nicht moeglich.",
    "Bitte weniger bzw. kuerzere wav-Datei(en) waehlen."};

// Writes WAV files into a temp folder and runs the split, the header reader
// and the capacity test on them, with the cursor where the main procedure
// leaves it.
class WavHeaderTest : public ::testing::Test {
 protected:
  // Returns the path as the converter spells it, ready for a command line.
  std::string Put(const std::string& name, const Bytes& bytes) {
    return ConverterPath(folder_.Write(name, bytes));
  }

  // Each call builds a new platform and Program, so the screen and dialogs of an earlier call in
  // the same test are gone. The answers are given to the dialogs in order. The cursor goes to row
  // 3 first, which is also where Lines() starts reading.
  RunResult ReadHeaders(const std::string& command_line, std::vector<bool> answers = {}) {
    run_ = std::make_unique<InMemoryPlatform>(command_line);
    run_->host.AnswerDialogs(std::move(answers));
    program_ = std::make_unique<Program>(run_->platform);
    return run_->Run([&](TextScreenPlatform& io) {
      io.LocateCursor(3, 1);
      SplitCommandLine(*program_, io.CommandLineText());
      ReadWavHeaders(*program_);
      CheckCapacity(*program_);
    });
  }

  // Rows from 3 down to the first blank one.
  std::vector<std::string> Lines() const {
    // Stops at the first blank row, so lines after a gap are not collected.
    std::vector<std::string> lines;
    for (int row = 3; row <= 24 && !run_->TrimmedRow(row).empty(); ++row)
      lines.push_back(run_->TrimmedRow(row));
    return lines;
  }

  // One number per dialog, in the order they were shown.
  std::vector<int> DialogNumbers() const {
    std::vector<int> numbers;
    for (const auto& dialog : run_->host.dialogs()) numbers.push_back(dialog.error_number);
    return numbers;
  }

  TempFolder folder_;
  std::unique_ptr<InMemoryPlatform> run_;
  std::unique_ptr<Program> program_;
};

// The reader on each header's bytes alone, as it analyses the read buffer.
// An accepted header is also put through the capacity test on its own, as
// the run does next: some accepted headers measure an infinite length.
TEST(WavHeaderBytesTest, HeaderCases) {
  // kTooLongAlone marks an accepted header that SelectionFits refuses even as the only track.
  enum Capacity { kFits, kTooLongAlone };
  struct Case {
    std::string name;
    Bytes bytes;
    WavRefusal refusal;
    // The rest only for an accepted header.
    float sample_rate = 0;
    float frames = 0;
    float seconds = 0;
    std::string duration = {};
    Capacity capacity = kFits;
  };
  constexpr WavRefusal kAccepted = WavRefusal::kNone;
  constexpr WavRefusal kNotStandard = WavRefusal::kNotStandard;
  constexpr WavRefusal kCompressed = WavRefusal::kCompressed;
  constexpr WavRefusal kTooManyChannels = WavRefusal::kTooManyChannels;
  constexpr float kInfinite = std::numeric_limits<float>::infinity();
  // 8000 bytes of 8-bit mono at 8000 Hz: one byte per frame, so 8000 frames and one second. Most
  // broken cases patch a copy of it.
  const Bytes one_second = Wav(1, 8000, 8, 8000);
  // Worked measures: ten minutes of 16-bit stereo has a block of 4, so 105,840,000 bytes are
  // 26,460,000 frames and 600 s at 44100 Hz. 1001 bytes of 16-bit mono give 500.5 frames,
  // unrounded, and 0 whole seconds. 100,663,302 bytes of 24-bit stereo are 16,777,217 frames, held
  // in a float as 16,777,216, which at 44100 Hz is 380 s. The 6-channel case with RIFF size 20
  // shows that the channel refusal wins over the size refusal.
  const std::vector<Case> cases = {
      {"canonical ten minutes", Wav(2, 44100, 16, 105'840'000), kAccepted, 44100, 26'460'000, 600, "10:00"},
      {"LIST chunk of 26 at 36", WavWithList(26, 2, 8000, 16, 64'000), kAccepted, 8000, 16'000, 2, "00:02"},
      {"fmt size 18", With32(one_second, 16, 18), kNotStandard},
      {"fmt size 272", With32(one_second, 16, 272), kAccepted, 8000, 8000, 1, "00:01"},
      {"format tag 3", With16(one_second, 20, 3), kCompressed},
      {"format tag 65534", With16(one_second, 20, 65'534), kCompressed},
      {"6 channels", Wav(6, 44100, 16, 1200), kTooManyChannels},
      {"6 channels with negative data size", With32(Wav(6, 44100, 16, 0), 4, 20), kTooManyChannels},
      {"3 bytes", Bytes{'R', 'I', 'F'}, kNotStandard},
      {"empty", Bytes{}, kNotStandard},
      {"RIFX", With16(one_second, 2, 'F' | 'X' << 8), kNotStandard},
      {"not WAVEfmt", With16(one_second, 14, 't' | '_' << 8), kNotStandard},
      {"1001 bytes of 16-bit mono", Wav(1, 44100, 16, 1001), kAccepted, 44100, 500.5f, 0, "00:00"},
      {"16777217 24-bit stereo frames", Wav(2, 44100, 24, 100'663'302), kAccepted, 44100, 16'777'216, 380,
       "06:20"},
      // A zero frame size or rate measures an infinite length, which only
      // the capacity test refuses.
      {"channel count 0", With16(Wav(2, 44100, 16, 1200), 22, 0), kAccepted, 44100, kInfinite, kInfinite, "",
       kTooLongAlone},
      {"bits 0", Wav(2, 44100, 0, 1200), kAccepted, 44100, kInfinite, kInfinite, "", kTooLongAlone},
      {"rate 0", Wav(2, 0, 16, 1200), kAccepted, 0, 300, kInfinite, "", kTooLongAlone},
      // Lengths below 0 or undefined are refused rather than lowering the total.
      {"RIFF size below 36", With32(one_second, 4, 20), kNotStandard},
      {"RIFF size wraps to data end 0", With32(one_second, 4, 0xFFFF'FFF8), kNotStandard},
      {"LIST size takes data below 0", With32(WavWithList(26, 1, 8000, 8, 100), 40, 1000), kNotStandard},
      {"negative rate", With32(one_second, 24, static_cast<std::uint32_t>(-8000)), kNotStandard},
      {"bits 0 without data", Wav(1, 8000, 0, 0), kNotStandard},
      {"rate 0 without data", Wav(1, 0, 8, 0), kNotStandard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WavHeader header = AnalyseWavHeader(c.bytes);
    EXPECT_EQ(header.refusal, c.refusal);
    // A refused header carries no measures to compare.
    if (c.refusal != kAccepted) continue;
    EXPECT_EQ(header.sample_rate, c.sample_rate);
    EXPECT_EQ(header.sample_frames, c.frames);
    EXPECT_EQ(header.whole_seconds, c.seconds);
    EXPECT_EQ(header.duration, c.duration);
    // A one-track selection built from this header alone, so the capacity verdict depends only on
    // it; an infinite frame count or length makes it refuse.
    Track alone;
    alone.sample_rate = header.sample_rate;
    alone.sample_frames = header.sample_frames;
    EXPECT_EQ(SelectionFits(header.whole_seconds, std::span<const Track>(&alone, 1)), c.capacity == kFits);
  }
}

// The same reader through real files: one file for each refusal text and one
// it accepts, so the read, the lines, the prompt and the track's measures are
// seen as the run sees them.
TEST_F(WavHeaderTest, FileCasesOnePerRefusalText) {
  struct Case {
    std::string name;
    Bytes file;
    std::vector<std::string> lines;  // empty: accepted, with the values below
    float sample_rate = 0;
    float frames = 0;
    float seconds = 0;
    std::string duration = {};
  };
  const Bytes one_second = Wav(1, 8000, 8, 8000);
  const std::vector<Case> cases = {
      {"canonical ten minutes", Wav(2, 44100, 16, 105'840'000), {}, 44100, 26'460'000, 600, "10:00"},
      {"fmt size 18", With32(one_second, 16, 18), kNotStandardLines},
      {"format tag 3", With16(one_second, 20, 3), kCompressedLines},
      {"6 channels", Wav(6, 44100, 16, 1200), kTooManyChannelsLines},
      {"rate 0", Wav(2, 0, 16, 1200), kTooLongLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case writes the same "t.wav", replacing the previous one.
    const RunResult result = ReadHeaders(Put("t.wav", c.file));
    // A refusal still ends with exit code 0; refusals are told apart by their lines and the
    // prompt.
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(Lines(), c.lines);
    // The prompt appears exactly when refusal lines are printed.
    EXPECT_EQ(result.prompt_shown, !c.lines.empty());
    if (!c.lines.empty()) continue;
    const Track& track = program_->track(1);
    EXPECT_EQ(track.sample_rate, c.sample_rate);
    EXPECT_EQ(track.sample_frames, c.frames);
    EXPECT_EQ(track.whole_seconds, c.seconds);
    EXPECT_EQ(track.duration, c.duration);
  }
}

// The first file is accepted, yet only the second file's refusal lines stand on screen, followed
// by the prompt.
TEST_F(WavHeaderTest, SecondFileFailingEndsTheRunWithItsLinesOnly) {
  const std::string first = Put("01 Good.wav", Wav(2, 44100, 16, 1200));
  const std::string second = Put("02 Bad.wav", Wav(6, 44100, 16, 1200));
  const RunResult result = ReadHeaders(first + " " + second);
  EXPECT_TRUE(result.prompt_shown);
  EXPECT_EQ(Lines(), kTooManyChannelsLines);
}

// Answering no to the not-found dialog ends the run with no prompt and no lines, and the file is
// not created.
TEST_F(WavHeaderTest, MissingFileAnsweredNoEndsAtOnce) {
  const std::string path = ConverterPath(folder_.path() / "missing.wav");
  const RunResult result = ReadHeaders(path, {false});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(result.prompt_shown);
  ASSERT_EQ(run_->host.dialogs().size(), 1u);
  EXPECT_EQ(run_->host.dialogs()[0].error_number, kFileNotFound);
  EXPECT_EQ(run_->host.dialogs()[0].text, "File not found");
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "missing.wav"));
  EXPECT_TRUE(Lines().empty());
}

// Answering yes creates the file with 0 bytes, and the reader then refuses it as not standard.
TEST_F(WavHeaderTest, MissingFileAnsweredYesIsCreatedEmptyAndRefused) {
  const std::string path = ConverterPath(folder_.path() / "missing.wav");
  const RunResult result = ReadHeaders(path, {true});
  EXPECT_EQ(DialogNumbers(), std::vector<int>{kFileNotFound});
  EXPECT_TRUE(result.prompt_shown);
  EXPECT_EQ(Lines(), kNotStandardLines);
  ASSERT_TRUE(std::filesystem::exists(folder_.path() / "missing.wav"));
  EXPECT_EQ(std::filesystem::file_size(folder_.path() / "missing.wav"), 0u);
}

// A failed read leaves the buffer as it was; the previous file's header
// must not be measured a second time as this file's.
TEST_F(WavHeaderTest, FailedReadDoesNotMeasureThePreviousFileAgain) {
  // b.wav is a folder, so the host shows two permission errors and then a bad-file-name-or-number
  // error. Each is answered yes, so the run goes on to the reader, which must refuse b.wav as not
  // standard.
  const std::string first = Put("a.wav", Wav(2, 44100, 16, 1200));
  std::filesystem::create_directory(folder_.path() / "b.wav");
  const RunResult result =
      ReadHeaders(first + " " + ConverterPath(folder_.path() / "b.wav"), {true, true, true});
  EXPECT_EQ(DialogNumbers(), (std::vector<int>{kPermissionDenied, kPermissionDenied, kBadFileNameOrNumber}));
  EXPECT_TRUE(result.prompt_shown);
  EXPECT_EQ(Lines(), kNotStandardLines);
}

// The command line names only a .txt file that does not exist. The folder stays empty and no
// dialog appears, so nothing was opened or created.
TEST_F(WavHeaderTest, NoTracksOpensNothingAndPasses) {
  const RunResult result = ReadHeaders(ConverterPath(folder_.path() / "notes.txt"));
  EXPECT_FALSE(result.prompt_shown);
  EXPECT_TRUE(run_->host.dialogs().empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

// 1072 seconds at 8000 Hz pass as a single file.
TEST_F(WavHeaderTest, CapacityOnRealFiles) {
  // 8-bit mono at 8000 Hz: the data size is the number of frames.
  const std::string fits = Put("fits.wav", Wav(1, 8000, 8, 1072 * 8000));
  EXPECT_FALSE(ReadHeaders(fits).prompt_shown);
  EXPECT_TRUE(Lines().empty());

  // The limit applies to the sum of the tracks: 1000 + 73 = 1073 seconds across two files are
  // refused.
  const std::string long_one = Put("long.wav", Wav(1, 8000, 8, 1000 * 8000));
  const std::string short_one = Put("short.wav", Wav(1, 8000, 8, 73 * 8000));
  EXPECT_TRUE(ReadHeaders(long_one + " " + short_one).prompt_shown);
  EXPECT_EQ(Lines(), kTooLongLines);

  // 1072.9 s: whole seconds pass, but its 16,778,011 bytes do not fit.
  const std::string almost = Put("almost.wav", Wav(1, 8000, 8, 8'583'200));
  EXPECT_TRUE(ReadHeaders(almost).prompt_shown);
  EXPECT_EQ(Lines(), kTooLongLines);
}

// The split must keep "my music" as one folder name despite its blank, and source_folder must end
// with a backslash.
TEST_F(WavHeaderTest, DroppedFilesInFolderWithBlankAreMeasuredAndListed) {
  std::filesystem::create_directory(folder_.path() / "my music");
  const std::string intro = Put("my music/01 Intro.wav", Wav(2, 44100, 16, 105'840'000));
  const std::string song = Put("my music/02 Song.wav", Wav(1, 8000, 8, 8000));
  run_ = std::make_unique<InMemoryPlatform>(intro + " " + song);
  program_ = std::make_unique<Program>(run_->platform);
  const RunResult result = run_->Run([&](TextScreenPlatform& io) {
    SplitCommandLine(*program_, io.CommandLineText());
    ReadWavHeaders(*program_);
    CheckCapacity(*program_);
    ListTracks(*program_);
  });
  EXPECT_FALSE(result.prompt_shown);
  EXPECT_EQ(program_->source_folder, folder_.ConverterFolder() + "my music\\");
  const std::string blanks(60, ' ');
  // 01 Intro is 600 s at 44100 Hz, so 9,382,800 bytes. 02 Song is one second, so 15,638 bytes. The
  // total is 9,398,438.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "  01 Intro                          10:00   8 Bit, 15638 Hz   9382800 Bytes",
                         "  02 Song                           00:01   8 Bit, 15638 Hz     15638 Bytes",
                         blanks + "---------",
                         blanks + "  9398438 Bytes",
                     }));
}

// --- The pure functions ---

TEST(DurationTextTest, MinutesAndSeconds) {
  // Minutes wrap past 99: 5999 s gives "99:59" and 6000 s (100 minutes) gives "00:00". 1072 s, the
  // largest length that fits, is 17:52.
  const std::vector<std::pair<float, std::string>> cases = {
      {0, "00:00"},    {59, "00:59"},   {307, "05:07"},  {600, "10:00"},
      {1072, "17:52"}, {5999, "99:59"}, {6000, "00:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(DurationText(seconds), text) << seconds;
}

}  // namespace
}  // namespace tornavex
