// The conformance suite on the browser host. Each scenario runs on the conformance page
// (conformance_program built for the browser) in headless Chromium, which
// tests/browser/conformance_helper.js works for this driver, a command a line over a pipe.
// The screen is read back from the canvas's pixels, at the phases of the blink counter;
// the speaker from the page's Web Audio calls; the files from the browser's downloads.
//
// The web build's tests run this program and say where the helper is
// (BROWSER_CONFORMANCE_HELPER, with NODE, NODE_PATH, WEB_DIR, CONFORMANCE_DIR and CHROMIUM).
// Without it there is no browser to run on, and the program has no cases.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <thread>

#include "host_conformance.h"
#include "vga_page_reader.h"

extern char** environ;

namespace conformance {

namespace {

using console::KeyName;

constexpr const char* kHelperVariable = "BROWSER_CONFORMANCE_HELPER";
constexpr std::chrono::seconds kTimeout{10};
constexpr std::chrono::milliseconds kPollEvery{50};
constexpr std::size_t kPhases = 4;  // the cursor on and off, the blinking characters on and off
constexpr int kPictureRounds = 3;

std::string FromBase64(std::string_view text) {
  static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (const char digit : text) {
    const std::size_t value = kDigits.find(digit);
    if (value == std::string_view::npos) continue;  // the padding
    bits = (bits << 6) | static_cast<unsigned>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return bytes;
}

// The helper: node running conformance_helper.js, one for the whole test program.
class Helper {
 public:
  Helper() {
    int toHelper[2];
    int fromHelper[2];
    if (pipe(toHelper) != 0 || pipe(fromHelper) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toHelper[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromHelper[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, toHelper[1]);
    posix_spawn_file_actions_addclose(&actions, fromHelper[0]);
    const char* node = std::getenv("NODE");
    std::string script = std::getenv(kHelperVariable);
    std::vector<char*> arguments{const_cast<char*>(node), script.data(), nullptr};
    if (posix_spawn(&helper_, node, &actions, nullptr, arguments.data(), environ) != 0)
      throw std::runtime_error("cannot start the helper");
    posix_spawn_file_actions_destroy(&actions);
    close(toHelper[0]);
    close(fromHelper[1]);
    commands_ = fdopen(toHelper[1], "w");
    answers_ = fdopen(fromHelper[0], "r");
  }
  ~Helper() {
    std::fputs("quit\n", commands_);
    std::fclose(commands_);
    std::fclose(answers_);
    waitpid(helper_, nullptr, 0);
  }

  // Sends the command and returns the first line of its answer.
  std::string Ask(const std::string& command) {
    std::fputs((command + "\n").c_str(), commands_);
    std::fflush(commands_);
    return Line();
  }
  std::string Line() {
    std::string line;
    for (int ch = std::fgetc(answers_); ch != '\n'; ch = std::fgetc(answers_)) {
      if (ch == EOF) throw std::runtime_error("the helper ended");
      line.push_back(static_cast<char>(ch));
    }
    return line;
  }

 private:
  pid_t helper_ = 0;
  std::FILE* commands_ = nullptr;
  std::FILE* answers_ = nullptr;
};

Helper& TheHelper() {
  static Helper helper;
  return helper;
}

// The key as puppeteer names it, then the shift keys to hold.
std::string KeyCommand(const Key& key) {
  // clang-format off
  static const std::map<KeyName, std::string> kNames = {
      {KeyName::Up, "ArrowUp"}, {KeyName::Down, "ArrowDown"}, {KeyName::Right, "ArrowRight"},
      {KeyName::Left, "ArrowLeft"}, {KeyName::Home, "Home"}, {KeyName::End, "End"},
      {KeyName::PageUp, "PageUp"}, {KeyName::PageDown, "PageDown"}, {KeyName::Insert, "Insert"},
      {KeyName::Delete, "Delete"}, {KeyName::F1, "F1"}, {KeyName::F2, "F2"}, {KeyName::F3, "F3"},
      {KeyName::F4, "F4"}, {KeyName::F5, "F5"}, {KeyName::F6, "F6"}, {KeyName::F7, "F7"},
      {KeyName::F8, "F8"}, {KeyName::F9, "F9"}, {KeyName::F10, "F10"}, {KeyName::F11, "F11"},
      {KeyName::F12, "F12"}, {KeyName::Tab, "Tab"}, {KeyName::Enter, "Enter"},
      {KeyName::Backspace, "Backspace"}, {KeyName::Escape, "Escape"},
  };
  // clang-format on
  std::string command = "press ";
  if (key.name) {
    command += kNames.at(*key.name);
  } else if (key.character == ' ') {
    command += "Space";
  } else if (key.character == '-') {
    command += "Minus";  // puppeteer's "-" is the keypad's
  } else {
    command.push_back(static_cast<char>(key.character));
  }
  if (key.modifiers & console::kShift) command += " Shift";
  if (key.modifiers & console::kAlt) command += " Alt";
  if (key.modifiers & console::kCtrl) command += " Control";
  return command;
}

// The canvas now and at the next blink edges, as the helper takes them.
void AddPictures(std::vector<testing_support::VgaPicture>& pictures) {
  Helper& helper = TheHelper();
  const int count = std::stoi(helper.Ask("frames"));
  for (int at = 0; at < count; ++at) {
    const std::string line = helper.Line();
    const std::size_t space = line.find(' ');
    const std::chrono::duration<double, std::milli> drawnAt(std::stod(line.substr(0, space)));
    const std::string rgba = FromBase64(std::string_view(line).substr(space + 1));
    pictures.push_back({std::vector<std::uint8_t>(rgba.begin(), rgba.end()),
                        console::vga::BlinkPhaseAt(std::chrono::duration_cast<console::vga::Nanoseconds>(drawnAt))});
  }
}

bool EveryPhaseIn(const std::vector<testing_support::VgaPicture>& pictures) {
  std::set<std::pair<bool, bool>> phases;
  for (const testing_support::VgaPicture& picture : pictures)
    phases.insert({picture.phase.cursorShown, picture.phase.charactersShown});
  return phases.size() == kPhases;
}

class BrowserDriver : public HostDriver {
 public:
  // The program's directory is where the user keeps the downloads: a download takes the
  // place of the file of its name.
  void PlaceFile(const std::string& name, const std::string& bytes) override { placed_[name] = bytes; }
  void Start(std::string_view scenario) override { TheHelper().Ask("start " + std::string(scenario)); }

  void Press(const Key& key) override { TheHelper().Ask(KeyCommand(key)); }
  void RequestBreak() override { TheHelper().Ask("break"); }

  bool WaitUntil(const std::function<bool()>& condition) override {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(kPollEvery);
    }
    return true;
  }
  bool WaitForEnd() override {
    return WaitUntil([&] { return Ended().has_value(); });
  }

  // The canvas at the blink phases it takes: a busy browser can draw one late enough to
  // miss a phase, and then the next edges are asked for too.
  ShownScreen Shown() override {
    std::vector<testing_support::VgaPicture> pictures;
    for (int round = 0; round < kPictureRounds; ++round) {
      const std::size_t before = pictures.size();
      AddPictures(pictures);
      if (pictures.size() - before < kPhases || EveryPhaseIn(pictures)) break;
    }
    const testing_support::VgaPage read = testing_support::ReadVgaPage(pictures);
    return ShownScreen{read.page, read.cursor, read.unreadable};
  }
  SpeakerLog Speaker() override {
    SpeakerLog log;
    const std::string line = TheHelper().Ask("speaker");
    for (std::size_t at = 0; at < line.size();) {
      std::size_t used = 0;
      log.sounds.push_back(std::stod(line.substr(at), &used));
      at += used;
    }
    return log;
  }
  std::map<std::string, std::string> Files() override {
    Helper& helper = TheHelper();
    std::map<std::string, std::string> files = placed_;
    const int count = std::stoi(helper.Ask("files"));
    for (int at = 0; at < count; ++at) {
      const std::string line = helper.Line();
      const std::size_t space = line.find(' ');
      files[FromBase64(line.substr(0, space))] = FromBase64(line.substr(space + 1));
    }
    return files;
  }
  bool DrawsStandardOutput() const override { return true; }
  std::optional<Ending> Ended() override {
    const std::string answer = TheHelper().Ask("ended");
    if (answer == "running") return std::nullopt;
    const std::size_t space = answer.find(' ');
    return Ending{std::stoi(answer.substr(0, space)), FromBase64(answer.substr(space + 1))};
  }

 private:
  std::map<std::string, std::string> placed_;
};

std::unique_ptr<HostDriver> MakeBrowserDriver() { return std::make_unique<BrowserDriver>(); }

std::vector<HostUnderTest> BrowserHost() {
  if (std::getenv(kHelperVariable) == nullptr) return {};
  return {HostUnderTest{"Browser", &MakeBrowserDriver}};
}

}  // namespace

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HostConformance);
INSTANTIATE_TEST_SUITE_P(Browser, HostConformance, testing::ValuesIn(BrowserHost()), HostName);

}  // namespace conformance
