#!/usr/bin/env bash
# Builds everything and runs the whole test suite (but for the slow tests: ctest -L slow).
source "$(dirname "${BASH_SOURCE[0]}")/build.sh"
build_octavel
provide_test_locales
timed "tests" ctest --test-dir "$octavel_build" --output-on-failure --label-exclude 'slow|package' \
    --parallel "$(nproc)"
