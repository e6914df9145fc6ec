// The leak suppressions of the whole test program, defined once here (widgets_test.h leaves its
// own out where CRATELOOM_PROGRAM_LSAN_SUPPRESSIONS is set). Both are caches of libraries that
// are not ours to free: Fontconfig's, which Qt's font database fills when the first text is
// drawn, and a small allocation ONNX Runtime keeps after the native side's recommendation has
// released its environment.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libonnxruntime.so\n";
}
