# SPDX-License-Identifier: GPL-3.0-or-later
# libFuzzer builds (QORV_BUILD_FUZZ, the "fuzz" preset): everything compiled from here on carries the
# fuzzer's coverage instrumentation and the address and undefined-behaviour sanitizers; only the fuzz
# targets link the fuzzer's own main (fuzz/CMakeLists.txt). Qt's libraries stay uninstrumented.
if(QORV_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QORV_BUILD_FUZZ needs clang (libFuzzer); use the \"fuzz\" preset")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
