// A small console program for the real-terminal tests and the benchmark: it draws a
// known picture, shows the code of every key read on a status row, sets a block cursor
// on c, and ends in each of the ways a program can end.
#include <csignal>
#include <cstdlib>
#include <string>

#include "console.h"
#include "cursor_shape.h"
#include "screen.h"
#include "terminal_main.h"

namespace {

using console::Attribute;
using console::MakeAttribute;

constexpr int kColourCount = 16;
constexpr int kBackgroundCount = 8;
constexpr int kBlinkRow = 9;
constexpr int kControlGlyphRow = 10;
constexpr int kHighGlyphRow = 11;
constexpr int kStatusRow = 20;
constexpr int kRestingRow = 22;  // where the cursor waits, out of the picture
constexpr std::uint8_t kDelete = 127;
constexpr std::uint8_t kBullet = 249;
constexpr int kBulletColumn = 34;
constexpr std::uint8_t kFirstHighGlyph = 176;
constexpr std::uint8_t kLastHighGlyph = 223;
constexpr std::uint8_t kStatusForeground = 14;
constexpr std::uint8_t kStatusBackground = 1;
constexpr std::size_t kStatusLogLength = 70;
constexpr Attribute kPlain = MakeAttribute(7, 0);
constexpr Attribute kGlyphAttribute = MakeAttribute(15, 0);
constexpr Attribute kLastColumnAttribute = MakeAttribute(10, 0);
constexpr std::uint16_t kBeepHz = 500;
constexpr std::uint16_t kBeepMs = 125;
constexpr int kRuntimeErrorCode = 101;
constexpr const char* kRuntimeErrorReport = "Runtime error 101 at 0001:0002.\r\n";
constexpr std::uint8_t kShadeGlyphs[] = {176, 177, 178, 219};

// Rows 1-8: every foreground on every background; row 9 blinking; rows 10 and 11 the
// CP437 glyphs; column 80 of every row its row number's last digit.
console::ScreenImage TestPicture() {
  console::ScreenImage image{};
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kColumns; ++col) console::PutCell(image, col, row, {' ', kPlain});
    console::PutCell(image, console::kColumns, row, {static_cast<std::uint8_t>('0' + row % 10), kLastColumnAttribute});
  }
  for (int fg = 0; fg < kColourCount; ++fg) {
    const auto letter = static_cast<std::uint8_t>('A' + fg);
    for (int bg = 0; bg < kBackgroundCount; ++bg)
      console::PutCell(image, fg + 1, bg + 1, {letter, MakeAttribute(fg, bg)});
    console::PutCell(image, fg + 1, kBlinkRow, {'*', MakeAttribute(fg, 1, true)});
  }
  for (int code = 1; code < ' '; ++code) {
    console::PutCell(image, code, kControlGlyphRow, {static_cast<std::uint8_t>(code), kGlyphAttribute});
  }
  console::PutCell(image, ' ', kControlGlyphRow, {kDelete, kGlyphAttribute});
  console::PutCell(image, kBulletColumn, kControlGlyphRow, {kBullet, kGlyphAttribute});
  for (int code = kFirstHighGlyph; code <= kLastHighGlyph; ++code) {
    console::PutCell(image, code - kFirstHighGlyph + 1, kHighGlyphRow,
                     {static_cast<std::uint8_t>(code), kGlyphAttribute});
  }
  return image;
}

// Diagonal bands of shading in every colour: a whole screen unlike the test picture.
console::ScreenImage BandPicture() {
  console::ScreenImage image{};
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kColumns; ++col) {
      const int band = (col + row) / 4;
      const Attribute attribute = MakeAttribute(band % kColourCount, (row / 3) % kBackgroundCount);
      console::PutCell(image, col, row, {kShadeGlyphs[band % std::size(kShadeGlyphs)], attribute});
    }
  }
  return image;
}

class Demo {
 public:
  explicit Demo(console::ConsoleHost& host) : console_(host), cursor_(console_) {}

  [[noreturn]] void Run() {
    console_.InitConsole();
    cursor_.Initialise();
    cursor_.SetCursorMode(console::kCursorHidden);
    Show(pictures_[0]);
    console_.GotoXY(1, kRestingRow);
    for (;;) Act(console_.ReadKey());
  }

 private:
  void Show(const console::ScreenImage& picture) { console_.PutScreenImage(picture.data(), console::kScreenBytes); }

  void Log(std::uint8_t code) {
    if (log_.size() > kStatusLogLength) log_.clear();
    log_ += " " + std::to_string(code);
    std::string line = "Keys:" + log_;
    line.resize(kStatusLogLength + kBackgroundCount, ' ');
    console_.GotoXY(1, kStatusRow);
    console_.SetColors(kStatusForeground, kStatusBackground);
    console_.WriteText(line);
    console_.GotoXY(1, kRestingRow);
  }

  // What the run-time error ending does: exit procedures, terminal back, then the report.
  [[noreturn]] void EndLikeRuntimeError() {
    console_.RunExitProceduresAndRelease();
    console_.Host().WriteStandardOutput(kRuntimeErrorReport);
    console_.Host().EndProcess(kRuntimeErrorCode);
    std::abort();  // EndProcess never returns; a host that did would be a fault
  }

  void Act(std::uint8_t code) {
    switch (code) {
      case 'q': console_.EndProgram(0);
      case 'e': EndLikeRuntimeError();
      case 's': std::raise(SIGSEGV); break;
      case 'b': console_.WriteChar(7); break;
      case 't':
        console_.Tone(kBeepHz);
        console_.Delay(kBeepMs);
        console_.NoTone();
        break;
      case 'p':
        shown_ = 1 - shown_;
        Show(pictures_[shown_]);
        break;
      case 'c': cursor_.SetCursorMode(console::kCursorBlock); break;  // a shape neither program sets
      default: break;
    }
    Log(code);
  }

  console::Console console_;
  console::CursorShapeControl cursor_;
  const console::ScreenImage pictures_[2] = {TestPicture(), BandPicture()};
  int shown_ = 0;
  std::string log_;
};

void RunDemo(console::ConsoleHost& host) { Demo(host).Run(); }

}  // namespace

int main() { return console::terminal::RunOnTerminal("console_demo", &RunDemo); }
