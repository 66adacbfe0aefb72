/*
 * Keeps the text screen in memory and shows it through the host only when the program waits or
 * ends. Writing changes VisiblePage and the cursor; ReadKey, Delay and the final release then
 * present both. A break request merely sets BreakPending, which is looked at after writes and key
 * reads and ends the program there. InitConsole comes before other use, since it takes the cursor
 * and colour from the host and empties the exit list.
 */
#include "console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ascii_controls.h"
#include "colours.h"
#include "pc_timer.h"

namespace console {

namespace {

constexpr std::uint8_t kSpace = 32;
constexpr std::uint16_t kLowestTone = 19;
constexpr int kBlinkFlagInForeground = 0xF0;

}  // namespace

Console::Console(ConsoleHost& host) : host_(host) {
  for (int at = 0; at < kScreenBytes; at += kBytesPerCell) {
    VisiblePage[at] = kSpace;
    VisiblePage[at + 1] = kLightGreyOnBlack;
  }
}

void Console::InitConsole() {
  cursor_ = host_.CursorAtStart();
  // Without the blink bit, so a blinking cell under the cursor does not make the program's own
  // text blink.
  CurrentAttribute = static_cast<Attribute>(host_.AttributeUnderCursor() & ~kBlinkBit);
  PendingScanCode = 0;
  // Cleared before the host gets the flag, so a request that arrives straight after is not lost.
  BreakPending.store(false);
  host_.CatchBreakRequests(&BreakPending);
  exitProcedureCount_ = 0;
}

void Console::ClearScreen() {
  for (int at = 0; at < kScreenBytes; at += kBytesPerCell) {
    VisiblePage[at] = kSpace;
    VisiblePage[at + 1] = CurrentAttribute;
  }
  cursor_ = CursorPosition{1, 1};
}

void Console::GotoXY(std::uint8_t col, std::uint8_t row) {
  if (OnScreen(col, row)) cursor_ = CursorPosition{col, row};
}

// Unlike GotoXY this accepts positions off the screen: writing there draws nothing but still moves
// the cursor, and ReadCellChar gives a space.
void Console::SetCursorPos(std::int16_t col, std::int16_t row) { cursor_ = CursorPosition{col, row}; }

void Console::GetCursorPos(std::int16_t& col, std::int16_t& row) const {
  col = static_cast<std::int16_t>(cursor_.col);
  row = static_cast<std::int16_t>(cursor_.row);
}

void Console::SetColors(std::uint8_t foreground, std::uint8_t background) {
  Attribute attribute = CurrentAttribute;
  // A foreground above 15 means blinking, and a lower one clears it. SetColors(20, 9) gives
  // blinking colour 4 on background 1, since 20 is 16 + 4 and 9 & 7 is 1.
  if (foreground & kBlinkFlagInForeground) {
    attribute = static_cast<Attribute>((attribute & kBackgroundMask) | kBlinkBit | (foreground & kForegroundMask));
  } else {
    attribute = static_cast<Attribute>((attribute & kBackgroundMask) | foreground);
  }
  attribute = static_cast<Attribute>((attribute & ~kBackgroundMask) | ((background & 7) << 4));
  CurrentAttribute = attribute;
}

void Console::WriteChar(std::uint8_t ch) {
  PutCharacter(ch);
  CheckBreak();
}

void Console::WriteText(std::string_view text) {
  for (char ch : text) PutCharacter(static_cast<std::uint8_t>(ch));
  // One check after the whole text, so a break does not cut it short.
  CheckBreak();
}

void Console::WriteLineEnd() {
  PutCharacter(ascii::kCarriageReturn);
  PutCharacter(ascii::kLineFeed);
  CheckBreak();
}

std::uint8_t Console::ReadCellChar() const {
  if (!OnScreen(cursor_.col, cursor_.row)) return kSpace;
  return VisiblePage[CellOffset(cursor_.col, cursor_.row)];
}

// A short image leaves the rest of the page as it was, and a long one is cut at the page's end.
void Console::PutScreenImage(const std::uint8_t* image, std::uint16_t byteCount) {
  const std::size_t count = std::min<std::size_t>(byteCount, VisiblePage.size());
  std::memcpy(VisiblePage.data(), image, count);
}

// An extended key takes two calls: for code 0 and scan 72 the first returns 0 and the second 72,
// without presenting or waiting.
std::uint8_t Console::ReadKey() {
  std::uint8_t result = 0;
  if (PendingScanCode != 0) {
    result = PendingScanCode;
    PendingScanCode = 0;
  } else {
    Present();
    const PcKey key = host_.WaitKey();
    // Tested before the extended keys, as the break key also has code 0.
    if (IsBreakKey(key)) {
      result = kBreakCharacter;
    } else if (key.code == 0) {
      PendingScanCode = key.scan;
    } else {
      result = key.code;
    }
  }
  CheckBreak();
  return result;
}

void Console::Tone(std::uint16_t hz) {
  // The PC timer's divisor has 16 bits: 1,193,182 / 19 is 62,799 and fits, while 18 gives 66,287.
  // This also keeps 0 out of the division.
  if (hz < kLowestTone) return;
  host_.StartTone(PcTimerToneHz(kPcTimerClockHz / hz));
}

void Console::Delay(std::uint16_t ms) {
  if (ms == 0) return;
  Present();
  host_.Sleep(ms);
}

void Console::NoTone() { host_.StopTone(); }

void Console::AddExitProcedure(ExitProcedure procedure) {
  if (exitProcedureCount_ < kMaxExitProcedures) exitProcedures_[exitProcedureCount_++] = procedure;
}

void Console::RunExitProceduresAndRelease() {
  while (exitProcedureCount_ > 0) {
    // Last registered runs first. The count drops before the call, so a procedure that ends the
    // program itself is not run again.
    const ExitProcedure procedure = exitProcedures_[--exitProcedureCount_];
    procedure.run(procedure.context);
  }
  // The run-time error ending may have been here already; the host is released once.
  if (!released_) {
    released_ = true;
    Present();
    host_.Release();
  }
}

void Console::EndProgram(std::uint16_t code) {
  RunExitProceduresAndRelease();
  host_.EndProcess(code % 256);
  std::abort();  // EndProcess never returns; a host that did would be a fault
}

// The console write rule for one character, without the break check.
void Console::PutCharacter(std::uint8_t ch) {
  switch (ch) {
    case ascii::kBell: host_.Bell(); return;
    case ascii::kBackspace:
      if (cursor_.col > 1) --cursor_.col;
      return;
    case ascii::kLineFeed:
      if (cursor_.row >= kRows)
        Scroll();
      else
        ++cursor_.row;
      return;
    case ascii::kCarriageReturn: cursor_.col = 1; return;
    default: break;
  }
  if (OnScreen(cursor_.col, cursor_.row)) PutCell(VisiblePage, cursor_.col, cursor_.row, Cell{ch, CurrentAttribute});
  // Column 80 wraps at once, so a character written at the bottom right corner scrolls the screen.
  if (cursor_.col < kColumns) {
    ++cursor_.col;
    return;
  }
  cursor_.col = 1;
  if (cursor_.row >= kRows)
    Scroll();
  else
    ++cursor_.row;
}

void Console::Scroll() {
  // The rows overlap, hence memmove; the new bottom row takes the current colour.
  std::memmove(VisiblePage.data(), VisiblePage.data() + kRowBytes, kScreenBytes - kRowBytes);
  for (int col = 1; col <= kColumns; ++col) PutCell(VisiblePage, col, kRows, Cell{kSpace, CurrentAttribute});
}

void Console::CheckBreak() {
  // Taking the flag down first lets exit procedures write without starting a second break.
  if (!BreakPending.exchange(false)) return;
  host_.DiscardQueuedKeys();
  for (std::uint8_t ch : {std::uint8_t{'^'}, std::uint8_t{'C'}, ascii::kCarriageReturn, ascii::kLineFeed})
    PutCharacter(ch);
  EndProgram(kExitCodeAfterBreak);
}

void Console::Present() { host_.Present(VisiblePage, cursor_); }

}  // namespace console
