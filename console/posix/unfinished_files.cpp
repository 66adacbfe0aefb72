#include "unfinished_files.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace console::posix {

namespace {

// A save writes one file at a time; the spare places are for a host that keeps more open.
constexpr std::size_t kPlaceCount = 4;
// The name is one entry of the current directory, so it is never longer than a file name.
constexpr std::size_t kNameCapacity = NAME_MAX + 1;

enum class PlaceState : unsigned char { Free, Reserved, Created };
static_assert(std::atomic<PlaceState>::is_always_lock_free, "a signal handler reads the state");

struct Place {
  std::atomic<PlaceState> state{PlaceState::Free};
  std::array<char, kNameCapacity> name{};
};

std::array<Place, kPlaceCount> places;

// Signals wait while the file is made and recorded, so a fatal one never falls between the
// two and finds a file it cannot name.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

HostError ReservePlace(std::string_view name, UnfinishedFilePlace& place) {
  if (name.size() >= kNameCapacity) return ENAMETOOLONG;
  for (UnfinishedFilePlace at = 0; at < places.size(); ++at) {
    if (places[at].state.load() != PlaceState::Free) continue;
    places[at].state.store(PlaceState::Reserved);
    std::memcpy(places[at].name.data(), name.data(), name.size());
    places[at].name[name.size()] = '\0';
    place = at;
    return 0;
  }
  return EMFILE;
}

}  // namespace

HostError CreateUnfinishedFile(std::string_view name, mode_t mode, int& fd, UnfinishedFilePlace& place) {
  if (const HostError error = ReservePlace(name, place)) return error;
  const SignalsHeld held;
  fd = ::open(places[place].name.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    const HostError error = errno;
    ForgetUnfinishedFile(place);
    return error;
  }
  places[place].state.store(PlaceState::Created);
  return 0;
}

const char* UnfinishedFileName(UnfinishedFilePlace place) { return places[place].name.data(); }

void ForgetUnfinishedFile(UnfinishedFilePlace place) { places[place].state.store(PlaceState::Free); }

void RemoveUnfinishedFiles() noexcept {
  const int savedErrno = errno;
  for (const Place& place : places)
    if (place.state.load() == PlaceState::Created) ::unlink(place.name.data());
  errno = savedErrno;
}

}  // namespace console::posix
