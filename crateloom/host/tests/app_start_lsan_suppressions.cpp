// Leak suppressions of the App-start tests' program.

// Leaks that are not ours to free: Fontconfig's cache, which Qt's font database fills, and
// what FFmpeg's decoders keep for the process once the preview has played. Also the calls to the
// native side still under way when a test's window closes: the link drops their answers and
// their coroutines would resume on an event loop that no longer turns.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libavcodec.so\n"
           "leak:libavformat.so\n"
           "leak:app::services::Controller::invoke\n";
}
