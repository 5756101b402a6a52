/*
 * Keeps a host's files, console and clock in memory and answers each call from maps the test
 * fills. An open or create first counts itself and takes any injected fault, then follows links,
 * has the judge pass what it finds, and ends in NewHandle. Later writes and cuts reach `files`
 * through the path kept with the handle. `operation_log` gets an entry for each counted attempt,
 * even one that fails, while `history` notes what was done or what the judge refused.
 */
#include "host/fake/fake_env.h"

#include <algorithm>

namespace qvd4ren {

namespace {

// Takes the fault injected for `path`, if any.
FileFault Take(std::map<std::string, FileFault>& faults,
               const std::string& path) {
  const auto found = faults.find(path);
  if (found == faults.end()) {
    return FileFault::kNone;
  }
  // Copied out before the erase, which destroys the entry `found` points to.
  const FileFault fault = found->second;
  faults.erase(found);
  return fault;
}

}  // namespace

bool FakeEnv::Failing(Call call, const std::string& path) {
  // Without a slash, npos + 1 wraps to 0, so the clock's empty path is logged as an empty name;
  // "/board/A.ANS" is logged as "A.ANS".
  operation_log.push_back({call, path.substr(path.find_last_of('/') + 1)});
  // Compares the count before it goes up, so `fail_operation` 0 strikes the first operation. An
  // empty `fail_operation` equals no count.
  return fail_operation == operations++;
}

FileFault FakeEnv::Injected(Call call, const std::string& path,
                            std::map<std::string, FileFault>& faults) {
  // If this operation is the one to fail, Take does not run, and a fault waiting for `path` stays
  // for a later call.
  return Failing(call, path) ? fail_with : Take(faults, path);
}

FileFacts FakeEnv::FactsAt(const std::string& path,
                           FileFacts::Kind kind) const {
  const auto found = facts.find(path);
  return found == facts.end() ? FileFacts{.kind = kind} : found->second;
}

FileFault FakeEnv::Judged(Judge judge, const std::string& path,
                          const FileFacts& found) {
  // Recorded before the verdict, so that refused files and links are listed too.
  judged.push_back(found);
  if ((found.kind != FileFacts::Kind::kLink && !found.reopened_by_name) ||
      !shows_directories) {
    return judge(found, nullptr);  // opened as it was looked at
  }
  // "/board/A.ANS" gives "/board", the form without a final slash that `facts` uses for
  // directories.
  const FileFacts directory = FactsAt(path.substr(0, path.find_last_of('/')),
                                      FileFacts::Kind::kDirectory);
  return judge(found, &directory);
}

FakeEnv::Followed FakeEnv::Follow(const std::string& path, Judge judge) {
  // As many as a host follows in a row; a loop is refused as a host
  // refuses it.
  constexpr int kMostLinks = 40;
  std::string at = path;
  for (int followed = 0;; ++followed) {
    const auto link = links.find(at);
    if (link == links.end()) {
      // The end of the chain need not exist; the caller decides what a missing file means.
      return {at};
    }
    // Checked before the next link is judged: 40 links are followed, and a 41st is refused without
    // the judge seeing it.
    if (followed == kMostLinks) {
      return {{}, FileFault::kAccessDenied};
    }
    if (const FileFault verdict =
            Judged(judge, at, FactsAt(at, FileFacts::Kind::kLink));
        verdict != FileFault::kNone) {
      return {{}, verdict};
    }
    at = link->second;
  }
}

std::optional<LocalDate> FakeEnv::Today() {
  ++clock_reads;
  if (Failing(Call::kClock)) {
    return std::nullopt;
  }
  return today;
}

bool FakeEnv::ConsoleWrite(std::string_view bytes) {
  // With 3 bytes left, "hello" adds "hel" and returns false. An empty write succeeds even when
  // nothing is left.
  const std::size_t taken = console_free_bytes
                                ? std::min(*console_free_bytes, bytes.size())
                                : bytes.size();
  console += bytes.substr(0, taken);
  if (console_free_bytes) {
    *console_free_bytes -= taken;
  }
  return taken == bytes.size();
}

void FakeEnv::ErrorWrite(std::string_view bytes) { errors += bytes; }

void FakeEnv::WaitForKeystroke() { ++keystrokes_waited; }

PathResult FakeEnv::FullPath(std::string_view name) {
  std::string path = PathOf(name);
  // Asked first, so that the operation is counted even when `path_fault` gives the answer.
  if (Failing(Call::kPath, path)) {
    return {{}, fail_with};
  }
  if (path_fault) {
    return {{}, *path_fault};
  }
  return {std::move(path), FileFault::kNone};
}

void FakeEnv::Note(std::string_view what, const std::string& path,
                   std::string_view detail) {
  std::string entry(what);
  entry += ' ';
  entry += path.substr(path.find_last_of('/') + 1);
  if (!detail.empty()) {
    entry += ' ';
    entry += detail;
  }
  history.push_back(entry);
}

// A path keeps the number of its first opening, so two handles on one file show the same identity.
// Numbers start at 1 and are not reused, as nothing is erased from `ids_`.
OpenResult FakeEnv::NewHandle(const std::string& path) {
  // The handle last, so that running out of memory leaves none open.
  const auto [id, added] = ids_.try_emplace(path, ids_.size() + 1);
  const FileHandle handle = next_handle_++;
  handles_[handle] = {path, 0};
  return {handle, {1, id->second}, FileFault::kNone};
}

std::string FakeEnv::FileNamed(const std::string& path) const {
  // One step only: a second name is not looked up again as a second name.
  const auto second = second_names.find(path);
  return second == second_names.end() ? path : second->second;
}

OpenResult FakeEnv::OpenExisting(const std::string& name, Judge judge) {
  const std::string path = PathOf(name);
  // A fault here comes before any look, so it leaves nothing in `judged` or `history`.
  if (FileFault fault = Injected(Call::kOpen, path, open_fault);
      fault != FileFault::kNone) {
    return {-1, {}, fault};
  }
  const Followed target = Follow(path, judge);
  if (target.fault != FileFault::kNone) {
    Note("refuse", path);
    return {-1, {}, target.fault};
  }
  // Second names are resolved after links, so a link may lead to one. The handle gets the file's
  // own path, and writes under either name reach the same bytes.
  const std::string file = FileNamed(target.path);
  if (!files.contains(file)) {
    return {-1, {}, FileFault::kNotFound};
  }
  FileFacts found = FactsAt(file, FileFacts::Kind::kRegular);
  // A file whose facts give one name and that has two second names is judged with three.
  found.names += static_cast<std::uint32_t>(
      std::count_if(second_names.begin(), second_names.end(),
                    [&](const auto& second) { return second.second == file; }));
  if (const FileFault verdict = Judged(judge, target.path, found);
      verdict != FileFault::kNone) {
    Note("refuse", path);
    return {-1, {}, verdict};
  }
  Note("open", path);
  return NewHandle(file);
}

OpenResult FakeEnv::CreateNew(const std::string& name, Judge judge) {
  const std::string path = PathOf(name);
  if (FileFault fault = Injected(Call::kCreate, path, create_fault);
      fault != FileFault::kNone) {
    return {-1, {}, fault};
  }
  const Followed target = Follow(path, judge);
  if (target.fault != FileFault::kNone) {
    Note("refuse", path);
    return {-1, {}, target.fault};
  }
  // Extracted, so it happens once, and before the check below, so that this create finds the name
  // taken.
  if (const auto made = made_meanwhile.extract(target.path)) {
    files[target.path] = made.mapped();
  }
  // A second name has no entry of its own in `files` but still takes the name.
  if (files.contains(target.path) || second_names.contains(target.path)) {
    return {-1, {}, FileFault::kExists};
  }
  // The lookup itself makes the empty file.
  files[target.path];
  Note("create", path);
  return NewHandle(target.path);
}

FakeEnv::Handle& FakeEnv::Opened(FileHandle handle, std::string_view call) {
  const auto found = handles_.find(handle);
  if (found == handles_.end()) {
    throw Misuse(std::string(call) + " handle " + std::to_string(handle) +
                 ", which is not open");
  }
  return found->second;
}

FileFault FakeEnv::Truncate(FileHandle handle) {
  const Handle& open = Opened(handle, "a cut of");
  if (FileFault fault = Injected(Call::kTruncate, open.path, truncate_fault);
      fault != FileFault::kNone) {
    return fault;
  }
  // The handle's position stays: after a cut at position 5, a write of 2 bytes leaves 5 null bytes
  // before them.
  files[open.path].clear();
  Note("truncate", open.path);
  return FileFault::kNone;
}

WriteResult FakeEnv::Write(FileHandle handle, std::string_view bytes) {
  Handle& open = Opened(handle, "a write to");
  if (Failing(Call::kWrite, open.path)) {
    if (!fail_short) {
      return {0, fail_with};
    }
    // Half is rounded down: 5 bytes store 2.
    return {Put(open, bytes.substr(0, bytes.size() / 2)),
            fail_with == FileFault::kNone ? FileFault::kMediumFull : fail_with};
  }
  if (FileFault fault = Take(write_fault, open.path);
      fault != FileFault::kNone) {
    return {0, fault};
  }
  std::size_t taken = bytes.size();
  // Overwritten bytes count against the limit too. With 3 left, a write of 5 stores 3 and finds
  // the medium full.
  if (free_bytes) {
    taken = std::min(taken, *free_bytes);
    *free_bytes -= taken;
  }
  return {Put(open, bytes.substr(0, taken)),
          taken < bytes.size() ? FileFault::kMediumFull : FileFault::kNone};
}

std::size_t FakeEnv::Put(Handle& open, std::string_view bytes) {
  std::string& content = files[open.path];
  // Grows the file if needed but does not shrink it, so writing inside the file keeps what
  // follows.
  content.resize(std::max(content.size(), open.position + bytes.size()));
  content.replace(open.position, bytes.size(), bytes);
  open.position += bytes.size();
  writes.push_back({open.path, bytes.size()});
  Note("write", open.path, std::to_string(bytes.size()));
  return bytes.size();
}

FileFault FakeEnv::Close(FileHandle handle) {
  (void)Opened(handle, "a close of");
  // Gone before anything that may fail, as the handle is invalid afterwards
  // whatever the result.
  const auto closed = handles_.extract(handle);
  // Refers into the extracted node, which keeps the path alive after the handle has left the map.
  const std::string& path = closed.mapped().path;
  Note("close", path);
  return Injected(Call::kClose, path, close_fault);
}

void FakeEnv::EndProcess(int status) { throw ExitCalled{status}; }

// Catches ExitCalled alone, so a Misuse or a failure of another type still reaches the test.
int ExitStatusOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ExitCalled& exit) {
    return exit.status;
  }
  return -1;
}

}  // namespace qvd4ren
