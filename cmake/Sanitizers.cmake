# -DROVUROD3_SANITIZE=address,undefined (or thread, or any list -fsanitize= takes) builds every
# target of the project with those sanitizers. Undefined behaviour stops the program, so a test
# that runs into it fails. ROVUROD3_SANITIZED tells the tests that a sanitizer owns the allocator.
# scripts/test runs the suite this way when ROVUROD3_SANITIZE is set in its environment.

set (ROVUROD3_SANITIZE "" CACHE STRING "Sanitizers for every target, as -fsanitize= takes them (address,undefined or thread)")

if (ROVUROD3_SANITIZE)
    add_compile_options ("-fsanitize=${ROVUROD3_SANITIZE}" -fno-omit-frame-pointer)
    if (ROVUROD3_SANITIZE MATCHES "undefined")
        # A float converted to an int it does not fit (NaN, infinity, too large) is undefined too,
        # but GCC leaves that check out of "undefined".
        add_compile_options (-fsanitize=float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow)
        add_link_options (-fsanitize=float-cast-overflow)
    endif()
    add_link_options ("-fsanitize=${ROVUROD3_SANITIZE}")
    add_compile_definitions (ROVUROD3_SANITIZED=1)
endif()
