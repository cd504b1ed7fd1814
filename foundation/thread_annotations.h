#pragma once

// Lock rules the compiler checks: clang's -Wthread-safety reads these attributes and
// fails a build where a guarded member is touched without its lock, or a function that
// needs a lock is called without it. Other compilers see nothing.
//
//   CAPABILITY(name)      on a lock type
//   SCOPED_CAPABILITY     on a holder that takes a lock for its lifetime
//   GUARDED_BY(lock)      on a member read and written only under `lock`
//   PT_GUARDED_BY(lock)   on a pointer whose target is guarded by `lock`
//   REQUIRES(lock...)     on a function the caller calls holding the lock(s) exclusively
//   REQUIRES_SHARED(...)  the same, held at least for reading
//   EXCLUDES(lock...)     on a function that takes the lock itself (the caller must not hold it)
//   ACQUIRE / RELEASE (and _SHARED)  on the functions that take and leave a lock
//   NO_THREAD_SAFETY_ANALYSIS  on the few functions whose locking the analysis cannot follow

#if defined(__clang__)
#define VELMORA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define VELMORA_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) VELMORA_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY VELMORA_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) VELMORA_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) VELMORA_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) VELMORA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) VELMORA_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define EXCLUDES(...) VELMORA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) VELMORA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) VELMORA_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define RELEASE(...) VELMORA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) VELMORA_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define RELEASE_GENERIC(...) VELMORA_THREAD_ANNOTATION(release_generic_capability(__VA_ARGS__))
#define RETURN_CAPABILITY(x) VELMORA_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS VELMORA_THREAD_ANNOTATION(no_thread_safety_analysis)
