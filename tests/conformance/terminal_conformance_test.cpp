// The conformance suite on the terminal host: the conformance program runs on a
// pseudo-terminal through the rig, in a directory of its own; libvterm shows the page,
// keys are typed as xterm sends them, and the speaker's terminal form is the bell.
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "cp437.h"
#include "host_conformance.h"
#include "scratch_directory.h"
#include "screen_expect.h"
#include "terminal_rig.h"

namespace conformance {

namespace {

namespace fs = std::filesystem;
using console::KeyName;

constexpr char kShell[] = "/bin/sh";
// Runs the program ($1) with the scenario ($2) in the directory ($0).
constexpr char kInDirectory[] = "cd \"$0\" && exec \"$1\" \"$2\"";
constexpr std::string_view kEscape = "\x1b";
constexpr std::string_view kBreakByte = "\x1c";  // Ctrl-\, the terminal host's break key
constexpr char kControlMask = 0x1F;
constexpr int kXtermModifierBase = 1;  // xterm's modifier parameter is 1 + the modifier bits

// How xterm sends a key that has a control sequence: CSI <number> <final>, or SS3 <final>
// for F1 to F4; held modifiers make it CSI <number or 1> ; <modifier> <final>.
struct XtermKey {
  KeyName name;
  std::string_view number;
  char final;
  bool ss3 = false;
};
// clang-format off
constexpr XtermKey kXtermKeys[] = {
    {KeyName::Up, "", 'A'},      {KeyName::Down, "", 'B'},     {KeyName::Right, "", 'C'},    {KeyName::Left, "", 'D'},
    {KeyName::Home, "", 'H'},    {KeyName::End, "", 'F'},      {KeyName::Insert, "2", '~'},  {KeyName::Delete, "3", '~'},
    {KeyName::PageUp, "5", '~'}, {KeyName::PageDown, "6", '~'},
    {KeyName::F1, "", 'P', true}, {KeyName::F2, "", 'Q', true}, {KeyName::F3, "", 'R', true}, {KeyName::F4, "", 'S', true},
    {KeyName::F5, "15", '~'},    {KeyName::F6, "17", '~'},     {KeyName::F7, "18", '~'},     {KeyName::F8, "19", '~'},
    {KeyName::F9, "20", '~'},    {KeyName::F10, "21", '~'},    {KeyName::F11, "23", '~'},    {KeyName::F12, "24", '~'},
};
// clang-format on

// The keys a terminal sends as plain bytes.
struct ByteKey {
  KeyName name;
  std::string_view bytes;
};
constexpr ByteKey kByteKeys[] = {
    {KeyName::Tab, "\t"}, {KeyName::Enter, "\r"}, {KeyName::Backspace, "\x7f"}, {KeyName::Escape, kEscape}};
constexpr std::string_view kShiftTab = "\x1b[Z";

std::string XtermBytes(const XtermKey& key, console::Modifiers modifiers) {
  if (modifiers == 0) return std::string(kEscape) + (key.ss3 ? "O" : "[") + std::string(key.number) + key.final;
  const std::string number = key.number.empty() ? "1" : std::string(key.number);
  return std::string(kEscape) + "[" + number + ";" + std::to_string(kXtermModifierBase + modifiers) + key.final;
}

std::string NamedKeyBytes(KeyName name, console::Modifiers modifiers) {
  for (const XtermKey& key : kXtermKeys)
    if (key.name == name) return XtermBytes(key, modifiers);
  if (name == KeyName::Tab && modifiers == console::kShift) return std::string(kShiftTab);
  for (const ByteKey& key : kByteKeys) {
    if (key.name != name) continue;
    if (modifiers == 0) return std::string(key.bytes);
    if (modifiers == console::kAlt) return std::string(kEscape) + std::string(key.bytes);
  }
  ADD_FAILURE() << "no xterm form for key " << static_cast<int>(name) << " with modifiers " << modifiers;
  return "";
}

// Ctrl with a digit or minus: the control byte of the character Shift types there on the
// US keyboard, as xterm and its kin send it (Ctrl-2 NUL, Ctrl-6 RS, Ctrl-minus US).
char32_t ControlCharacterOf(char32_t character) {
  constexpr std::array<std::pair<char32_t, char32_t>, 3> kShifted = {{{'2', '@'}, {'6', '^'}, {'-', '_'}}};
  for (const auto& [key, shifted] : kShifted)
    if (key == character) return shifted;
  return character;
}

std::string CharacterBytes(char32_t character, console::Modifiers modifiers) {
  std::string bytes;
  console::AppendUtf8(bytes, character);
  if ((modifiers & console::kCtrl) != 0)
    bytes = std::string(1, static_cast<char>(ControlCharacterOf(character) & kControlMask));
  if ((modifiers & console::kAlt) != 0) bytes = std::string(kEscape) + bytes;
  return bytes;
}

// The CP437 code of each glyph the terminal host draws; a blank reads as the space.
std::map<char32_t, std::uint8_t> GlyphCodes() {
  std::map<char32_t, std::uint8_t> codes{{U' ', ' '}};
  for (int code = 1; code <= 255; ++code)
    codes.emplace(console::Cp437ToUnicode(static_cast<std::uint8_t>(code)), static_cast<std::uint8_t>(code));
  return codes;
}

std::optional<int> PcColourOf(const rig::Colour& colour, int colours) {
  for (int pc = 0; pc < colours; ++pc)
    if (rig::PcPaletteColour(pc) == colour) return pc;
  return std::nullopt;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TerminalDriver : public HostDriver {
 public:
  void PlaceFile(const std::string& name, const std::string& bytes) override {
    std::ofstream(scratch_.path() / name, std::ios::binary) << bytes;
  }
  void Start(std::string_view scenario) override {
    terminal_ = std::make_unique<rig::TerminalRig>(rig::LaunchOptions{
        {kShell, "-c", kInDirectory, scratch_.path().string(), CONFORMANCE_PROGRAM_BINARY, std::string(scenario)}});
  }

  void Press(const Key& key) override {
    terminal_->Type(key.name ? NamedKeyBytes(*key.name, key.modifiers) : CharacterBytes(key.character, key.modifiers));
  }
  void RequestBreak() override { terminal_->Type(kBreakByte); }

  bool WaitUntil(const std::function<bool()>& condition) override { return terminal_->WaitUntil(condition); }
  bool WaitForEnd() override { return terminal_->WaitForExit(); }

  ShownScreen Shown() override {
    ShownScreen shown;
    for (int row = 1; row <= console::kRows; ++row)
      for (int col = 1; col <= console::kColumns; ++col) console::PutCell(shown.page, col, row, Read(col, row, shown));
    const rig::CursorState cursor = terminal_->Cursor();
    shown.cursor = {cursor.col, cursor.row};
    return shown;
  }
  SpeakerLog Speaker() override {
    return SpeakerLog{true, std::vector<double>(static_cast<std::size_t>(terminal_->BellCount()), 0)};
  }
  std::map<std::string, std::string> Files() override {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch_.path()))
      files[entry.path().filename().string()] = Contents(entry.path());
    return files;
  }
  // The shell's line goes below the picture; tests/endings_terminal_test.cpp checks where.
  bool KeepsTheCursorAfterTheEnd() const override { return false; }

  std::optional<Ending> Ended() override {
    const std::optional<rig::ProcessEvent> ending = terminal_->Ending();
    if (!ending) return std::nullopt;
    const bool exited = ending->kind == rig::ProcessEvent::Kind::Exited;
    return Ending{exited ? ending->value : -1, terminal_->StandardOutput()};
  }

 private:
  // One cell of libvterm's screen as a PC cell; what has no PC form is noted.
  console::Cell Read(int col, int row, ShownScreen& shown) const {
    const rig::ScreenCell cell = terminal_->Cell(col, row);
    const auto code = glyphCodes_.find(cell.glyph);
    const std::optional<int> foreground = PcColourOf(cell.foreground, 16);
    const std::optional<int> background = PcColourOf(cell.background, 8);
    const bool blank = code != glyphCodes_.end() && code->second == ' ';
    if (code == glyphCodes_.end() || (!foreground && !blank) || !background) {
      shown.unreadable += "(" + std::to_string(col) + ", " + std::to_string(row) +
                          ") is no PC cell: " + rig::Describe(cell.foreground) + " on " +
                          rig::Describe(cell.background) + "\n";
    }
    const std::uint8_t character = code == glyphCodes_.end() ? '?' : code->second;
    return {character, console::MakeAttribute(foreground.value_or(0), background.value_or(0), cell.blink)};
  }

  testing_support::ScratchDirectory scratch_{"conformance"};
  std::unique_ptr<rig::TerminalRig> terminal_;  // ends before its directory goes
  const std::map<char32_t, std::uint8_t> glyphCodes_ = GlyphCodes();
};

std::unique_ptr<HostDriver> MakeTerminalDriver() { return std::make_unique<TerminalDriver>(); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Terminal, HostConformance, testing::Values(HostUnderTest{"Terminal", &MakeTerminalDriver}),
                         HostName);

}  // namespace conformance
