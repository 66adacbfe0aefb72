// The conformance suite on the scripted host. The program runs on a thread of its own,
// as on a real host, and waits in ReadKey for the keys the suite presses; the suite
// looks whenever the program waits for a key or has ended.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "host_conformance.h"
#include "pc_keyboard.h"
#include "scenarios.h"
#include "scripted_host.h"

namespace conformance {

namespace {

using console::PcKey;
using testing_support::EventKind;
using testing_support::HostEvent;

constexpr std::chrono::seconds kTimeout{10};

// Thrown into the program's thread when the driver goes before the program ended.
struct DriverGone {};

// The scripted host with a live keyboard: keys come from another thread while the
// program runs, and a break request stores its flag at once.
class LiveScriptedHost : public testing_support::ScriptedHost {
 public:
  void CatchBreakRequests(std::atomic<bool>* flag) override { breakFlag_ = flag; }
  PcKey WaitKey() override {
    std::unique_lock lock(mutex_);
    while (keys_.empty() && !gone_) {
      waiting_ = true;
      changed_.notify_all();
      changed_.wait(lock);
    }
    if (gone_) throw DriverGone{};
    const PcKey key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void DiscardQueuedKeys() override {
    const std::lock_guard lock(mutex_);
    keys_.clear();
  }

  void Feed(PcKey key, bool isBreak = false) {
    const std::lock_guard lock(mutex_);
    if (isBreak && breakFlag_ != nullptr) breakFlag_->store(true);
    keys_.push_back(key);
    waiting_ = false;
    changed_.notify_all();
  }
  void NoteEnd(int exitCode) {
    const std::lock_guard lock(mutex_);
    exitCode_ = exitCode;
    changed_.notify_all();
  }
  void Leave() {
    const std::lock_guard lock(mutex_);
    gone_ = true;
    changed_.notify_all();
  }
  // True once the program waits for a key with none queued, or has ended.
  bool WaitForRest() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kTimeout, [&] { return waiting_ || exitCode_.has_value(); });
  }
  bool WaitForEnd() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kTimeout, [&] { return exitCode_.has_value(); });
  }
  std::optional<int> ExitCode() {
    const std::lock_guard lock(mutex_);
    return exitCode_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<PcKey> keys_;
  std::atomic<bool>* breakFlag_ = nullptr;
  bool waiting_ = false;
  bool gone_ = false;
  std::optional<int> exitCode_;
};

// The PC keys a key gives, as the PC keyboard table has them.
PcKey PcKeyOf(const Key& key) {
  std::optional<PcKey> pc;
  if (key.name) {
    pc = console::PcKeyFor(*key.name, key.modifiers);
  } else if ((key.modifiers & console::kAlt) != 0) {
    if (const auto scan = console::AltScanCode(key.character)) pc = PcKey{0, *scan};
  } else if ((key.modifiers & console::kCtrl) != 0) {
    if (const auto code = console::ControlByteFor(key.character))
      pc = *code == 0 ? console::kCtrlAtKey : PcKey{*code, 0};
  } else {
    pc = PcKey{static_cast<std::uint8_t>(key.character), 0};
  }
  EXPECT_TRUE(pc) << "the PC keyboard has no such key";
  return pc.value_or(PcKey{});
}

class ScriptedDriver : public HostDriver {
 public:
  ~ScriptedDriver() override {
    host_.Leave();
    if (program_.joinable()) program_.join();
  }

  void PlaceFile(const std::string& name, const std::string& bytes) override {
    host_.files[name] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }
  void Start(std::string_view scenario) override {
    const console::Program run = ScenarioNamed(scenario);
    ASSERT_NE(run, nullptr) << scenario;
    program_ = std::thread([this, run] {
      try {
        run(host_);
      } catch (const testing_support::ProgramEnded& ended) {
        host_.NoteEnd(ended.exitCode);
      } catch (const DriverGone&) {
      }
    });
  }

  void Press(const Key& key) override { host_.Feed(PcKeyOf(key)); }
  void RequestBreak() override { host_.Feed(console::kBreakKey, true); }

  bool WaitUntil(const std::function<bool()>& condition) override { return host_.WaitForRest() && condition(); }
  bool WaitForEnd() override { return host_.WaitForEnd(); }

  ShownScreen Shown() override { return ShownScreen{host_.presentedPage, host_.presentedCursor, ""}; }
  SpeakerLog Speaker() override {
    SpeakerLog log;
    double sounding = 0;
    for (const HostEvent& event : host_.events) {
      if (event.kind != EventKind::ToneStart && event.kind != EventKind::ToneStop) continue;
      const double now = event.kind == EventKind::ToneStart ? event.value : 0;
      if (now != sounding) log.sounds.push_back(now);
      sounding = now;
    }
    return log;
  }
  std::map<std::string, std::string> Files() override {
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : host_.files) files[name] = std::string(bytes.begin(), bytes.end());
    return files;
  }
  std::optional<Ending> Ended() override {
    const std::optional<int> exitCode = host_.ExitCode();
    if (!exitCode) return std::nullopt;
    return Ending{*exitCode, host_.standardOutput};
  }

 private:
  LiveScriptedHost host_;
  std::thread program_;
};

std::unique_ptr<HostDriver> MakeScriptedDriver() { return std::make_unique<ScriptedDriver>(); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Scripted, HostConformance, testing::Values(HostUnderTest{"Scripted", &MakeScriptedDriver}),
                         HostName);

}  // namespace conformance
