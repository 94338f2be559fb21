// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands: each input is a short sequence of commands (see FuzzSupport.h for the
// format) run through the real dispatcher and services, with fake player, dialogs, drives, shell,
// registry and sound device, in a folder tree that is put back after every input.
//
// A record's selector picks, in this order, X being the record's text:
//   raw: the command is X up to its first TAB, the argument string the rest;
//   each row of the dispatcher's table, reached with X (MainDispatch::rows(): RunPDF X, function X, ...,
//   QORV function_imgcopy@@@X, ..., exec X; a row on the whole argument string gets its name alone);
//   function <keyword>@@@X for each keyword of the "function" command (MovieCommands::rows());
//   formcontrol <one of its values, chosen by X's first character>, or a value no row knows.
#include "FuzzSupport.h"
#include "commands/CommandTable.h"
#include "fakes/FakeMainHost.h"

#include <memory>

namespace {

using fuzzsupport::Record;

// The main window's parts as the window wires them, with fakes for everything outside.
struct MainWindowRig {
    explicit MainWindowRig(const fuzzsupport::Sandbox& box) : dialogs(box.out) {
        host.environment.exePath = box.app + QStringLiteral("/QORVViewer");
        host.environment.temp = box.tmp + QLatin1Char('/');
        host.environment.current = box.app;
        host.environment.args = QStringList{QStringLiteral("-p"), box.app + QStringLiteral("/book.swf")};
        host.drives.table = {{box.root + QStringLiteral("/nodrive/"), false},
                             {box.usb + QLatin1Char('/'), true}};
        host.registry.keys.insert(QStringLiteral("HKCU\\Software\\Adobe\\Acrobat Reader\\9.0\\InstallPath"),
                                  box.app + QStringLiteral("\\docs"));
        // Some opens fail, and one program is found, before the defaults take over.
        host.shell.openAnswers = {Shell::kSuccess, Shell::kFileNotFound, Shell::kNoAssociation};
        host.shell.findAnswers = {{Shell::kSuccess, QStringLiteral("/usr/bin/reader")},
                                  {Shell::kFileNotFound, {}}};
        // A short tone, then the device waits like a silent room until the recording stops.
        host.audio.toneSamples = 160;
    }

    fuzzsupport::CyclingDialogs dialogs;
    FakeMainHost host{{.dialogs = &dialogs,
                       .recordingWorkers = &fuzzsupport::keptThreads(),
                       .scrapMaxPixelText = qsizetype(1) << 16}};

    // A scrap end is skipped for a picture too large to paint quickly (larger ones are still refused by
    // the scrap itself).
    void sendToHost(const QString& command, const QString& args) {
        const auto route = MainDispatch::route(command, args);
        if (route.row && qstrcmp(route.row->name, "function_scrapsave_end") == 0 &&
            fuzzsupport::tooSlowToPaint(host.scrap)) {
            return;
        }
        host.send(command, args);
    }

    void send(const Record& record) {
        const QString& x = record.text;
        const auto rows = MainDispatch::rows();
        const auto keywords = MovieCommands::rows();
        const auto formControl = MainDispatch::formControlRows();
        const int count = 1 + int(rows.size()) + int(keywords.size()) + 1;
        int index = fuzzsupport::pick(record.selector, count);
        if (index == 0) {
            const qsizetype tab = x.indexOf(QLatin1Char('\t'));
            return sendToHost(x.left(tab), tab < 0 ? QString() : x.mid(tab + 1));
        }
        index -= 1;
        if (index < int(rows.size())) {
            const auto [command, args] = commandtable::commandFor(rows[index], x);
            return sendToHost(command, args);
        }
        index -= int(rows.size());
        if (index < int(keywords.size())) {
            return sendToHost(QStringLiteral("function"),
                              QLatin1String(keywords[index].keyword) + QStringLiteral("@@@") + x);
        }
        // One more choice than there are values: "ForceExit", which no row takes.
        const int word = fuzzsupport::firstChoice(x, int(formControl.size()) + 1);
        sendToHost(QStringLiteral("formcontrol"), word < int(formControl.size())
                                                      ? QLatin1String(formControl[word].value)
                                                      : QLatin1String("ForceExit"));
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::initApplication();
    fuzzsupport::sandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Sandbox& box = fuzzsupport::sandbox();
    {
        MainWindowRig rig(box);
        for (const Record& record : fuzzsupport::records(data, size, 16)) {
            rig.send(record);
        }
    }
    box.reset();
    return 0;
}
