// Preloaded where faketime's library cannot reach: a 32-bit process whose
// C library counts time in 64 bits calls __clock_gettime64 and its kin,
// which faketime does not catch (32-bit wine is one). It reads FAKETIME
// as the end-to-end tests write it: "YYYY-MM-DD hh:mm:ss", local time,
// frozen; or "+N" / "-N", seconds from now, ticking. Only the calendar
// clock is moved; the clocks that measure intervals stay true.
//
// On a 32-bit target it is built with a 64-bit time_t, so that each
// function below is the 64-bit one, and the old 32-bit names are added.
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <utility>

namespace {

struct Instant {
  std::int64_t seconds;
  std::int64_t nanoseconds;
};

Instant RealNow(clockid_t clock) {
#ifdef SYS_clock_gettime64
  struct {
    std::int64_t seconds;
    std::int64_t nanoseconds;
  } now{};
  (void)syscall(SYS_clock_gettime64, clock, &now);
  return {now.seconds, now.nanoseconds};
#else
  timespec now{};
  (void)syscall(SYS_clock_gettime, clock, &now);
  return {now.tv_sec, now.tv_nsec};
#endif
}

struct Fake {
  bool active = false;
  bool frozen = false;
  std::int64_t at = 0;  // frozen: the instant
  double offset = 0;    // ticking: seconds from the real clock
};

Fake ReadFake() {
  Fake fake;
  const char* text = std::getenv("FAKETIME");
  if (text == nullptr || *text == '\0') return fake;
  if (*text == '+' || *text == '-') {
    char* end = nullptr;
    fake.offset = std::strtod(text, &end);
    fake.active = *end == '\0';
    return fake;
  }
  // Each field, then the character after it.
  tm local{};
  const char* at = text;
  for (const auto& [field, after] :
       {std::pair{&local.tm_year, '-'}, std::pair{&local.tm_mon, '-'},
        std::pair{&local.tm_mday, ' '}, std::pair{&local.tm_hour, ':'},
        std::pair{&local.tm_min, ':'}, std::pair{&local.tm_sec, '\0'}}) {
    char* end = nullptr;
    *field = static_cast<int>(std::strtol(at, &end, 10));
    if (end == at || *end != after) return fake;
    at = end + 1;
  }
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  local.tm_isdst = -1;
  fake.at = mktime(&local);
  fake.active = fake.frozen = true;
  return fake;
}

// Read as the library loads, before any caller can ask for the time.
const Fake kFake = ReadFake();

bool Calendar(clockid_t clock) {
  return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
}

Instant Now(clockid_t clock) {
  if (!kFake.active || !Calendar(clock)) return RealNow(clock);
  if (kFake.frozen) return {kFake.at, 0};
  const Instant real = RealNow(clock);
  const auto whole = static_cast<std::int64_t>(kFake.offset);
  return {real.seconds + whole, real.nanoseconds};
}

}  // namespace

extern "C" {

// Named as here, not as the C library's header names them (its names are
// reserved to it).
int clock_gettime(clockid_t clock, timespec* now) {  // NOLINT
  const Instant instant = Now(clock);
  now->tv_sec = static_cast<time_t>(instant.seconds);
  now->tv_nsec = static_cast<long>(instant.nanoseconds);
  return 0;
}

int gettimeofday(timeval* now, void* /*zone*/) {  // NOLINT
  const Instant instant = Now(CLOCK_REALTIME);
  now->tv_sec = static_cast<time_t>(instant.seconds);
  now->tv_usec = static_cast<suseconds_t>(instant.nanoseconds / 1000);
  return 0;
}

time_t time(time_t* now) {  // NOLINT
  const auto seconds = static_cast<time_t>(Now(CLOCK_REALTIME).seconds);
  if (now != nullptr) *now = seconds;
  return seconds;
}

#if __TIMESIZE == 32
// The names of the 32-bit time_t, for callers built without 64-bit time.
struct Timespec32 {
  std::int32_t tv_sec;
  std::int32_t tv_nsec;
};
struct Timeval32 {
  std::int32_t tv_sec;
  std::int32_t tv_usec;
};

int ClockGettime32(clockid_t clock, Timespec32* now) __asm__("clock_gettime");
int ClockGettime32(clockid_t clock, Timespec32* now) {
  const Instant instant = Now(clock);
  now->tv_sec = static_cast<std::int32_t>(instant.seconds);
  now->tv_nsec = static_cast<std::int32_t>(instant.nanoseconds);
  return 0;
}

int Gettimeofday32(Timeval32* now, void* zone) __asm__("gettimeofday");
int Gettimeofday32(Timeval32* now, void* /*zone*/) {
  const Instant instant = Now(CLOCK_REALTIME);
  now->tv_sec = static_cast<std::int32_t>(instant.seconds);
  now->tv_usec = static_cast<std::int32_t>(instant.nanoseconds / 1000);
  return 0;
}

std::int32_t Time32(std::int32_t* now) __asm__("time");
std::int32_t Time32(std::int32_t* now) {
  const auto seconds = static_cast<std::int32_t>(Now(CLOCK_REALTIME).seconds);
  if (now != nullptr) *now = seconds;
  return seconds;
}
#endif

}  // extern "C"
