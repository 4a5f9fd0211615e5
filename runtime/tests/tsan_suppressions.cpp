// Under ThreadSanitizer: the system's GLib (under the Secret Service keychain) and librsvg (under
// the icon normaliser) are not instrumented, so the sanitizer does not see their own locks and
// reports their internal memory handovers between threads as races. Only races with a frame in
// those libraries are silenced; every race in our code is still reported.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "race:libglib-2.0.so\n"
           "race:libgio-2.0.so\n"
           "race:libgobject-2.0.so\n"
           "race:libsecret-1.so\n"
           "race:librsvg-2.so\n";
}
#endif
