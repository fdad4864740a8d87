# AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer on every target of
# the project. Any report fails: UBSan's checks do not recover, and the tests run with the
# options below.
target_compile_options(pictomill_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_link_options(pictomill_options INTERFACE -fsanitize=address,undefined)

# Leaks inside system libraries that the program cannot free are listed in lsan.supp,
# each with the reason; a leak of the program's own is never suppressed.
# intercept_tls_get_addr=0: the runtime's record of dynamic TLS blocks (those of libraries
# loaded later, such as libjpeg under Qt's image plugins) guesses glibc's block layout from the
# block's address, and now and then takes a block for the layout of glibc 2.19; the leak check
# at exit then scans a range that is not mapped and ends the program with "Tracer caught
# signal 11" after every test has passed (google/sanitizers#1322). Without the record, leaks
# are still found; only memory that such blocks alone point to could be reported in excess.
set(PICTOMILL_SANITIZER_ENV
    "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:intercept_tls_get_addr=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0")
