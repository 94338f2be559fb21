// SPDX-License-Identifier: GPL-3.0-or-later
// Commands that write for the reader, sent through the main window's dispatcher onto a medium that is
// read-only or full. Each must end with its own answer (its message, its reply, its error box or its
// silence), leave what the medium held before exactly as it was, and leave no half-written or temporary
// file behind.

#include "unit/fakes/RecordingTestSupport.h"
#include "unit/fakes/TmpfsMount.h"
#include "unit/faults/FaultHost.h"

#include <QRandomGenerator>
#include <cctype>
#include <gtest/gtest.h>

namespace {

using faulthost::filesBelow;
using faulthost::MainHost;
using faulthost::writeFile;

// Full: a 64 KB medium and files larger than that; Filled: not a byte left.
enum class Fault { ReadOnly, Full, Filled };
// Where the faulty medium is mounted.
enum class Medium { SaveFolder, RemovableDrive, TempFolder, BookListFolder };

// Tail of the failure message that follows the file name; expectations are built as "showMessage("
// + name + this and checked as a prefix of what the fake dialogs record.
const QString kFailed = QStringLiteral(" 파일 저장 실패\n경로를 확인해 주세요.)");
// 256 * 1024 = 262144 bytes against the 64k that TmpfsMount mounts by default, so copying such a
// file cannot fit even on an empty medium.
constexpr qsizetype kBigFile = 256 * 1024; // four times the medium

// One scenario. Every expectation list left empty still counts: shown and service lines must then
// number zero, and player and shell calls must be empty.
struct Case {
    const char* name;
    Fault fault;
    Medium medium;
    QMap<QString, QByteArray> before{}; // on the medium before the fault
    QStringList commands{};             // argument strings; %M is the medium's folder
    QStringList saveAnswers{};          // file names chosen in save dialogs, below the medium
    bool chooseMedium = false;          // the folder dialog picks the medium
    Dialogs::RunOrSave runOrSave = Dialogs::RunOrSave::Cancel;
    // Each entry is matched as a prefix after %M is replaced, and the number of entries must equal
    // the number of records exactly.
    QStringList shown{};        // what the reader saw, each the start of the dialog's record
    QStringList playerCalls{};  // what the movie was told
    QStringList serviceLines{}; // debug lines besides the command lines, each the start of the line
    QStringList shellCalls{};
    // Merged over the snapshot taken before the commands, so a name already there would be
    // expected with this content instead.
    QMap<QString, QByteArray> added{}; // new files the medium may hold afterwards
};

// A noisy picture whose JPEG is larger than the medium.
QStringList noisyScrap() {
    // The data begins with 0, followed below by 90000 comma-separated values.
    QString data = QStringLiteral("function_scrapsave_data@@@0");
    // The fixed seed gives the same values, and so the same JPEG size, on every run.
    QRandomGenerator random(7);
    for (int i = 0; i < 300 * 300; ++i) {
        // Each value is below 0x1000000 and is written as six hex digits padded with zeros, e.g.
        // 0xab becomes "0000ab".
        data += QStringLiteral(",%1").arg(random.bounded(0x1000000), 6, 16, QLatin1Char('0'));
    }
    // The start announces 300 by 300, matching the 300 * 300 values in the data.
    return {QStringLiteral("function_scrapsave_start@@@300,300"), data,
            QStringLiteral("function_scrapsave_end@@@")};
}

// The scrap's debug lines while it paints a picture of this many pixels.
QStringList everyTenThousandth(int pixels) {
    QStringList lines;
    // For 90000 pixels this yields "0", "10000" … "80000", nine lines; a picture under 10000
    // pixels yields only "0".
    for (int i = 0; i < pixels; i += 10000) {
        lines << QString::number(i);
    }
    return lines;
}

// A two-by-one picture with two values, small enough to fit on the medium, so it fails only
// because the medium is read-only or already filled.
const QStringList kTinyScrap = {QStringLiteral("function_scrapsave_start@@@2,1"),
                                QStringLiteral("function_scrapsave_data@@@0,FF0000,00FF00"),
                                QStringLiteral("function_scrapsave_end@@@")};

// The record the fake dialogs keep for a save dialog: dialog, filter and suggested name joined by
// '|'. Filter and name are read as UTF-8 because some filters hold non-ASCII text.
QString saveFile(const char* dialog, const char* filter, const char* name) {
    return QStringLiteral("saveFile(%1|%2|%3)")
        .arg(QLatin1String(dialog), QString::fromUtf8(filter), QString::fromUtf8(name));
}

std::vector<Case> cases() {
    // Shared by the three scrap cases, which all suggest the same name and filter.
    const QString scrapDialog = saveFile("fileSaveDialog", "JPG 파일|*.jpg", "ScrapImage.jpg");
    // The explicit length keeps exactly these 15 bytes, so the old file is recognisable byte for
    // byte afterwards.
    const QByteArray oldJpeg("\xFF\xD8 old scrap \xFF\xD9", 15);
    using RS = Dialogs::RunOrSave;
    // The copies, the notes and the list file end alike on a read-only medium and on one filled to the last
    // byte, where small files fail only as they are closed; each runs under both faults (set below).
    const std::vector<Case> alike = {
        {.name = "copyfile onto an old file",
         .fault = Fault::ReadOnly,
         .medium = Medium::SaveFolder,
         .before = {{"a.pdf", "old"}},
         .commands = {"function_copyfile@@@a.pdf"},
         .saveAnswers = {"a.pdf"},
         .shown = {saveFile("fileSaveDialog", "PDF 파일|*.pdf", "a.pdf"), "showMessage(a.pdf" + kFailed}},
        {.name = "copyfileModal save",
         .fault = Fault::ReadOnly,
         .medium = Medium::SaveFolder,
         .before = {{"a.pdf", "old"}},
         .commands = {"function_copyfileModal@@@docs@@@a.pdf"},
         .saveAnswers = {"a.pdf"},
         .runOrSave = RS::Save,
         .shown = {"runOrSave()", saveFile("fileSaveDialog", "PDF 파일|*.pdf", "a.pdf"),
                   "showMessage(a.pdf" + kFailed}},
        {.name = "copyfilesDialog stops silently and opens the folder",
         .fault = Fault::ReadOnly,
         .medium = Medium::SaveFolder,
         .before = {{"a.pdf", "old"}},
         .commands = {"function_copyfilesDialog@@@a.pdf;c.pdf"},
         .chooseMedium = true,
         .shown = {"chooseFolder()"},
         .shellCalls = {"open(open|%M||)"}},
        {.name = "imgcopy fails silently",
         .fault = Fault::ReadOnly,
         .medium = Medium::SaveFolder,
         .before = {{"p.jpg", "old"}},
         .commands = {"function_imgcopy@@@p.jpg"},
         .saveAnswers = {"p.jpg"},
         .shown = {saveFile("imgSaveDialog", "ImageFile|*.jpg,*.bmp", "p.jpg")}},
        {.name = "doccopy fails silently",
         .fault = Fault::ReadOnly,
         .medium = Medium::SaveFolder,
         .before = {{"a.hwp", "old"}},
         .commands = {"function_doccopy@@@docs/a.hwp"},
         .saveAnswers = {"a.hwp"},
         .shown = {saveFile("fileSaveDialog", "한글 파일|*.hwp", "a.hwp")}},
        {.name = "LocalSaveText answers fail",
         .fault = Fault::ReadOnly,
         .medium = Medium::SaveFolder,
         .before = {{"n.txt", "old note"}},
         .commands = {"function_LocalSaveText@@@new note@@@%M@@@n.txt"},
         .playerCalls = {"SetVariable(saveSuccess,fail)"}},
        {.name = "saveTextFile answers fail",
         .fault = Fault::ReadOnly,
         .medium = Medium::RemovableDrive,
         .before = {{"TxtData/n.txt", "old note"}},
         .commands = {"function_saveTextFile@@@new note@@@n.txt"},
         .playerCalls = {"SetVariable(saveSuccess,fail)"}},
        {.name = "TxtListSaveToFile logs and answers nothing",
         .fault = Fault::ReadOnly,
         .medium = Medium::BookListFolder,
         .before = {{"a.txt", "a"}, {"TxtList.txt", "&name=old&"}},
         .commands = {"function_TxtListSaveToFile@@@lists@@@.txt"},
         .serviceLines = {"[TextLists::TxtListSaveToFile] cannot write %M/TxtList.txt: "}}};
    // Cases that run under one fault only; the alike cases are appended to this list below.
    std::vector<Case> all = {
        // Read-only: the other writing command families.
        {.name = "copyfile to a new name",
         .fault = Fault::ReadOnly,
         .medium = Medium::SaveFolder,
         .before = {{"keep.txt", "kept"}},
         .commands = {"function_copyfile@@@a.pdf"},
         .saveAnswers = {"new.pdf"},
         .shown = {saveFile("fileSaveDialog", "PDF 파일|*.pdf", "a.pdf"), "showMessage(a.pdf" + kFailed}},
        {.name = "saveTextFile without a notes folder",
         .fault = Fault::ReadOnly,
         .medium = Medium::RemovableDrive,
         .before = {{"other", "x"}},
         .commands = {"function_saveTextFile@@@new note@@@n.txt"},
         .playerCalls = {"SetVariable(saveSuccess,fail)"}},
        {.name = "scrap save shows the error box",
         .fault = Fault::ReadOnly,
         .medium = Medium::SaveFolder,
         .before = {{"s.jpg", oldJpeg}},
         .commands = kTinyScrap,
         .saveAnswers = {"s.jpg"},
         .shown = {scrapDialog, "errorBox(QORVViewer|Cannot create file \"%M/s.jpg\". "},
         .serviceLines = {"0"}},
        {.name = "recording start shows the error box and the stop makes no call",
         .fault = Fault::ReadOnly,
         .medium = Medium::TempFolder,
         .before = {{"micrec1.mp3", "old recording"}},
         .commands = {"function_recording_start", "function_recording_stop"},
         .shown = {"errorBox(QORVViewer|The recording file %M//micrec1.mp3 cannot be created: "}},

        // Full: the commands whose files grow beyond a few kilobytes, and the list file.
        {.name = "copyfile of a large file",
         .fault = Fault::Full,
         .medium = Medium::SaveFolder,
         .before = {{"big.pdf", "old"}},
         .commands = {"function_copyfile@@@big.pdf"},
         .saveAnswers = {"big.pdf"},
         .shown = {saveFile("fileSaveDialog", "PDF 파일|*.pdf", "big.pdf"), "showMessage(big.pdf" + kFailed}},
        {.name = "copyfileModal of a large file",
         .fault = Fault::Full,
         .medium = Medium::SaveFolder,
         .before = {{"big.pdf", "old"}},
         .commands = {"function_copyfileModal@@@docs@@@big.pdf"},
         .saveAnswers = {"big.pdf"},
         .runOrSave = RS::Save,
         .shown = {"runOrSave()", saveFile("fileSaveDialog", "PDF 파일|*.pdf", "big.pdf"),
                   "showMessage(big.pdf" + kFailed}},
        {.name = "copyfilesDialog stops at the file that does not fit",
         .fault = Fault::Full,
         .medium = Medium::SaveFolder,
         .before = {{"big.pdf", "old"}},
         .commands = {"function_copyfilesDialog@@@a.pdf;big.pdf;c.pdf"},
         .chooseMedium = true,
         .shown = {"chooseFolder()"},
         .shellCalls = {"open(open|%M||)"},
         .added = {{"a.pdf", "a"}}},
        {.name = "imgcopy of a large page image",
         .fault = Fault::Full,
         .medium = Medium::SaveFolder,
         .before = {{"big.jpg", "old"}},
         .commands = {"function_imgcopy@@@big.jpg"},
         .saveAnswers = {"big.jpg"},
         .shown = {saveFile("imgSaveDialog", "ImageFile|*.jpg,*.bmp", "big.jpg")}},
        {.name = "doccopy of a large file",
         .fault = Fault::Full,
         .medium = Medium::SaveFolder,
         .before = {{"big.pdf", "old"}},
         .commands = {"function_doccopy@@@big.pdf"},
         .saveAnswers = {"big.pdf"},
         .shown = {saveFile("fileSaveDialog", "PDF 파일|*.pdf", "big.pdf")}},
        {.name = "scrap JPEG larger than the medium",
         .fault = Fault::Full,
         .medium = Medium::SaveFolder,
         .before = {{"s.jpg", oldJpeg}},
         .commands = noisyScrap(),
         .saveAnswers = {"s.jpg"},
         .shown = {scrapDialog, "errorBox(QORVViewer|Cannot write file \"%M/s.jpg\". "},
         .serviceLines = everyTenThousandth(300 * 300)},
        // Filled to the last byte: the scrap and the recording, whose failures read differently.
        {.name = "small scrap JPEG",
         .fault = Fault::Filled,
         .medium = Medium::SaveFolder,
         .before = {{"s.jpg", oldJpeg}},
         .commands = kTinyScrap,
         .saveAnswers = {"s.jpg"},
         .shown = {scrapDialog, "errorBox(QORVViewer|Cannot write file \"%M/s.jpg\". "},
         .serviceLines = {"0"}},
        {.name = "recording file",
         .fault = Fault::Filled,
         .medium = Medium::TempFolder,
         .before = {{"micrec1.mp3", "old recording"}},
         .commands = {"function_recording_start", "function_recording_stop"},
         .serviceLines = {"%M//micrec1.mp3", "Recording failed, nothing was written: %M//micrec1.mp3"}},
    };
    // Each alike case is appended once as ReadOnly and once as Filled, overwriting its own .fault,
    // so its 8 entries give 16 parameter sets beside the 12 listed here.
    for (const Fault fault : {Fault::ReadOnly, Fault::Filled}) {
        // Taken by value so that setting the fault changes a copy, not the alike list.
        for (Case c : alike) {
            c.fault = fault;
            all.push_back(c);
        }
    }
    return all;
}

// Has no members of its own; each Case from cases() becomes one instance of the test below.
class MediumFaultTest : public ::testing::TestWithParam<Case> {};

// MainHost creates out, usb and tmp. The lists folder below app is created only when TmpfsMount
// makes its mount point.
QString mediumFolder(const MainHost& host, Medium medium) {
    switch (medium) {
    case Medium::SaveFolder:
        return host.out;
    case Medium::RemovableDrive:
        return host.usb;
    case Medium::TempFolder:
        return host.tmp;
    case Medium::BookListFolder:
        return host.app + QStringLiteral("/lists");
    }
    // Reached only for a value outside the enumerators; the switch returns for each of them.
    return {};
}

// The sources live in the app folder, which is outside every medium folder, so none of them is
// hidden by the mount or counted in the medium's snapshot.
void writeBook(const MainHost& host) {
    writeFile(host.app + QStringLiteral("/a.pdf"), "a");
    writeFile(host.app + QStringLiteral("/c.pdf"), "c");
    writeFile(host.app + QStringLiteral("/docs/a.pdf"), "docs-a");
    writeFile(host.app + QStringLiteral("/docs/a.hwp"), "docs-hwp");
    writeFile(host.app + QStringLiteral("/big.pdf"), QByteArray(kBigFile, 'b'));
    writeFile(host.app + QStringLiteral("/docs/big.pdf"), QByteArray(kBigFile, 'd'));
    writeFile(host.app + QStringLiteral("/QORVViewer_page_img/contents/p.jpg"), "page");
    writeFile(host.app + QStringLiteral("/QORVViewer_page_img/contents/big.jpg"), QByteArray(kBigFile, 'j'));
}

TEST_P(MediumFaultTest, EndsWithItsAnswerAndKeepsWhatWasThere) {
    const Case& c = GetParam();
    MainHost host;
    const QString medium = mediumFolder(host, c.medium);
    // The tmpfs hides whatever the folder held, so the medium starts empty before the case's own
    // files are written.
    TmpfsMount tmpfs(medium);
    if (!tmpfs.mounted()) {
        // Without root, or when mounting fails, the whole case is skipped rather than run against
        // an ordinary folder.
        GTEST_SKIP() << tmpfs.skipReason().toStdString() << "; this medium fault is not checked";
    }
    writeBook(host);
    // Written while the medium is still writable; the fault is applied only afterwards.
    for (auto it = c.before.begin(); it != c.before.end(); ++it) {
        writeFile(medium + QLatin1Char('/') + it.key(), it.value());
    }
    // Full applies nothing here: the medium stays writable with free space, and only files larger
    // than it fail.
    if (c.fault == Fault::ReadOnly) {
        ASSERT_TRUE(tmpfs.makeReadOnly()) << tmpfs.skipReason().toStdString();
    } else if (c.fault == Fault::Filled) {
        ASSERT_TRUE(tmpfs.fill());
    }
    // Taken after the fault, so the filler written by fill() belongs to the snapshot and must
    // survive unchanged like any other file.
    const QMap<QString, QByteArray> before = filesBelow(medium);
    // Each case writes at least one file, so the final comparison always has something to protect.
    ASSERT_FALSE(before.isEmpty());

    // The text is taken by value, so replace() changes a copy and the case's strings stay
    // untouched.
    auto withMedium = [&](QString text) { return text.replace(QStringLiteral("%M"), medium); };
    for (const QString& name : c.saveAnswers) {
        host.dialogs.saveAnswers.push_back(medium + QLatin1Char('/') + name);
    }
    if (c.chooseMedium) {
        host.dialogs.folderAnswers.push_back(medium);
    }
    // One answer is always queued, even for commands that never ask; the default is Cancel.
    host.dialogs.runOrSaveAnswers.push_back(c.runOrSave);
    for (const QString& args : c.commands) {
        // Sent in order, since the scrap and recording cases depend on their start coming before
        // the rest.
        host.send(withMedium(args));
    }
    // The recording's file is closed on its worker: wait for what it reports.
    EXPECT_TRUE(recordingtest::processEventsUntil(
        [&] { return host.serviceLines().size() >= c.serviceLines.size(); }));
    // One more pass delivers events posted after the count was reached, so extra lines show up in
    // the exact size check below.
    QCoreApplication::processEvents();

    // The count is asserted first, so the loop below never indexes past either list.
    ASSERT_EQ(host.dialogs.shown.size(), c.shown.size()) << host.dialogs.shown.join('\n').toStdString();
    for (qsizetype i = 0; i < c.shown.size(); ++i) {
        EXPECT_TRUE(host.dialogs.shown.at(i).startsWith(withMedium(c.shown.at(i))))
            << host.dialogs.shown.at(i).toStdString();
    }
    EXPECT_EQ(host.player.calls, c.playerCalls);
    const QStringList lines = host.serviceLines();
    ASSERT_EQ(lines.size(), c.serviceLines.size()) << lines.join('\n').toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines.at(i).startsWith(withMedium(c.serviceLines.at(i)))) << lines.at(i).toStdString();
    }
    QStringList shellCalls;
    for (const QString& call : c.shellCalls) {
        shellCalls << withMedium(call);
    }
    EXPECT_EQ(host.shell.calls, shellCalls);

    // Whatever the medium held before, plus the files a partly successful command may add;
    // anything else, such as a temporary or half-written file, fails the key check.
    QMap<QString, QByteArray> expected = before;
    expected.insert(c.added);
    const QMap<QString, QByteArray> after = filesBelow(medium);
    // Keys are compared on their own first so that a stray or missing file shows up by name.
    EXPECT_EQ(after.keys(), expected.keys());
    EXPECT_TRUE(after == expected) << "a file on the medium changed";
}

// Builds a name gtest accepts, for example Filled plus "recording file" gives
// "Filled_recording_file"; the fault prefix keeps the two copies of each alike case apart.
std::string testName(const ::testing::TestParamInfo<Case>& info) {
    // Indexed by the enumerator's value, so this order must follow the order of Fault.
    const char* const faults[] = {"ReadOnly_", "Full_", "Filled_"};
    std::string name = faults[static_cast<int>(info.param.fault)];
    for (const char* ch = info.param.name; *ch; ++ch) {
        name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
    }
    return name;
}

// cases() runs once here, and each of its entries is named by testName.
INSTANTIATE_TEST_SUITE_P(Commands, MediumFaultTest, ::testing::ValuesIn(cases()), testName);

} // namespace
