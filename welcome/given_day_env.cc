/*
 * Passes each call on to the wrapped host unchanged, except Today(), which answers from the stored
 * day without reading a clock. File handles are the wrapped host's own.
 */
#include "welcome/given_day_env.h"

namespace qvd4ren {

// Always holds a day, so a run here never meets an unreadable clock. The day is not checked: it is
// whatever the constructor was given.
std::optional<LocalDate> GivenDayEnv::Today() { return day_; }

bool GivenDayEnv::ConsoleWrite(std::string_view bytes) {
  return host_.ConsoleWrite(bytes);
}

void GivenDayEnv::ErrorWrite(std::string_view bytes) {
  host_.ErrorWrite(bytes);
}

bool GivenDayEnv::ConsoleIsInteractive() {
  return host_.ConsoleIsInteractive();
}

void GivenDayEnv::WaitForKeystroke() { host_.WaitForKeystroke(); }

PathResult GivenDayEnv::FullPath(std::string_view name) {
  return host_.FullPath(name);
}

OpenResult GivenDayEnv::OpenExisting(const std::string& name, Judge judge) {
  return host_.OpenExisting(name, judge);
}

OpenResult GivenDayEnv::CreateNew(const std::string& name, Judge judge) {
  return host_.CreateNew(name, judge);
}

FileFault GivenDayEnv::Truncate(FileHandle handle) {
  return host_.Truncate(handle);
}

WriteResult GivenDayEnv::Write(FileHandle handle, std::string_view bytes) {
  return host_.Write(handle, bytes);
}

FileFault GivenDayEnv::Close(FileHandle handle) { return host_.Close(handle); }

void GivenDayEnv::EndProcess(int status) { host_.Exit(status); }

}  // namespace qvd4ren
