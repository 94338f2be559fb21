// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Dialogs.h"
#include "services/recording/RecordingWorkers.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class ScrapSave;

// What the fuzz targets share: how an input becomes a sequence of commands, the one application object,
// and a folder tree for the commands to read and write that is put back after every input.
namespace fuzzsupport {

// The process's QCoreApplication, made once (the recorder posts its completions through it).
void initApplication();

// Recording workers on threads that the process keeps and hands the next worker once one has returned:
// made once, never destroyed. A thread started and ended for every recording would cost more than the rest
// of an input. The work itself is the recorder's, so a worker ends within its input as it would on a thread
// of its own (the recorder joins its workers when it goes).
RecordingWorkers& keptThreads();

// One step of an input: a selector byte and the text after it.
struct Record {
    unsigned char selector = 0;
    QString text;
};

// An input is records separated by LF (at most maxRecords; the rest is ignored). A record's first byte is
// its selector, the rest its text: UTF-8 (invalid bytes become U+FFFD) with backtick escapes for what a
// line cannot hold: `n LF, `r CR, `t TAB, `0 NUL, `` a backtick, `uXXXX any UTF-16 unit (lone surrogates
// too). Any other backtick stays as it is.
std::vector<Record> records(const std::uint8_t* data, std::size_t size, std::size_t maxRecords);
QString decodeText(std::string_view bytes);

// The index a selector picks among count choices: 'A'..'Z' are 0..25, 'a'..'z' 26..51, '0'..'9' 52..61
// when below count; any other byte (or a letter past count) picks byte % count.
int pick(unsigned char selector, int count);
// The text's first character as a small number (0 for an empty text), to choose among fixed words.
int firstChoice(const QString& text, int count);

// A scrap picture that the scrap would accept but that takes long to paint and encode (more than 64K
// pixels): the harnesses do not end such a scrap, so that a run spends its time on many inputs.
bool tooSlowToPaint(const ScrapSave& scrap);
constexpr qint64 kMaxPaintedPixels = qint64(1) << 16;

// A folder tree below the temporary folder (TMPDIR):
//   app/  the application folder and current folder, holding a small book: QORVViewer (the "executable"),
//         book.swf, book_Page_img/{Page_var.txt,contents/...}, QORVViewer_Page_img/contents/...,
//         docs/, notes/ with text files;
//   out/  where the dialogs save;  usb/  the removable drive;  tmp/  the temporary folder.
// reset() removes whatever a run added and writes the fixture files again; it reads only what a run touched
// (by the modification times, which it sets to a time no write can give). The tree's folders are watched
// (inotify): a run after which no folder saw a change costs one read. With QORV_FUZZ_CHECK_RESET set it
// also reads everything back and aborts when the tree differs from the fixture.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    void reset();

    QString root, app, out, usb, tmp;

private:
    void putBack();
    void watch();
    bool changedSinceWatch();
    void writeFixture(std::set<std::string>& touched);
    void checkReset() const;
    void collectExtra(const std::string& relative, std::vector<std::string>& extra,
                      std::set<std::string>& touched) const;

    std::set<std::string> fixture_;                              // paths below app/, folders ending with '/'
    std::map<std::string, std::vector<std::string>> subfolders_; // the fixture's folders ("" is app/)
    std::string app8_;                                           // app in the file system's encoding
    int watcher_ = -1; // inotify on root, out, usb, tmp, app and the fixture's folders; -1 without one
};

// The process's sandbox, made on first use; also makes app/ the current folder.
Sandbox& sandbox();

// Dialogs that never block and whose answers turn through a fixed cycle, so that a sequence of commands
// meets both the saving and the cancelling reader. Saves go to new files in one folder.
class CyclingDialogs : public Dialogs {
public:
    explicit CyclingDialogs(QString folder) : folder_(std::move(folder)) {}

    std::optional<QString> saveFile(SaveDialogState& dialog) override;
    std::optional<QString> chooseFolder() override;
    void showMessage(const QString& text) override { shown += text.size(); }
    void information(const QString& text) override { shown += text.size(); }
    void error(const QString& text) override { shown += text.size(); }
    bool askYesNo(const QString& text) override;
    void errorBox(const QString& caption, const QString& message) override {
        shown += caption.size() + message.size();
    }
    RunOrSave runOrSave() override;

    qsizetype shown = 0;

private:
    QString folder_;
    int saves_ = 0;
    int folders_ = 0;
    int questions_ = 0;
    int prompts_ = 0;
};

} // namespace fuzzsupport
