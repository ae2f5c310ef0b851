// Under ThreadSanitizer only: cpp-httplib is the system's shared library, built without the
// sanitizer, so the fast path of its function-local statics (an acquire load of the guard in
// code the sanitizer cannot see) reads as a race between request threads. Races whose stacks
// pass through that library are not reported; everything of this program's own still is.
#if defined(__SANITIZE_THREAD__)
#define SNDSERVE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SNDSERVE_TSAN 1
#endif
#endif

#ifdef SNDSERVE_TSAN
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }
#endif
