// Linked into sanitizer builds only. The allocator's periodic release of
// memory asks the clock; under faketime that call re-enters the allocator
// through faketime's own start-up and deadlocks, so the release is off.
extern "C" const char* __asan_default_options() {  // NOLINT: runtime hook
  return "allocator_release_to_os_interval_ms=-1";
}
