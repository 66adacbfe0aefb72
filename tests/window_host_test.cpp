// The real programs in the window host, on a private X server: keys go in as real X key
// events, and the window's pixels are read back and held against the rasteriser's
// picture of what the same keys give on the scripted host. Every way out, a whole
// appgen run to its saved file, the speaker through SDL's disk audio driver, the
// scaling, and the programs' independence from SDL.
//
// With WINDOW_SCREENSHOTS=<folder> in the environment, the screens are also written
// there as window_*.png (the README's pictures come from docs/).
#include <X11/Xatom.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "colours.h"
#include "disk_audio.h"
#include "generator.h"
#include "key_codes.h"
#include "picture_scale.h"
#include "png_file.h"
#include "rasteriser.h"
#include "scratch_directory.h"
#include "scripted_host.h"
#include "vga_palette.h"
#include "widescroll.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using console::PcKey;
using testing_support::Launch;
using testing_support::RgbPicture;
using testing_support::ScriptedHost;
using testing_support::WindowProgram;
using testing_support::XSession;

constexpr int kBreakStatus = 255;
constexpr const char* kEndedTitle = "has ended";
constexpr const char* kUntypedFileName = "\u2219\u2219-ANSi.APP";  // two placeholders, a hyphen, the base name

// --- Keys, for the window and for the scripted host alike ----------------------------

struct Text {
  std::string text;
};
struct Key {
  std::string keysym;
  PcKey pc;
  std::vector<std::string_view> held = {};
};
struct Break {};
using Step = std::variant<Text, Key, Break>;

const Key kEnter{"Return", {console::kKeyEnter, 0}};
const Key kEscape{"Escape", {console::kKeyEscape, 0}};
const Key kDown{"Down", {0, console::kScanDown}};
const Key kRight{"Right", {0, console::kScanRight}};
const Key kLeft{"Left", {0, console::kScanLeft}};
const Key kBackspace{"BackSpace", {console::kKeyBackspace, 0}};
const Key kCtrlS{"s", {console::kKeyCtrlS, 0}, {"Control_L"}};
const Key kAltS{"s", {0, console::kScanAltS}, {"Alt_L"}};

class KeyScript {
 public:
  KeyScript& Add(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  KeyScript& Type(std::string text) { return Add(Text{std::move(text)}); }

  void Feed(ScriptedHost& host) const {
    for (const Step& step : steps_) {
      if (const auto* text = std::get_if<Text>(&step)) host.Type(text->text);
      if (const auto* key = std::get_if<Key>(&step)) {
        if (key->pc.code == 0)
          host.TypeExtended(key->pc.scan);
        else
          host.TypeCode(key->pc.code);
      }
      if (std::holds_alternative<Break>(step)) host.TypeBreak();
    }
  }

  // The steps not sent yet.
  void Send(WindowProgram& program) {
    for (; sent_ < steps_.size(); ++sent_) {
      const Step& step = steps_[sent_];
      if (const auto* text = std::get_if<Text>(&step)) program.Type(text->text);
      if (const auto* key = std::get_if<Key>(&step)) program.Press(key->keysym, key->held);
      if (std::holds_alternative<Break>(step)) program.Press("Pause", {"Control_L"});
    }
  }

 private:
  std::vector<Step> steps_;
  std::size_t sent_ = 0;
};

// --- What the window should show -----------------------------------------------------

struct Shown {
  console::ScreenImage page{};
  console::CursorPosition cursor{};
  std::uint16_t shape = 0;
  std::string standardOutput;
  std::optional<int> exitCode;  // the program has ended
};

using ProgramFunction = void (*)(console::ConsoleHost&);
void Appgen(console::ConsoleHost& host) { appgen::RunAppgen(host); }
void Widescroll(console::ConsoleHost& host) { widescroll::RunWidescroll(host); }

// The oracle: the same keys on the scripted host.
Shown OnScriptedHost(ProgramFunction program, const KeyScript& keys, console::HostError createError = 0) {
  ScriptedHost host;
  host.createError = createError;
  keys.Feed(host);
  Shown shown;
  try {
    shown.exitCode = ScriptedHost::Run([&] { program(host); });
  } catch (const testing_support::ScriptExhausted&) {
  }
  shown.page = host.presentedPage;
  shown.cursor = host.presentedCursor;
  shown.shape = host.cursorShape;
  shown.standardOutput = host.standardOutput;
  return shown;
}

std::vector<std::uint8_t> Frame(const Shown& shown, console::vga::BlinkPhase phase) {
  std::vector<std::uint8_t> frame(console::vga::kFramePixels);
  console::vga::Rasterise({shown.page, shown.cursor, shown.shape, phase},
                          console::vga::FrameView(frame.data(), console::vga::kFramePixels));
  return frame;
}

// The picture at `multiple` times its size, placed at (left, top) of the window.
bool PictureAt(const RgbPicture& window, const std::vector<std::uint8_t>& frame, int multiple, int left, int top) {
  for (int y = 0; y < console::vga::kFrameHeight * multiple; ++y) {
    for (int x = 0; x < console::vga::kFrameWidth * multiple; ++x) {
      const console::Rgb rgb = console::kVgaPalette[frame[static_cast<std::size_t>(
          y / multiple * console::vga::kFrameWidth + x / multiple)]];
      const std::uint8_t* pixel = window.PixelAt(left + x, top + y);
      if (rgb != console::Rgb{pixel[0], pixel[1], pixel[2]}) return false;
    }
  }
  return true;
}

// In whatever phase the blink counter is.
bool Shows(const RgbPicture& window, const Shown& shown, int multiple = 1, int left = 0, int top = 0) {
  if (window.width < left + console::vga::kFrameWidth * multiple) return false;
  if (window.height < top + console::vga::kFrameHeight * multiple) return false;
  for (const bool cursor : {true, false})
    for (const bool characters : {true, false})
      if (PictureAt(window, Frame(shown, {cursor, characters}), multiple, left, top)) return true;
  return false;
}

// --- The session -------------------------------------------------------------------------

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.Ready()) << "Xvfb did not start"; }

  WindowProgram& Start(const char* binary, std::vector<std::string> environment = {}) {
    environment.push_back("SDL_AUDIODRIVER=dummy");
    program_ = std::make_unique<WindowProgram>(session_, Launch{{binary, "--window"}, folder_.string(), environment});
    EXPECT_TRUE(program_->AwaitWindow()) << binary << " opened no window";
    return *program_;
  }

  // Sends what `keys` has not sent yet and waits for the window to show what the
  // scripted host shows after all of them.
  ::testing::AssertionResult SendAndExpect(ProgramFunction program, KeyScript& keys, const std::string& screenshot = "",
                                           console::HostError createError = 0) {
    keys.Send(*program_);
    const Shown shown = OnScriptedHost(program, keys, createError);
    if (!program_->AwaitPicture([&](const RgbPicture& window) { return Shows(window, shown); })) {
      const std::string capture = ::testing::TempDir() + "/window_host_test_" + std::to_string(getpid()) + ".png";
      testing_support::WritePng(capture, program_->Capture());
      return ::testing::AssertionFailure() << "the window never showed the scripted host's picture; it shows "
                                           << capture << ", titled \"" << program_->Title() << "\"";
    }
    SaveScreenshot(screenshot);
    return ::testing::AssertionSuccess();
  }

  void SaveScreenshot(const std::string& name) const {
    const char* folder = std::getenv("WINDOW_SCREENSHOTS");
    if (folder == nullptr || name.empty()) return;
    EXPECT_TRUE(testing_support::WritePng(std::string(folder) + "/window_" + name + ".png", program_->Capture()));
  }

  // A key after the end closes the window; the exit status is the program's.
  std::optional<int> DismissAndAwaitExit() {
    EXPECT_TRUE(program_->AwaitTitle(kEndedTitle)) << program_->Title();
    program_->Press("space");
    return program_->AwaitExit();
  }

  XSession session_;
  testing_support::ScratchDirectory scratch_{"window_host_test"};
  const fs::path& folder_ = scratch_.path();
  std::unique_ptr<WindowProgram> program_;
};

TEST_F(WindowHostTest, WidescrollScrollsWithTheArrowsAndEndsOnEscAfterAKey) {
  Start(WIDESCROLL_BINARY);
  KeyScript keys;
  EXPECT_TRUE(SendAndExpect(Widescroll, keys, "widescroll_window0"));
  EXPECT_TRUE(SendAndExpect(Widescroll, keys.Add(kRight).Add(kRight)));
  EXPECT_TRUE(SendAndExpect(Widescroll, keys.Add(Key{"Tab", {console::kKeyTab, 0}}), "widescroll_window8"));
  EXPECT_TRUE(SendAndExpect(Widescroll, keys.Add(kLeft)));
  EXPECT_TRUE(SendAndExpect(Widescroll, keys.Add(kEscape)));
  EXPECT_TRUE(program_->AwaitTitle(kEndedTitle)) << program_->Title();
  for (const char* modifier : {"Shift_L", "Control_L", "Alt_L", "Alt_R"})
    EXPECT_TRUE(program_->PressAndAwaitHandled(modifier)) << modifier << " alone, as in Alt-Tab, closed the window";
  EXPECT_EQ(DismissAndAwaitExit(), 0);
  EXPECT_EQ(program_->StandardOutput(), "");
}

// appgen_run_test's first run, typed into the window: the saved file is byte for byte
// the golden file the scripted host's run saves.
TEST_F(WindowHostTest, AppgenFromTheMenuToTheSavedFile) {
  Start(APPGEN_BINARY);
  KeyScript keys;
  EXPECT_TRUE(SendAndExpect(Appgen, keys, "kind_menu"));
  EXPECT_TRUE(SendAndExpect(Appgen, keys.Add(kDown).Add(kDown).Add(kDown)));
  EXPECT_TRUE(SendAndExpect(Appgen, keys.Add(kEnter)));
  const std::vector<std::pair<int, std::vector<Step>>> firstPass = {
      {0, {Text{"kip sarn"}}},
      {1, {Text{"ks"}}},
      {2, {Text{"MACDONALD"}}},
      {3, {Text{"o'neil"}}},
      {4, {Text{"555x1234567"}}},
      {5, {Text{"800555"}, kBackspace, Text{"6000"}}},
      {6, {Text{"ny"}}},
      {8, {Text{"4you"}}},
      {9, {Text{"c++ and pascal"}}},
      {12, {Text{"widescroll"}}},
      {20, {Text{"kip sarn"}}},
      {21, {Text{"212"}}},
      {25, {Text{"hello world, this is a long comment line"}}},
  };
  constexpr int kCoderFields = 32;
  for (int field = 0; field < kCoderFields; ++field) {
    for (const auto& [at, steps] : firstPass)
      if (at == field)
        for (const Step& step : steps) keys.Add(step);
    keys.Add(kEnter);
  }
  EXPECT_TRUE(SendAndExpect(Appgen, keys, "form_filled"));
  keys.Type("Quill").Add(kEnter).Type("q").Add(kEnter).Type("ab").Add(kEnter).Type("Z");
  EXPECT_TRUE(SendAndExpect(Appgen, keys));
  EXPECT_TRUE(SendAndExpect(Appgen, keys.Add(kCtrlS), "exit_screen"));
  EXPECT_EQ(DismissAndAwaitExit(), 0);

  std::ifstream saved(folder_ / "QS-CoDER.app", std::ios::binary);
  std::ifstream golden(fs::path(SOURCE_DIR) / "tests/fixtures/appgen_run/CoderDownThreeTimes.app", std::ios::binary);
  const std::vector<char> savedBytes{std::istreambuf_iterator<char>(saved), {}};
  const std::vector<char> goldenBytes{std::istreambuf_iterator<char>(golden), {}};
  EXPECT_FALSE(goldenBytes.empty());
  EXPECT_EQ(savedBytes, goldenBytes);
}

// In a text field the arrow, navigation and function keys type the characters of
// their scan codes, so what they type shows which code came; Alt-S saves.
TEST_F(WindowHostTest, KeysByTheirPlaceGiveThePcsCodes) {
  Start(APPGEN_BINARY);
  KeyScript keys;
  keys.Add(kEnter);
  keys.Add(kLeft).Add(Key{"Home", {0, 71}}).Add(Key{"F1", {0, 59}}).Add(Key{"KP_Up", {0, console::kScanUp}});
  keys.Add(Key{"1", {0, 120}, {"Alt_L"}}).Add(Key{"Delete", {0, 83}}).Add(Key{"Next", {0, 81}});
  keys.Type(" Ab!").Add(Key{"a", {1, 0}, {"Control_L"}});
  EXPECT_TRUE(SendAndExpect(Appgen, keys));
  EXPECT_TRUE(SendAndExpect(Appgen, keys.Add(kAltS)));
  EXPECT_EQ(DismissAndAwaitExit(), 0);
  EXPECT_TRUE(fs::exists(folder_ / kUntypedFileName));
}

TEST_F(WindowHostTest, CtrlBreakEndsTheProgramWithCaretC) {
  Start(APPGEN_BINARY);
  KeyScript keys;
  EXPECT_TRUE(SendAndExpect(Appgen, keys.Add(kEnter).Type("ab")));
  EXPECT_TRUE(SendAndExpect(Appgen, keys.Add(Break{})));
  EXPECT_EQ(DismissAndAwaitExit(), kBreakStatus);
}

TEST_F(WindowHostTest, ClosingTheWindowIsABreakRequestAndEndsAtOnce) {
  Start(WIDESCROLL_BINARY);
  KeyScript keys;
  EXPECT_TRUE(SendAndExpect(Widescroll, keys));
  program_->Close();
  EXPECT_EQ(program_->AwaitExit(), kBreakStatus);
  EXPECT_EQ(program_->StandardOutput(), "");
}

// --- Signals ---------------------------------------------------------------------------

struct SignalCase {
  const char* name;
  int signal;
  bool breaks;  // a break request
};
const std::vector<SignalCase> kBreakSignalCases = {
    {"SIGHUP", SIGHUP, true}, {"SIGINT", SIGINT, true}, {"SIGTERM", SIGTERM, true}, {"SIGQUIT", SIGQUIT, true}};
const std::vector<SignalCase> kSaveSignalCases = {{"SIGHUP", SIGHUP, true},
                                                  {"SIGQUIT", SIGQUIT, true},
                                                  {"SIGUSR1", SIGUSR1, false},
                                                  {"SIGALRM", SIGALRM, false},
                                                  {"SIGRTMIN", SIGRTMIN, false}};

// The names of the files created in a folder, as they come.
class FolderWatch {
 public:
  explicit FolderWatch(const fs::path& folder) : fd_(inotify_init1(IN_CLOEXEC)) {
    inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  ~FolderWatch() { close(fd_); }

  // False when none whose name ends so comes within a generous limit.
  bool AwaitCreated(std::string_view suffix) const {
    constexpr int kLimitMs = 30000;
    alignas(inotify_event) char buffer[4096];
    pollfd ready{fd_, POLLIN, 0};
    while (poll(&ready, 1, kLimitMs) == 1) {
      const ssize_t count = read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && std::string_view(event->name).ends_with(suffix)) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }

 private:
  int fd_;
};

std::vector<std::string> TemporaryFilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".tmp") names.push_back(entry.path().filename().string());
  return names;
}

// As the terminal host: a break request, and the window goes at once, as when closed.
TEST_F(WindowHostTest, HupIntTermAndQuitAreBreakRequestsThatEndTheWindowAtOnce) {
  for (const SignalCase& c : kBreakSignalCases) {
    SCOPED_TRACE(c.name);
    Start(WIDESCROLL_BINARY);
    KeyScript keys;
    EXPECT_TRUE(SendAndExpect(Widescroll, keys));
    kill(program_->Pid(), c.signal);
    EXPECT_EQ(program_->AwaitExit(), kBreakStatus);
  }
}

// The signal comes as soon as the save's temporary file is there. A break request lets
// the save end; any other signal removes the file and ends the program as it would have.
// A save quicker than the signal is tried again.
TEST_F(WindowHostTest, ASignalInTheMiddleOfASaveLeavesNoTemporaryFile) {
  constexpr int kAttempts = 10;
  const fs::path saved = folder_ / kUntypedFileName;
  for (const SignalCase& c : kSaveSignalCases) {
    SCOPED_TRACE(c.name);
    bool inTheMiddle = false;
    for (int attempt = 0; attempt < kAttempts && !inTheMiddle; ++attempt) {
      fs::remove(saved);
      Start(APPGEN_BINARY);
      KeyScript keys;
      EXPECT_TRUE(SendAndExpect(Appgen, keys.Add(kEnter)));
      const FolderWatch watch(folder_);
      keys.Add(kCtrlS).Send(*program_);
      ASSERT_TRUE(watch.AwaitCreated(".tmp"));
      kill(program_->Pid(), c.signal);
      if (c.breaks) {
        // appgen reads no key and writes no text after a save, so it never sees the
        // request: it ends as the save has it.
        EXPECT_EQ(program_->AwaitExit(), 0) << "the end waits for no key";
        EXPECT_TRUE(fs::exists(saved)) << "the save ends first";
      } else {
        EXPECT_EQ(program_->AwaitExit(), 128 + c.signal);
      }
      EXPECT_EQ(TemporaryFilesIn(folder_), std::vector<std::string>{});
      inTheMiddle = c.breaks || !fs::exists(saved);
    }
    EXPECT_TRUE(inTheMiddle) << "every save ended before the signal came";
  }
}

// The save reads the screen back to its last cell and leaves the cursor there, at (79, 25).
// DOS's report starts there: "Ru" fills the row, the rest wraps onto a new row as the
// page scrolls up, and the line feed scrolls once more. All in light grey on black.
Shown WithReportFromTheLastRow(Shown shown) {
  EXPECT_EQ(shown.cursor, (console::CursorPosition{79, 25}));
  const std::string report = shown.standardOutput.substr(0, shown.standardOutput.find('\r'));
  console::ScreenImage page{};
  for (int row = 1; row <= console::kRows; ++row)
    for (int col = 1; col <= console::kColumns; ++col)
      console::PutCell(page, col, row, {' ', console::kLightGreyOnBlack});
  std::copy(shown.page.begin() + 2 * console::kRowBytes, shown.page.end(), page.begin());
  const auto put = [&](int col, int row, char ch) {
    console::PutCell(page, col, row, {static_cast<std::uint8_t>(ch), console::kLightGreyOnBlack});
  };
  put(79, 23, report[0]);
  put(80, 23, report[1]);
  for (std::size_t at = 2; at < report.size(); ++at) put(static_cast<int>(at) - 1, 24, report[at]);
  shown.page = page;
  shown.cursor = {1, 25};
  return shown;
}

// A directory where the file should go: the report goes to standard output, onto the
// screen at the cursor, and into the window's title.
TEST_F(WindowHostTest, ARunTimeErrorIsReportedOnStandardOutputOnTheScreenAndInTheTitle) {
  fs::create_directory(folder_ / kUntypedFileName);
  Start(APPGEN_BINARY);
  KeyScript keys;
  keys.Add(kEnter).Add(kCtrlS);
  keys.Send(*program_);
  const Shown shown = WithReportFromTheLastRow(OnScriptedHost(Appgen, keys, EISDIR));
  EXPECT_TRUE(program_->AwaitPicture([&](const RgbPicture& window) { return Shows(window, shown); }))
      << "the report is not on the screen at the cursor";
  SaveScreenshot("run_time_error");
  EXPECT_TRUE(program_->AwaitTitle("has ended: Runtime error 005 at 0001:0042. Press a key")) << program_->Title();
  EXPECT_EQ(DismissAndAwaitExit(), shown.exitCode);
  EXPECT_EQ(program_->StandardOutput(), shown.standardOutput);
  EXPECT_EQ(program_->StandardOutput(), "Runtime error 005 at 0001:0042.\r\n");
}

// The window's icon as the window manager finds it: 64 x 64, the desktop icon's colours.
TEST_F(WindowHostTest, TheWindowCarriesTheDesktopIcon) {
  Start(WIDESCROLL_BINARY);
  Display* x = session_.Connection();
  std::vector<unsigned long> icon;
  const auto read = [&] {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, program_->Id(), XInternAtom(x, "_NET_WM_ICON", False), 0, 1 << 16, False, XA_CARDINAL,
                           &type, &format, &count, &left, &data) != Success)
      return false;
    if (data != nullptr) {
      icon.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
      XFree(data);
    }
    return !icon.empty();
  };
  ASSERT_TRUE(testing_support::AwaitCondition(read)) << "no icon on the window";
  ASSERT_EQ(icon.size(), 2u + 64 * 64) << "one 64 x 64 icon";
  EXPECT_EQ(icon[0], 64u);
  EXPECT_EQ(icon[1], 64u);
  const auto pixel = [&](int px, int py) { return icon[2 + static_cast<std::size_t>(py * 64 + px)] & 0xFFFFFFFFu; };
  EXPECT_EQ(pixel(0, 0), 0u) << "transparent around the screen";
  EXPECT_EQ(pixel(2, 8), 0u) << "the frame's rounded corner";
  EXPECT_EQ(pixel(3, 30), 0xFF555555u) << "the frame";
  EXPECT_EQ(pixel(8, 14), 0xFF000000u) << "the screen";
  EXPECT_EQ(pixel(16, 18), 0xFF55FF55u) << "the V";
  EXPECT_EQ(pixel(30, 44), 0xFF00AA00u) << "the V's shade";
  EXPECT_EQ(pixel(44, 49), 0xFFAAAAAAu) << "the cursor";
}

// --- Scaling ---------------------------------------------------------------------------

// Black around the largest 4:3 rectangle, and in it the picture as the scaler draws it
// for that size (its evenness is vga_picture_scale_test's).
bool FourByThreeIn(const RgbPicture& window, const Shown& shown) {
  const int width = std::min(window.width, window.height * 4 / 3);
  const int height = width * 3 / 4;
  const int left = (window.width - width) / 2;
  const int top = (window.height - height) / 2;
  for (int y = 0; y < window.height; ++y)
    for (int x = 0; x < window.width; ++x) {
      const bool inside = x >= left && x < left + width && y >= top && y < top + height;
      const std::uint8_t* pixel = window.PixelAt(x, y);
      if (!inside && (pixel[0] | pixel[1] | pixel[2]) != 0) return false;
    }
  const console::vga::PictureScale scale(width, height);
  std::vector<std::uint32_t> scaled(static_cast<std::size_t>(width * height));
  for (const bool cursor : {true, false})
    for (const bool characters : {true, false}) {
      const std::vector<std::uint8_t> frame = Frame(shown, {cursor, characters});
      scale.Draw(console::vga::ConstFrameView(frame.data(), frame.size()), {0, 0, width, height}, {16, 8, 0, 0},
                 scaled.data(), width);
      bool same = true;
      for (int y = 0; y < height && same; ++y)
        for (int x = 0; x < width && same; ++x) {
          const std::uint8_t* pixel = window.PixelAt(left + x, top + y);
          const std::uint32_t rgb = std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
          same = rgb == scaled[static_cast<std::size_t>(y * width + x)];
        }
      if (same) return true;
    }
  return false;
}

// On a screen of 1600 x 1000 the window starts at twice the picture's size.
TEST(WindowHostScaling, ThePictureScalesByWholeMultiplesPixelForPixelOrToFourByThreeSmoothly) {
  XSession session(1600, 1000);
  ASSERT_TRUE(session.Ready());
  WindowProgram program(
      session, Launch{{APPGEN_BINARY, "--window"}, fs::temp_directory_path().string(), {"SDL_AUDIODRIVER=dummy"}});
  ASSERT_TRUE(program.AwaitWindow());
  KeyScript keys;
  const Shown menu = OnScriptedHost(Appgen, keys);
  const auto at = [&](int width, int height, int multiple) {
    return [=, &menu](const RgbPicture& window) {
      return window.width == width && window.height == height &&
             Shows(window, menu, multiple, (width - 720 * multiple) / 2, (height - 400 * multiple) / 2);
    };
  };
  EXPECT_TRUE(program.AwaitPicture(at(1440, 800, 2))) << "the start: the largest whole multiple that fits";
  program.PlaceAt(1000, 700);
  EXPECT_TRUE(program.AwaitPicture(at(1000, 700, 1))) << "one whole multiple, centred";
  program.PlaceAt(1500, 850);
  EXPECT_TRUE(program.AwaitPicture(at(1500, 850, 2))) << "two whole multiples, centred";
  program.Press("Return", {"Control_L", "Alt_L"});
  EXPECT_TRUE(program.AwaitPicture([&](const RgbPicture& window) { return FourByThreeIn(window, menu); }))
      << "4:3, smoothly scaled";
  if (const char* folder = std::getenv("WINDOW_SCREENSHOTS")) {
    EXPECT_TRUE(testing_support::WritePng(std::string(folder) + "/window_four_by_three.png", program.Capture()));
  }
  program.Press("Return", {"Control_L", "Alt_L"});
  EXPECT_TRUE(program.AwaitPicture(at(1500, 850, 2))) << "back to whole multiples";
  program.Press("Return", {"Alt_L"});
  EXPECT_TRUE(program.AwaitPicture(at(1600, 1000, 2))) << "full screen with no window manager: the window fills it";
  program.Press("Return", {"Alt_L"});
  EXPECT_TRUE(program.AwaitPicture(at(1500, 850, 2))) << "and goes back";
  // A window manager says it runs, and the test does its part.
  Display* x = session.Connection();
  const Window manager = program.Id();
  XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&manager), 1);
  XSync(x, False);
  program.Press("Return", {"Alt_L"});
  EXPECT_TRUE(program.AwaitFullScreenRequest()) << "asked of the window manager";
  program.PlaceAt(1600, 1000);
  EXPECT_TRUE(program.AwaitPicture(at(1600, 1000, 2))) << "full screen";
  keys.Add(kDown);
  keys.Send(program);
  const Shown down = OnScriptedHost(Appgen, keys);
  EXPECT_TRUE(program.AwaitPicture([&](const RgbPicture& window) { return Shows(window, down, 2, 80, 100); }))
      << "the keys go to the program, not to the window";
}

// --- The speaker ---------------------------------------------------------------------------

// widescroll's beep at the left end: 500.08 Hz for 125 ms, counted in the samples SDL's
// disk driver writes (48000 a second, 32-bit float, as the host asks for).
TEST_F(WindowHostTest, TheSpeakerSoundsWidescrollsEndBeepAsThePcDid) {
  constexpr double kRate = 48000;
  constexpr float kHalfLevel = 0.125f;
  const fs::path audio = folder_ / "speaker.raw";
  program_ = std::make_unique<WindowProgram>(session_,
                                             Launch{{WIDESCROLL_BINARY, "--window"},
                                                    folder_.string(),
                                                    {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio.string()}});
  ASSERT_TRUE(program_->AwaitWindow());
  KeyScript keys;
  EXPECT_TRUE(SendAndExpect(Widescroll, keys.Add(kLeft)));
  EXPECT_TRUE(SendAndExpect(Widescroll, keys.Add(kEscape)));
  EXPECT_EQ(DismissAndAwaitExit(), 0);

  const std::vector<float> samples = testing_support::ReadDiskAudio(audio.string());
  std::vector<std::size_t> loud;
  std::vector<std::size_t> rising;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (std::abs(samples[i]) >= kHalfLevel) loud.push_back(i);
    if (samples[i - 1] < 0 && samples[i] > 0) rising.push_back(i);  // the silence after is 0, not a crossing
  }
  ASSERT_GE(rising.size(), 2u);
  ASSERT_FALSE(loud.empty());
  const double hz =
      static_cast<double>(rising.size() - 1) * kRate / static_cast<double>(rising.back() - rising.front());
  EXPECT_NEAR(hz, 500.08, 0.2);
  EXPECT_NEAR(static_cast<double>(loud.back() - loud.front()) / kRate * 1000, 125.0, 2.0);
  const std::size_t halfPeriod = 48;
  for (std::size_t i = 1; i < loud.size(); ++i) EXPECT_LE(loud[i] - loud[i - 1], halfPeriod) << "one beep, no gap";
  // The level the page's beep is held to (tests/browser/widescroll_page.test.js).
  double energy = 0;
  for (std::size_t i = loud.front(); i <= loud.back(); ++i) energy += double{samples[i]} * samples[i];
  const double rms = std::sqrt(energy / static_cast<double>(loud.back() - loud.front() + 1));
  EXPECT_NEAR(20 * std::log10(rms / 0.25), 0, 0.5) << "root mean square " << rms;
}

// --- Without a window ---------------------------------------------------------------------------

std::string CommandOutput(const std::string& command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  std::string out;
  char chunk[4096];
  std::size_t count = 0;
  while (pipe && (count = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0) out.append(chunk, count);
  return out;
}

TEST(WindowHostModule, TheProgramsThemselvesLinkNoSdl) {
  for (const char* binary : {APPGEN_BINARY, WIDESCROLL_BINARY}) {
    const std::string libraries = CommandOutput(std::string("ldd ") + binary);
    EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("SDL"), std::string::npos) << binary << " links SDL:\n" << libraries;
  }
}

std::size_t LinesIn(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A program without its window module, or without a display, says so in one line; one
// with neither a display nor a terminal names both.
TEST(WindowHostModule, WithoutAWindowTheProgramSaysSoAndEndsWithStatusOne) {
  const testing_support::ScratchDirectory scratch("window_alone");
  const fs::path& alone = scratch.path();
  fs::copy_file(APPGEN_BINARY, alone / "appgen");
  const std::string withoutModule = CommandOutput((alone / "appgen").string() + " --window 2>&1; echo status $?");
  EXPECT_EQ(withoutModule.find("appgen: cannot open a window"), 0u) << withoutModule;
  EXPECT_EQ(LinesIn(withoutModule), 2u) << "one line, then the status:\n" << withoutModule;
  EXPECT_NE(withoutModule.find("status 1"), std::string::npos) << withoutModule;
  const std::string withoutDisplay =
      CommandOutput(std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ") + APPGEN_BINARY +
                    " --window 2>&1; echo status $?");
  EXPECT_EQ(withoutDisplay.find("appgen: cannot open a window: there is no display"), 0u) << withoutDisplay;
  EXPECT_EQ(LinesIn(withoutDisplay), 2u) << "one line, then the status:\n" << withoutDisplay;
  EXPECT_NE(withoutDisplay.find("status 1"), std::string::npos) << withoutDisplay;
  const std::string withNeither = CommandOutput(std::string("setsid -w env -u DISPLAY -u WAYLAND_DISPLAY ") +
                                                APPGEN_BINARY + " </dev/null 2>&1; echo status $?");
  EXPECT_EQ(withNeither,
            "appgen: there is no terminal to run in and no display for a window; run appgen in a "
            "terminal\nstatus 1\n");
}

}  // namespace
