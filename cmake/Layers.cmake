# SPDX-License-Identifier: GPL-3.0-or-later
# The program is built in layers, one static library per source folder, each linking only the layers below
# it. A source names a header by its folder ("services/notes/TextNotes.h"), and a layer's include path holds
# only a view of its own folder: a build-tree folder with one link, <folder> -> the source folder. A layer
# sees the views of the layers it links, so an include that runs upward (core including services, say)
# names a file the compiler cannot find, and the build fails where the include is written.

# qorv_folder_view(<folder>): the include directory that shows <folder> of the source tree and nothing else.
function(qorv_folder_view folder out)
    set(view ${CMAKE_BINARY_DIR}/layers/${folder})
    if(NOT EXISTS ${view}/${folder})
        # A folder below another (player/movie) needs the folders above its link.
        get_filename_component(parent ${view}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
    set(${out} ${view} PARENT_SCOPE)
endfunction()

# qorv_add_layer(<target> <folder> [LINKS <targets below>...]): a static library whose sources the
# folder's CMakeLists.txt adds, that sees <folder> and what it links.
function(qorv_add_layer target folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LINKS")
    add_library(${target} STATIC)
    qorv_folder_view(${folder} view)
    target_include_directories(${target} PUBLIC ${view})
    if(arg_LINKS)
        target_link_libraries(${target} PUBLIC ${arg_LINKS})
    endif()
    qorv_set_warnings(${target})
endfunction()
