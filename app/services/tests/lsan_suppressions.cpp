// The leaks LeakSanitizer ignores in the services' test program; read in sanitizer builds only.
// The native side's recommendation runs ONNX Runtime, which keeps a small allocation of its own
// after its environment is released.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libonnxruntime.so\n";
}
