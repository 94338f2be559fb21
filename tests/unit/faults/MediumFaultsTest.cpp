// Commands that write for the reader, sent through the main window's dispatcher onto a medium that is
// read-only or full. Each must end with its own answer (its message, its reply, its error box or its
// silence), leave what the medium held before exactly as it was, and leave no half-written or temporary
// file behind.

#include "unit/TmpfsMount.h"
#include "unit/faults/FaultHost.h"
#include "unit/recording/RecordingTestSupport.h"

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

const QString kFailed = QStringLiteral(" 파일 저장 실패\n경로를 확인해 주세요.)");
constexpr qsizetype kBigFile = 256 * 1024; // four times the medium

struct Case {
    const char* name;
    Fault fault;
    Medium medium;
    QMap<QString, QByteArray> before{}; // on the medium before the fault
    QStringList commands{};             // argument strings; %M is the medium's folder
    QStringList saveAnswers{};          // file names chosen in save dialogs, below the medium
    bool chooseMedium = false;          // the folder dialog picks the medium
    Dialogs::RunOrSave runOrSave = Dialogs::RunOrSave::Cancel;
    QStringList shown{};        // what the reader saw, each the start of the dialog's record
    QStringList playerCalls{};  // what the movie was told
    QStringList serviceLines{}; // debug lines besides the command lines, each the start of the line
    QStringList shellCalls{};
    QMap<QString, QByteArray> added{}; // new files the medium may hold afterwards
};

// A noisy picture whose JPEG is larger than the medium.
QStringList noisyScrap() {
    QString data = QStringLiteral("function_scrapsave_data@@@0");
    QRandomGenerator random(7);
    for (int i = 0; i < 300 * 300; ++i) {
        data += QStringLiteral(",%1").arg(random.bounded(0x1000000), 6, 16, QLatin1Char('0'));
    }
    return {QStringLiteral("function_scrapsave_start@@@300,300"), data,
            QStringLiteral("function_scrapsave_end@@@")};
}

// The scrap's debug lines while it paints a picture of this many pixels.
QStringList everyTenThousandth(int pixels) {
    QStringList lines;
    for (int i = 0; i < pixels; i += 10000) {
        lines << QString::number(i);
    }
    return lines;
}

const QStringList kTinyScrap = {QStringLiteral("function_scrapsave_start@@@2,1"),
                                QStringLiteral("function_scrapsave_data@@@0,FF0000,00FF00"),
                                QStringLiteral("function_scrapsave_end@@@")};

QString saveFile(const char* dialog, const char* filter, const char* name) {
    return QStringLiteral("saveFile(%1|%2|%3)")
        .arg(QLatin1String(dialog), QString::fromUtf8(filter), QString::fromUtf8(name));
}

std::vector<Case> cases() {
    const QString scrapDialog = saveFile("fileSaveDialog", "JPG 파일|*.jpg", "ScrapImage.jpg");
    const QByteArray oldJpeg("\xFF\xD8 old scrap \xFF\xD9", 15);
    using RS = Dialogs::RunOrSave;
    // The copies, the notes and the list file end alike on a read-only medium and on one filled to the last
    // byte, where small files fail only as they are closed; each runs under both faults (set below).
    const std::vector<Case> alike = {
        {"copyfile onto an old file",
         Fault::ReadOnly,
         Medium::SaveFolder,
         {{"a.pdf", "old"}},
         {"function_copyfile@@@a.pdf"},
         {"a.pdf"},
         false,
         RS::Cancel,
         {saveFile("fileSaveDialog", "PDF 파일|*.pdf", "a.pdf"), "showMessage(a.pdf" + kFailed}},
        {"copyfileModal save",
         Fault::ReadOnly,
         Medium::SaveFolder,
         {{"a.pdf", "old"}},
         {"function_copyfileModal@@@docs@@@a.pdf"},
         {"a.pdf"},
         false,
         RS::Save,
         {"runOrSave()", saveFile("fileSaveDialog", "PDF 파일|*.pdf", "a.pdf"),
          "showMessage(a.pdf" + kFailed}},
        {"copyfilesDialog stops silently and opens the folder",
         Fault::ReadOnly,
         Medium::SaveFolder,
         {{"a.pdf", "old"}},
         {"function_copyfilesDialog@@@a.pdf;c.pdf"},
         {},
         true,
         RS::Cancel,
         {"chooseFolder()"},
         {},
         {},
         {"open(open|%M||)"}},
        {"imgcopy fails silently",
         Fault::ReadOnly,
         Medium::SaveFolder,
         {{"p.jpg", "old"}},
         {"function_imgcopy@@@p.jpg"},
         {"p.jpg"},
         false,
         RS::Cancel,
         {saveFile("imgSaveDialog", "ImageFile|*.jpg,*.bmp", "p.jpg")}},
        {"doccopy fails silently",
         Fault::ReadOnly,
         Medium::SaveFolder,
         {{"a.hwp", "old"}},
         {"function_doccopy@@@docs/a.hwp"},
         {"a.hwp"},
         false,
         RS::Cancel,
         {saveFile("fileSaveDialog", "한글 파일|*.hwp", "a.hwp")}},
        {"LocalSaveText answers fail",
         Fault::ReadOnly,
         Medium::SaveFolder,
         {{"n.txt", "old note"}},
         {"function_LocalSaveText@@@new note@@@%M@@@n.txt"},
         {},
         false,
         RS::Cancel,
         {},
         {"SetVariable(saveSuccess,fail)"}},
        {"saveTextFile answers fail",
         Fault::ReadOnly,
         Medium::RemovableDrive,
         {{"TxtData/n.txt", "old note"}},
         {"function_saveTextFile@@@new note@@@n.txt"},
         {},
         false,
         RS::Cancel,
         {},
         {"SetVariable(saveSuccess,fail)"}},
        {"TxtListSaveToFile logs and answers nothing",
         Fault::ReadOnly,
         Medium::BookListFolder,
         {{"a.txt", "a"}, {"TxtList.txt", "&name=old&"}},
         {"function_TxtListSaveToFile@@@lists@@@.txt"},
         {},
         false,
         RS::Cancel,
         {},
         {},
         {"[TextLists::TxtListSaveToFile] cannot write %M/TxtList.txt: "}}};
    std::vector<Case> all = {
        // Read-only: the other writing command families.
        {"copyfile to a new name",
         Fault::ReadOnly,
         Medium::SaveFolder,
         {{"keep.txt", "kept"}},
         {"function_copyfile@@@a.pdf"},
         {"new.pdf"},
         false,
         RS::Cancel,
         {saveFile("fileSaveDialog", "PDF 파일|*.pdf", "a.pdf"), "showMessage(a.pdf" + kFailed}},
        {"saveTextFile without a notes folder",
         Fault::ReadOnly,
         Medium::RemovableDrive,
         {{"other", "x"}},
         {"function_saveTextFile@@@new note@@@n.txt"},
         {},
         false,
         RS::Cancel,
         {},
         {"SetVariable(saveSuccess,fail)"}},
        {"scrap save shows the error box",
         Fault::ReadOnly,
         Medium::SaveFolder,
         {{"s.jpg", oldJpeg}},
         kTinyScrap,
         {"s.jpg"},
         false,
         RS::Cancel,
         {scrapDialog, "errorBox(QORVViewer|Cannot create file \"%M/s.jpg\". "},
         {},
         {"0"}},
        {"recording start shows the error box and the stop makes no call",
         Fault::ReadOnly,
         Medium::TempFolder,
         {{"micrec1.mp3", "old recording"}},
         {"function_recording_start", "function_recording_stop"},
         {},
         false,
         RS::Cancel,
         {"errorBox(QORVViewer|The recording file %M//micrec1.mp3 cannot be created: "}},

        // Full: the commands whose files grow beyond a few kilobytes, and the list file.
        {"copyfile of a large file",
         Fault::Full,
         Medium::SaveFolder,
         {{"big.pdf", "old"}},
         {"function_copyfile@@@big.pdf"},
         {"big.pdf"},
         false,
         RS::Cancel,
         {saveFile("fileSaveDialog", "PDF 파일|*.pdf", "big.pdf"), "showMessage(big.pdf" + kFailed}},
        {"copyfileModal of a large file",
         Fault::Full,
         Medium::SaveFolder,
         {{"big.pdf", "old"}},
         {"function_copyfileModal@@@docs@@@big.pdf"},
         {"big.pdf"},
         false,
         RS::Save,
         {"runOrSave()", saveFile("fileSaveDialog", "PDF 파일|*.pdf", "big.pdf"),
          "showMessage(big.pdf" + kFailed}},
        {"copyfilesDialog stops at the file that does not fit",
         Fault::Full,
         Medium::SaveFolder,
         {{"big.pdf", "old"}},
         {"function_copyfilesDialog@@@a.pdf;big.pdf;c.pdf"},
         {},
         true,
         RS::Cancel,
         {"chooseFolder()"},
         {},
         {},
         {"open(open|%M||)"},
         {{"a.pdf", "a"}}},
        {"imgcopy of a large page image",
         Fault::Full,
         Medium::SaveFolder,
         {{"big.jpg", "old"}},
         {"function_imgcopy@@@big.jpg"},
         {"big.jpg"},
         false,
         RS::Cancel,
         {saveFile("imgSaveDialog", "ImageFile|*.jpg,*.bmp", "big.jpg")}},
        {"doccopy of a large file",
         Fault::Full,
         Medium::SaveFolder,
         {{"big.pdf", "old"}},
         {"function_doccopy@@@big.pdf"},
         {"big.pdf"},
         false,
         RS::Cancel,
         {saveFile("fileSaveDialog", "PDF 파일|*.pdf", "big.pdf")}},
        {"scrap JPEG larger than the medium",
         Fault::Full,
         Medium::SaveFolder,
         {{"s.jpg", oldJpeg}},
         noisyScrap(),
         {"s.jpg"},
         false,
         RS::Cancel,
         {scrapDialog, "errorBox(QORVViewer|Cannot write file \"%M/s.jpg\". "},
         {},
         everyTenThousandth(300 * 300)},
        // Filled to the last byte: the scrap and the recording, whose failures read differently.
        {"small scrap JPEG",
         Fault::Filled,
         Medium::SaveFolder,
         {{"s.jpg", oldJpeg}},
         kTinyScrap,
         {"s.jpg"},
         false,
         RS::Cancel,
         {scrapDialog, "errorBox(QORVViewer|Cannot write file \"%M/s.jpg\". "},
         {},
         {"0"}},
        {"recording file",
         Fault::Filled,
         Medium::TempFolder,
         {{"micrec1.mp3", "old recording"}},
         {"function_recording_start", "function_recording_stop"},
         {},
         false,
         RS::Cancel,
         {},
         {},
         {"%M//micrec1.mp3", "Recording failed, nothing was written: %M//micrec1.mp3"}},
    };
    for (const Fault fault : {Fault::ReadOnly, Fault::Filled}) {
        for (Case c : alike) {
            c.fault = fault;
            all.push_back(c);
        }
    }
    return all;
}

class MediumFaultTest : public ::testing::TestWithParam<Case> {};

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
    return {};
}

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
    TmpfsMount tmpfs(medium);
    if (!tmpfs.mounted()) {
        GTEST_SKIP() << tmpfs.skipReason().toStdString() << "; this medium fault is not checked";
    }
    writeBook(host);
    for (auto it = c.before.begin(); it != c.before.end(); ++it) {
        writeFile(medium + QLatin1Char('/') + it.key(), it.value());
    }
    if (c.fault == Fault::ReadOnly) {
        ASSERT_TRUE(tmpfs.makeReadOnly()) << tmpfs.skipReason().toStdString();
    } else if (c.fault == Fault::Filled) {
        ASSERT_TRUE(tmpfs.fill());
    }
    const QMap<QString, QByteArray> before = filesBelow(medium);
    ASSERT_FALSE(before.isEmpty());

    auto withMedium = [&](QString text) { return text.replace(QStringLiteral("%M"), medium); };
    for (const QString& name : c.saveAnswers) {
        host.dialogs.saveAnswers.push_back(medium + QLatin1Char('/') + name);
    }
    if (c.chooseMedium) {
        host.dialogs.folderAnswers.push_back(medium);
    }
    host.dialogs.runOrSaveAnswers.push_back(c.runOrSave);
    for (const QString& args : c.commands) {
        host.send(withMedium(args));
    }
    // The recording's file is closed on its worker: wait for what it reports.
    EXPECT_TRUE(recordingtest::processEventsUntil(
        [&] { return host.serviceLines().size() >= c.serviceLines.size(); }));
    QCoreApplication::processEvents();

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

    QMap<QString, QByteArray> expected = before;
    expected.insert(c.added);
    const QMap<QString, QByteArray> after = filesBelow(medium);
    EXPECT_EQ(after.keys(), expected.keys());
    EXPECT_TRUE(after == expected) << "a file on the medium changed";
}

std::string testName(const ::testing::TestParamInfo<Case>& info) {
    const char* const faults[] = {"ReadOnly_", "Full_", "Filled_"};
    std::string name = faults[static_cast<int>(info.param.fault)];
    for (const char* ch = info.param.name; *ch; ++ch) {
        name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Commands, MediumFaultTest, ::testing::ValuesIn(cases()), testName);

} // namespace
