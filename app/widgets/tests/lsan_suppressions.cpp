// The leaks LeakSanitizer ignores in the widgets' test program; read in sanitizer builds only.
// Fontconfig keeps a cache of its own for the process, which Qt's font database fills when the
// first text is drawn. The native side's recommendation runs ONNX Runtime, which keeps a small
// allocation of its own after its environment is released.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libonnxruntime.so\n";
}
