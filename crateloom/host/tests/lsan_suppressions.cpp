// Leaks that are not ours to free, for the whole of host_tests: Fontconfig keeps a cache for the
// process, which Qt's font database fills when the App's first text is drawn; and ONNX Runtime
// keeps a small allocation after its environment is released, even for a recommendation whose
// files are all missing (the library is stripped, so the report has only its frames). Read by
// LeakSanitizer in sanitizer builds, ignored otherwise.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libonnxruntime.so\n";
}
