#!/usr/bin/env bash
# Builds Octavel a second time, in build-sanitizers/, with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the test suite there (but for the slow, package and lint tests: the sanitized programs are no packages).
# Any finding ends the test it is found in.
source "$(dirname "${BASH_SOURCE[0]}")/build.sh"
install_missing_packages
provide_test_locales
sanitized_build="$octavel_root/build-sanitizers"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
timed "sanitized configure" cmake -S "$octavel_root" -B "$sanitized_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
timed "sanitized build" cmake --build "$sanitized_build" --parallel "$(nproc)"
export ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# cmake_package_test builds Octavel afresh without the sanitizers: the same as in test.sh.
timed "sanitized tests" ctest --test-dir "$sanitized_build" --output-on-failure \
    --label-exclude 'slow|package|lint' --exclude-regex '^cmake_package_test$' --parallel "$(nproc)"
