// The export tests write pictures through the image plugins, which are loaded on demand while
// other threads run. At exit the leak checker of the compiler's runtime can then read a bogus
// dynamic thread-local range of such a module and crash, so these tests run with thread-local
// storage left out of its scan (use_tls=0, set in CMakeLists.txt). Without that scan, the caches
// that system libraries keep per thread, reachable only from thread-specific data, look
// unreferenced: they are named here. Nothing else is suppressed, and leaving storage out of the
// scan can only add reports, never hide one.

extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    // GLib's per-thread slice magazines: its frames carry no frame pointers, so the stack
    // recorded for them ends at GLib's allocator. Memory GLib takes for itself is never one of
    // ours; an object of ours that held some would be reported for its own allocation.
    return "leak:g_malloc0\n"
           "leak:_cupsGlobals\n"; // the printing library's per-thread globals
}
