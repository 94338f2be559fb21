// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/CommandMeaning.h"

#include "commands/MainDispatch.h"

#include <gtest/gtest.h>

namespace {

using commandmeaning::Window;

// Each case gives a command, its argument text and the window it comes from. The check compares
// the action and, where a file is named, the file, otherwise the what text. Paths differ by
// command: PopUpForm and exec give "sub\\pop.swf" and "docs\\readme.txt" with backslashes, while
// RunPDF keeps "docs/guide.pdf" as written after its last "@@@". function_current_page is carried
// out from a pop-up but unknown from the main window.
TEST(CommandMeaning, TellsWhatTheViewerDoesWithACommand) {
    struct Case {
        const char* command;
        const char* args;
        Window window;
        const char* action;
        const char* what; // the file for commands that name one
    };
    const Case cases[] = {
        {"QORV", "function_full", Window::Main, "carried-out", "function_full"},
        {"QORV", "function_saveTextFile@@@a@@@b.txt", Window::Main, "carried-out", "function_saveTextFile"},
        {"function", "PopUpForm@@@pop.swf@@@1@@@50@@@T", Window::Main, "opens-pop-up", "pop.swf"},
        {"function", "PopUpForm@@@sub/pop.swf", Window::Main, "opens-pop-up", "sub\\pop.swf"},
        {"function", "LoadForm@@@next.swf@@@2", Window::Main, "loads-movie", "next.swf"},
        {"function", "CaptureForm@@@", Window::Main, "carried-out", "CaptureForm"},
        {"function", "NoSuchForm@@@x", Window::Main, "unknown", "function NoSuchForm"},
        {"RunPDF", "page=2@@@docs/guide.pdf", Window::Main, "opens-file", "docs/guide.pdf"},
        {"RunPDF", "guide.pdf", Window::Main, "opens-file", "guide.pdf"},
        {"exec", "docs/readme.txt@@@x", Window::Main, "opens-file", "docs\\readme.txt"},
        {"QORV", "function_show@@@tool.exe@@@-a", Window::Main, "opens-file", "tool.exe"},
        {"formcontrol", "resize", Window::Main, "carried-out", "formcontrol"},
        {"formcontrol", "ForceExit", Window::Main, "nothing", "formcontrol ForceExit"},
        {"QORV", "function_nosuch@@@x", Window::Main, "unknown", "QORV function_nosuch"},
        {"QORV", "function_current_page@@@5", Window::PopUp, "carried-out", "function_current_page"},
        {"QORV", "function_current_page@@@5", Window::Main, "unknown", "QORV function_current_page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        const commandmeaning::Meaning m =
            commandmeaning::of(QLatin1String(c.command), QString::fromUtf8(c.args), c.window);
        EXPECT_EQ(m.action, QLatin1String(c.action));
        // A meaning names either a file or a what text, and the expected column holds whichever
        // one applies.
        EXPECT_EQ(m.file.isEmpty() ? m.what : m.file, QLatin1String(c.what));
    }
}

// The check's list of rows that open a book's file names rows of the table: a row renamed there must
// not leave the check looking for a name that no longer exists.
TEST(CommandMeaning, FileRowsAreRowsOfTheMainTable) {
    // Rows are matched by name text with qstrcmp, so a row renamed in MainDispatch but not in
    // kFileRows fails here instead of silently matching nothing.
    for (const commandmeaning::FileRow& f : commandmeaning::kFileRows) {
        SCOPED_TRACE(f.row);
        const bool found =
            std::any_of(MainDispatch::rows().begin(), MainDispatch::rows().end(),
                        [&f](const MainDispatch::Row& r) { return qstrcmp(r.name, f.row) == 0; });
        EXPECT_TRUE(found);
    }
}

// An empty but present QString and std::nullopt differ here. "function_full" yields an empty
// command, "PopUpForm@@@a.swf" yields "function", and text such as "hello" yields no command at
// all.
TEST(CommandMeaning, FindsTheCommandOfAnActionScript3Argument) {
    struct Case {
        const char* text;
        std::optional<QString> command;
    };
    const Case cases[] = {{"PopUpForm@@@a.swf", QStringLiteral("function")},
                          {"function_full", QString()},
                          {"function_alert@@@hi", QString()},
                          {"flash.system", std::nullopt},
                          {"hello", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(commandmeaning::commandForArguments(QLatin1String(c.text)), c.command);
    }
}

} // namespace
