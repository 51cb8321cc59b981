// AddressSanitizer defaults built into each executable of the sanitized build; ASAN_OPTIONS
// still overrides them.
//
// intercept_tls_get_addr=0: the runtime's __tls_get_addr hook sizes a new dynamic TLS block from
// the two words in front of it whenever the block starts 16 bytes into a page, a header older
// glibc wrote. This glibc mallocs the block instead, so those words are the allocator's own chunk
// header; the leak checker then scans a garbage range at exit and its tracer crashes (seen with
// the 24-byte block of the LLVM that the GL driver loads). Without the hook nothing is lost: the
// blocks are ordinary heap chunks that the leak checker reaches through each thread's DTV, and
// keeps live anyway as allocations of the dynamic linker.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
