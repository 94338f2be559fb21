# SPDX-License-Identifier: GPL-3.0-or-later
# The test command builds with QORV_WARNINGS_AS_ERRORS=ON, so a warning in our own code fails it; a plain
# build (a packager's, a newer compiler's) only shows them.
option(QORV_WARNINGS_AS_ERRORS "Fail the build on a warning in the project's own code" OFF)

function(qorv_set_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4)
        if(QORV_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                                 -Wold-style-cast -Wcast-align -Woverloaded-virtual)
        if(QORV_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
endfunction()
