# SPDX-License-Identifier: GPL-3.0-or-later
# Shows that the layers hold. A scratch copy of the sources is configured; then each row writes one
# include into a file of a layer and preprocesses that file with its layer's own flags: an include of a
# layer above must fail at that include, an include of a layer below must go through.
#
#   cmake -DSOURCE_DIR=<the sources> -DWORK_DIR=<a scratch folder> -P UpwardIncludes.cmake

# file of a layer | the header it names | "refused" or "allowed"
set(rows
    "core/CodePage.cpp|content/FlashPlayer.h|refused"
    "content/ContentCalls.cpp|book/IniFile.h|refused"
    "book/IniFile.cpp|services/notes/TextNotes.h|refused"
    "services/notes/TextNotes.cpp|commands/MainDispatch.h|refused"
    "commands/CommandQueue.cpp|widgets/QtDialogs.h|refused"
    "player/page/ServedFiles.cpp|commands/MainDispatch.h|refused"
    "player/page/PlayerWebProfile.cpp|player/print/PrintDuty.h|refused"
    "player/print/PrintDuty.cpp|player/links/LinkDuty.h|refused"
    "player/print/PrintActions.cpp|player/storage/SolFile.h|refused"
    "player/webreads/NetworkReads.cpp|player/print/PrintActions.h|refused"
    "player/values/ActionScript3Values.cpp|player/localconnection/ActionScript3Connections.h|refused"
    "player/movie/MovieFile.cpp|player/page/ServedFiles.h|refused"
    "platform/linux/LinuxShell.cpp|services/files/FileExport.h|refused"
    "player/RufflePlayer.cpp|widgets/QtDialogs.h|refused"
    "player/movie/SwfFile.cpp|player/print/PrintActions.h|refused"
    "check/BookCheck.cpp|player/RufflePlayer.h|refused"
    "check/BookCheck.cpp|app/StartUp.h|refused"
    "check/BookCheck.cpp|commands/MainDispatch.h|allowed"
    "check/BookCheck.cpp|player/movie/MovieScan.h|allowed"
    "widgets/QtDialogs.cpp|popup/QORVViewerChildFormunit.h|refused"
    "popup/QORVViewerChildFormunit.cpp|app/QORVViewerMainFormUnit.h|refused"
    "services/notes/TextNotes.cpp|core/CodePage.h|allowed"
    "commands/CommandQueue.cpp|book/IniFile.h|allowed"
    "player/print/PrintDuty.cpp|player/page/PlayerWebProfile.h|allowed"
    "player/page/ServedFiles.cpp|player/movie/MovieFile.h|allowed"
    "player/values/ActionScript3Values.cpp|player/movie/AbcNames.h|allowed"
    "player/RufflePlayer.cpp|player/print/PrintDuty.h|allowed"
    "popup/QORVViewerChildFormunit.cpp|commands/MainDispatch.h|allowed"
    "app/StartUp.cpp|popup/QORVViewerChildFormunit.h|allowed")

set(src ${WORK_DIR}/src)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${src})
foreach(entry CMakeLists.txt cmake core content book services commands platform tools player check widgets popup app
              examples packaging)
    file(COPY ${SOURCE_DIR}/${entry} DESTINATION ${src} PATTERN node_modules EXCLUDE)
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${build} -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
                        -DQORV_BUILD_TESTS=OFF -DQORV_BUILD_BENCH=OFF
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the scratch copy does not configure:\n${errors}")
endif()
file(READ ${build}/compile_commands.json commands)
string(JSON count LENGTH ${commands})
math(EXPR last "${count} - 1")

set(failures 0)
foreach(row IN LISTS rows)
    string(REPLACE "|" ";" row ${row})
    list(GET row 0 file)
    list(GET row 1 header)
    list(GET row 2 expected)

    # The file's own compile command, turned into a run of the preprocessor alone.
    unset(command)
    foreach(i RANGE ${last})
        string(JSON entry_file GET ${commands} ${i} file)
        if(entry_file STREQUAL "${src}/${file}")
            string(JSON command GET ${commands} ${i} command)
            string(JSON directory GET ${commands} ${i} directory)
            break()
        endif()
    endforeach()
    if(NOT DEFINED command)
        message(SEND_ERROR "${file}: not in the scratch build's compile commands")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()
    string(REGEX REPLACE " -o [^ ]+" " -o /dev/null" command "${command}")

    file(READ ${src}/${file} original)
    file(WRITE ${src}/${file} "#include \"${header}\"\n${original}")
    execute_process(COMMAND sh -c "${command} -E" WORKING_DIRECTORY ${directory}
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
    file(WRITE ${src}/${file} "${original}")

    if(expected STREQUAL "refused")
        string(FIND "${errors}" "${header}" named)
        if(result EQUAL 0 OR named EQUAL -1)
            message(SEND_ERROR "${file} including ${header}: expected to fail at that include, got ${result}:\n${errors}")
            math(EXPR failures "${failures} + 1")
        else()
            message(STATUS "refused: ${file} -> ${header}")
        endif()
    elseif(NOT result EQUAL 0)
        message(SEND_ERROR "${file} including ${header}: expected to go through:\n${errors}")
        math(EXPR failures "${failures} + 1")
    else()
        message(STATUS "allowed: ${file} -> ${header}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} row(s) did not hold")
endif()
