// The real clocks and the assembly of the real machine.
#include "platform/real_machine.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace platform {
namespace {

// Takes seconds and fraction from one clock reading, so both belong to the same instant.
struct tm local_now(double* fraction = nullptr) {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm parts {};
  localtime_r(&ts.tv_sec, &parts);
  if (fraction != nullptr) *fraction = ts.tv_nsec / 1e9;
  return parts;
}

}  // namespace

double RealClock::time_of_day() {
  double fraction = 0;
  struct tm t = local_now(&fraction);
  // Seconds since local midnight: 13:30:15.25 gives 46800 + 1800 + 15 + 0.25 = 48615.25.
  return t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec + fraction;
}

double RealClock::monotonic() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

int RealClock::year() { return local_now().tm_year + 1900; }
int RealClock::month() { return local_now().tm_mon + 1; }
int RealClock::day() { return local_now().tm_mday; }

void RealClock::wait(double seconds) {
  if (present_) present_();
  // Set once, after the first present, so interruptions don't lengthen the wait; a negative
  // `seconds` counts as zero.
  const double deadline = monotonic() + std::max(seconds, 0.0);
  for (;;) {
    const double left = deadline - monotonic();
    if (left <= 0) return;
    struct timespec ts {};
    ts.tv_sec = static_cast<time_t>(left);
    // With 2.75 left, tv_sec is 2 and this is 750000000.
    ts.tv_nsec = static_cast<long>((left - static_cast<double>(ts.tv_sec)) * 1e9);
    if (nanosleep(&ts, nullptr) != 0 && errno == EINTR && present_) present_();
  }
}

// Members are initialised in their declaration order, so `terminal` exists before `sound` and
// `shell` bind to it, and `machine` comes last. The clock's lambda keeps `this`, so the object
// must stay at one address.
RealMachine::RealMachine(std::unique_ptr<Video> video_buffer, std::unique_ptr<Terminal> term)
    : video_storage(std::move(video_buffer)),
      video(*video_storage),
      terminal(std::move(term)),
      clock([this] { terminal->present(); }),
      sound(*terminal),
      shell(*terminal),
      machine{video, *terminal, clock, sound, shell, engine, printer, true} {}

std::unique_ptr<RealMachine> RealMachine::open(std::string& error) {
  // The terminal is opened first, on a buffer the machine then takes over,
  // so that every member that refers to it finds it there.
  auto video = std::make_unique<Video>();
  auto terminal = Terminal::open(*video, error);
  if (!terminal) return nullptr;
  // Moving the pointer leaves the Video where it is, so the address the terminal holds stays
  // valid. The constructor is private, which rules out make_unique.
  return std::unique_ptr<RealMachine>(new RealMachine(std::move(video), std::move(terminal)));
}

}  // namespace platform
