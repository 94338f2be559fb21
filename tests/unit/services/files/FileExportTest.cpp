// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/files/FileExport.h"
#include "services/files/CopyProgress.h"
#include "services/files/FileTypeFilters.h"

#include "unit/fakes/FakeDialogs.h"
#include "unit/fakes/FakePlatform.h"
#include "unit/fakes/FakeShell.h"

#include "unit/fakes/QStringPrinting.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Text the copy commands append to the file name on success; tests build the expected entry as
// "showMessage(", the name, this text, then ")".
const QString kSaved = QStringLiteral(" 파일이 저장되었습니다.");
// Text appended to the file name in every failure case, built into the expected entry the same
// way; it holds a line break, so the shown message has two lines.
const QString kFailed = QStringLiteral(" 파일 저장 실패\n경로를 확인해 주세요.");

// Unreadable or absent files give the marker "<missing>" instead of empty bytes, so a missing
// target never equals expected contents, not even an empty file's.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A book folder with the executable's name, some files, and an empty output folder.
class FileExportTest : public ::testing::Test {
protected:
    // Puts the book folder and an empty output folder inside one temporary directory. The
    // executable path points into the book folder, and the exporter resolves relative parameters
    // against that folder, as the shell call in CopyfileModalOpenJoinsFolderAndName shows. The
    // book folder itself is made by write's mkpath. secret.txt is created empty one level above
    // the book, so commands can reach it only by climbing with "..".
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        app = dir.path() + QStringLiteral("/book/");
        out = dir.path() + QStringLiteral("/out/");
        QDir().mkpath(out);
        env.exePath = app + QStringLiteral("QORVViewer");
        write(QStringLiteral("docs/guide.PDF"), "guide");
        write(QStringLiteral("docs/a.hwp"), "hangul");
        write(QStringLiteral("data/a.pdf"), "data-a");
        write(QStringLiteral("a.pdf"), "a");
        write(QStringLiteral("b.pdf"), "b");
        write(QStringLiteral("c.pdf"), "c");
        // The page image folder takes the executable's name plus "_Page_img/contents"; imgcopy
        // finds "sub\\p1.jpg" under it, as ImgcopyTakesThePageImageFolderAndPresetsTheWholePath
        // expects.
        write(QStringLiteral("QORVViewer_Page_img/contents/sub/p1.jpg"), "page1");
        QFile(dir.path() + QStringLiteral("/secret.txt")).open(QIODevice::WriteOnly);
    }

    // Parent folders are created first, since QFile does not create them. ASSERT_TRUE in a void
    // helper returns only from this helper, so the failure is recorded but the caller keeps
    // running.
    void write(const QString& relative, const QByteArray& data) {
        const QString path = app + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // Each call builds a new exporter around the fixture's fakes and dialog states. The filter one
    // exporter leaves is seen by the next, which DoccopyKeepsTheLastFilterForTypesItDoesNotKnow
    // relies on. With no progress sink, copies report no progress.
    FileExport exporter(CopyProgress* progress = nullptr) {
        return FileExport(env, dialogs, shell, fileSave, &imgSave, progress);
    }

    QTemporaryDir dir;
    QString app;
    QString out;
    FakeEnvironment env;
    FakeDialogs dialogs;
    FakeShell shell;
    // Both dialog states start from the exporter's own initial values, so the first test checks
    // exactly what every other test begins with.
    SaveDialogState fileSave = FileExport::initialFileSaveDialog();
    SaveDialogState imgSave = FileExport::initialImgSaveDialog();
};

TEST_F(FileExportTest, DialogsStartWithTheirDesignFilters) {
    EXPECT_EQ(fileSave.objectName, QStringLiteral("fileSaveDialog"));
    EXPECT_EQ(fileSave.filter, QStringLiteral("PDF 파일|*.pdf"));
    EXPECT_EQ(imgSave.objectName, QStringLiteral("imgSaveDialog"));
    EXPECT_EQ(imgSave.filter, QStringLiteral("ImageFile|*.jpg,*.bmp"));
}

// Each saveFile entry records object name, filter and preset name, joined by "|". The preset and
// the message use only the name after the last backslash, and the source's original case
// ("guide.PDF") is kept.
TEST_F(FileExportTest, CopyfileSavesAndReportsByFileName) {
    dialogs.saveAnswers.push_back(out + QStringLiteral("mine.pdf"));
    exporter().copyfile(QStringLiteral("docs\\guide.PDF"));
    EXPECT_EQ(dialogs.shown,
              QStringList({QStringLiteral("saveFile(fileSaveDialog|PDF 파일|*.pdf|guide.PDF)"),
                           QStringLiteral("showMessage(guide.PDF") + kSaved + QLatin1Char(')')}));
    EXPECT_EQ(readAll(out + QStringLiteral("mine.pdf")), QByteArray("guide"));
}

// With no save answer queued the dialog counts as cancelled: only the saveFile entry is recorded
// and no message follows.
TEST_F(FileExportTest, CopyfileCancelledShowsNothingAndCopiesNothing) {
    exporter().copyfile(QStringLiteral("docs\\guide.PDF"));
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(QDir(out).isEmpty());
}

// Every way a copy can fail ends in the failure message and leaves no file behind.
TEST_F(FileExportTest, CopyfileFailuresReportAndLeaveNothing) {
    // A folder named folder.pdf makes a target that cannot be opened as a file. The "locked"
    // folder has read and search rights only, so creating a file in it fails for an ordinary user.
    QDir().mkpath(out + QStringLiteral("folder.pdf"));
    QDir().mkpath(out + QStringLiteral("locked"));
    QFile::setPermissions(out + QStringLiteral("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // If "locked" is still writable, as it is for the superuser, the copy into it would succeed,
    // so that case runs only when this is false.
    const bool root = QFileInfo(out + QStringLiteral("locked")).isWritable();
    struct Case {
        const char* name;
        QString parameters;
        QString target;
        QString shownName;
    } cases[] = {
        {"missing source", QStringLiteral("docs\\none.pdf"), out + QStringLiteral("x.pdf"),
         QStringLiteral("none.pdf")},
        {"source is a folder", QStringLiteral("docs"), out + QStringLiteral("x.pdf"), QStringLiteral("docs")},
        {"empty parameters", QString(), out + QStringLiteral("x.pdf"), QString()},
        {"nul byte", QStringLiteral("a.pdf") + QChar(u'\0') + QStringLiteral(".x"),
         out + QStringLiteral("x.pdf"), QStringLiteral("a.pdf") + QChar(u'\0') + QStringLiteral(".x")},
        {"target is a folder", QStringLiteral("a.pdf"), out + QStringLiteral("folder.pdf"),
         QStringLiteral("a.pdf")},
        {"target name too long", QStringLiteral("a.pdf"), out + QString(300, QLatin1Char('n')),
         QStringLiteral("a.pdf")},
        {"target folder missing", QStringLiteral("a.pdf"), out + QStringLiteral("no/x.pdf"),
         QStringLiteral("a.pdf")},
    };
    // Every case must give exactly the saveFile entry and then the failure message. ASSERT_EQ here
    // ends the whole test, not just one case, because it runs in the test body.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        dialogs.saveAnswers.push_back(c.target);
        exporter().copyfile(c.parameters);
        ASSERT_EQ(dialogs.shown.size(), 2);
        EXPECT_EQ(dialogs.shown.at(1),
                  QStringLiteral("showMessage(") + c.shownName + kFailed + QLatin1Char(')'));
    }
    // Same check for a target inside the read-only folder.
    if (!root) {
        dialogs.shown.clear();
        dialogs.saveAnswers.push_back(out + QStringLiteral("locked/x.pdf"));
        exporter().copyfile(QStringLiteral("a.pdf"));
        EXPECT_EQ(dialogs.shown.at(1), QStringLiteral("showMessage(a.pdf") + kFailed + QLatin1Char(')'));
    }
    // Hidden files are listed too, so no temporary or partial file may be left by any failed copy.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(QDir(out + QStringLiteral("locked")).isEmpty());
}

// The old target is longer than the source, so reading back exactly "a" shows the target was
// replaced rather than overwritten in place. The source is made owner-read-only, and the copy must
// keep that mode.
TEST_F(FileExportTest, CopyfileReplacesAnExistingFileAndKeepsReadOnly) {
    QFile::setPermissions(app + QStringLiteral("a.pdf"), QFileDevice::ReadOwner);
    {
        QFile old(out + QStringLiteral("a.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents, longer than the new");
    }
    dialogs.saveAnswers.push_back(out + QStringLiteral("a.pdf"));
    exporter().copyfile(QStringLiteral("a.pdf"));
    EXPECT_EQ(readAll(out + QStringLiteral("a.pdf")), QByteArray("a"));
    EXPECT_FALSE(QFile::permissions(out + QStringLiteral("a.pdf")) & QFileDevice::WriteOwner);
}

// The file-type filter follows the lower-cased extension; the document copy leaves the filter alone
// for types of its short table it does not know.
TEST_F(FileExportTest, FilterTables) {
    // Each case gives the full filter and the short filter for one path.
    struct Case {
        const char* path;
        const char* full;
        const char* shortFilter; // nullptr: unchanged
    } cases[] = {
        {"a.hwp", "한글 문서 파일|*.hwp", "한글 파일|*.hwp"},
        {"a.doc", "마이크로소프트 워드 파일|*.doc;*.docx;", "마이크로소프트 워드 파일|*.doc;*.docx"},
        {"a.DOCX", "마이크로소프트 워드 파일|*.doc;*.docx;", "마이크로소프트 워드 파일|*.doc;*.docx"},
        {"a.xls", "마이크로소프트 엑셀 파일|*.xls;*.xlsx;", "마이크로소프트 엑셀 파일|*.xls;*.xlsx"},
        {"a.xlsx", "마이크로소프트 엑셀 파일|*.xls;*.xlsx;", "마이크로소프트 엑셀 파일|*.xls;*.xlsx"},
        {"a.ppt", "마이크로소프트 파워포인트 파일|*.ppt;*.pptx;",
         "마이크로소프트 파워포인트 파일|*.ppt;*.pptx"},
        {"a.pptx", "마이크로소프트 파워포인트 파일|*.ppt;*.pptx;",
         "마이크로소프트 파워포인트 파일|*.ppt;*.pptx"},
        {"a.jpg", "이미지파일|*.jpg;*.bmp;*.png;", nullptr},
        {"a.bmp", "이미지파일|*.jpg;*.bmp;*.png;", nullptr},
        {"a.png", "이미지파일|*.jpg;*.bmp;*.png;", nullptr},
        {"a.swf", "플래시 파일|*.swf", nullptr},
        {"docs\\guide.PDF", "PDF 파일|*.pdf", nullptr},
        {"a.wmv", "동영상 파일|*.wmv", "동영상 파일|*.wmv"},
        {"a.zip", "모든 파일|*.*", nullptr},
        {"noext", "모든 파일|*.*", nullptr},
        {"dir.pdf\\noext", "모든 파일|*.*", nullptr},
        {"a.pdf.", "모든 파일|*.*", nullptr},
        {"", "모든 파일|*.*", nullptr},
    };
    // The type comes from the lower-cased extension, so "a.DOCX" maps like "a.doc". A dot in a
    // folder name ("dir.pdf\\noext") or a trailing dot ("a.pdf.") gives no extension, so these
    // fall to the catch-all filter. shortFilter returns no value for types outside its table, such
    // as images, pdf and swf.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(filetypes::fullFilter(path), QString::fromUtf8(c.full));
        const auto shortOne = filetypes::shortFilter(path);
        EXPECT_EQ(shortOne.has_value(), c.shortFilter != nullptr);
        if (c.shortFilter) {
            EXPECT_EQ(*shortOne, QString::fromUtf8(c.shortFilter));
        }
    }
}

// The name part follows the last backslash, slash or drive colon; the extension is the last dot
// and what follows it, within the name part only. So "x.tar.gz" gives ".gz", "a.b\\c" gives none,
// and "docs\\" gives an empty name.
TEST_F(FileExportTest, FileNamePartAndExtension) {
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
    } cases[] = {
        {"docs\\guide.PDF", "guide.PDF", ".PDF"},
        {"C:guide.pdf", "guide.pdf", ".pdf"},
        {"a.b\\c", "c", ""},
        {"docs\\", "", ""},
        {"x.tar.gz", "x.tar.gz", ".gz"},
        {"popup/a.pdf", "a.pdf", ".pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(filetypes::fileNamePart(QString::fromUtf8(c.path)), QString::fromUtf8(c.name));
        EXPECT_EQ(filetypes::extension(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension));
    }
}

// copyfile of an hwp file sets the full hwp filter. doccopy of a pdf, a type its short table
// lacks, keeps that filter while presetting "a.pdf". Entries are saveFile and message from
// copyfile, then saveFile from doccopy at index 2 with no message. The later hwp doccopy switches
// to the short hwp filter.
TEST_F(FileExportTest, DoccopyKeepsTheLastFilterForTypesItDoesNotKnow) {
    dialogs.saveAnswers.push_back(out + QStringLiteral("a.hwp"));
    exporter().copyfile(QStringLiteral("docs\\a.hwp"));
    dialogs.saveAnswers.push_back(out + QStringLiteral("a.pdf"));
    exporter().doccopy(QStringLiteral("a.pdf"));
    EXPECT_EQ(dialogs.shown.at(2), QStringLiteral("saveFile(fileSaveDialog|한글 문서 파일|*.hwp|a.pdf)"));
    EXPECT_EQ(dialogs.shown.size(), 3); // the document copy shows no message
    EXPECT_EQ(readAll(out + QStringLiteral("a.pdf")), QByteArray("a"));

    dialogs.saveAnswers.push_back(out + QStringLiteral("b.hwp"));
    exporter().doccopy(QStringLiteral("docs\\a.hwp"));
    EXPECT_EQ(dialogs.shown.at(3), QStringLiteral("saveFile(fileSaveDialog|한글 파일|*.hwp|a.hwp)"));
}

// A failed document copy shows only its save dialog, with no failure message.
TEST_F(FileExportTest, DoccopyFailsSilently) {
    dialogs.saveAnswers.push_back(out + QStringLiteral("x.pdf"));
    exporter().doccopy(QStringLiteral("missing.pdf"));
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(QDir(out).isEmpty());
}

// The image dialog is preset with the whole parameter, folder included, not just the name part.
// After that, a cancelled call and a failed call each add only their saveFile entry, three in all,
// and the failed one creates no q.jpg.
TEST_F(FileExportTest, ImgcopyTakesThePageImageFolderAndPresetsTheWholePath) {
    dialogs.saveAnswers.push_back(out + QStringLiteral("p.jpg"));
    exporter().imgcopy(QStringLiteral("sub\\p1.jpg"));
    EXPECT_EQ(dialogs.shown,
              QStringList(QStringLiteral("saveFile(imgSaveDialog|ImageFile|*.jpg,*.bmp|sub\\p1.jpg)")));
    EXPECT_EQ(readAll(out + QStringLiteral("p.jpg")), QByteArray("page1"));

    exporter().imgcopy(QStringLiteral("sub\\p1.jpg")); // cancelled
    dialogs.saveAnswers.push_back(out + QStringLiteral("q.jpg"));
    exporter().imgcopy(QStringLiteral("missing.jpg")); // silent failure
    EXPECT_EQ(dialogs.shown.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("q.jpg")));
}

// An exporter built with no image dialog state makes imgcopy return before showing anything.
TEST_F(FileExportTest, ImgcopyWithoutAnImageDialogDoesNothing) {
    FileExport popup(env, dialogs, shell, fileSave, nullptr);
    popup.imgcopy(QStringLiteral("sub\\p1.jpg"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// "@@@" splits the parameter into folder and name. On Open, the exporter opens the book folder
// plus the folder (backslashes turned into slashes) plus the name, so "data\\@@@a.pdf" opens the
// book folder's "data/a.pdf".
TEST_F(FileExportTest, CopyfileModalOpenJoinsFolderAndName) {
    dialogs.runOrSaveAnswers.push_back(Dialogs::RunOrSave::Open);
    exporter().copyfileModal(QStringLiteral("data\\@@@a.pdf"));
    EXPECT_EQ(dialogs.shown, QStringList(QStringLiteral("runOrSave()")));
    EXPECT_EQ(shell.calls, QStringList(QStringLiteral("open(open|%1data/a.pdf||)").arg(app)));
}

// The source is owner-read-only, yet this save's copy must be owner-writable, unlike copyfile in
// CopyfileReplacesAnExistingFileAndKeepsReadOnly. No shell call is made on Save.
TEST_F(FileExportTest, CopyfileModalSaveMakesTheCopyWritable) {
    QFile::setPermissions(app + QStringLiteral("data/a.pdf"), QFileDevice::ReadOwner);
    dialogs.runOrSaveAnswers.push_back(Dialogs::RunOrSave::Save);
    dialogs.saveAnswers.push_back(out + QStringLiteral("a.pdf"));
    exporter().copyfileModal(QStringLiteral("data\\@@@a.pdf"));
    EXPECT_EQ(dialogs.shown, QStringList({QStringLiteral("runOrSave()"),
                                          QStringLiteral("saveFile(fileSaveDialog|PDF 파일|*.pdf|a.pdf)"),
                                          QStringLiteral("showMessage(a.pdf") + kSaved + QLatin1Char(')')}));
    EXPECT_EQ(readAll(out + QStringLiteral("a.pdf")), QByteArray("data-a"));
    EXPECT_TRUE(QFile::permissions(out + QStringLiteral("a.pdf")) & QFileDevice::WriteOwner);
    EXPECT_TRUE(shell.calls.isEmpty());
}

// A target of nullopt makes the save dialog return nothing, that is cancel. Only the first "@@@"
// splits, so "data@@@a@@@b.pdf" presets "a@@@b.pdf", and that file does not exist.
TEST_F(FileExportTest, CopyfileModalCases) {
    struct Case {
        const char* name;
        QString parameters;
        Dialogs::RunOrSave answer;
        std::optional<QString> target;
        QStringList shown;
        QStringList shellCalls;
    } cases[] = {
        {"cancel",
         QStringLiteral("data\\@@@a.pdf"),
         Dialogs::RunOrSave::Cancel,
         std::nullopt,
         {QStringLiteral("runOrSave()")},
         {}},
        {"save cancelled",
         QStringLiteral("data\\@@@a.pdf"),
         Dialogs::RunOrSave::Save,
         std::nullopt,
         {QStringLiteral("runOrSave()"), QStringLiteral("saveFile(fileSaveDialog|PDF 파일|*.pdf|a.pdf)")},
         {}},
        {"save of a missing file",
         QStringLiteral("data@@@zz.hwp"),
         Dialogs::RunOrSave::Save,
         out + QStringLiteral("zz.hwp"),
         {QStringLiteral("runOrSave()"),
          QStringLiteral("saveFile(fileSaveDialog|한글 문서 파일|*.hwp|zz.hwp)"),
          QStringLiteral("showMessage(zz.hwp") + kFailed + QLatin1Char(')')},
         {}},
        {"no separator: the whole text is the name",
         QStringLiteral("a.pdf"),
         Dialogs::RunOrSave::Save,
         out + QStringLiteral("a.pdf"),
         {QStringLiteral("runOrSave()"), QStringLiteral("saveFile(fileSaveDialog|PDF 파일|*.pdf|a.pdf)"),
          QStringLiteral("showMessage(a.pdf") + kSaved + QLatin1Char(')')},
         {}},
        {"no separator, open",
         QStringLiteral("a.pdf"),
         Dialogs::RunOrSave::Open,
         std::nullopt,
         {QStringLiteral("runOrSave()")},
         {QStringLiteral("open(open|%1a.pdf||)").arg(app)}},
        {"later separators stay in the name",
         QStringLiteral("data@@@a@@@b.pdf"),
         Dialogs::RunOrSave::Save,
         out + QStringLiteral("x.pdf"),
         {QStringLiteral("runOrSave()"), QStringLiteral("saveFile(fileSaveDialog|PDF 파일|*.pdf|a@@@b.pdf)"),
          QStringLiteral("showMessage(a@@@b.pdf") + kFailed + QLatin1Char(')')},
         {}},
        {"open outside the book",
         QStringLiteral("..\\..\\@@@secret.txt"),
         Dialogs::RunOrSave::Open,
         std::nullopt,
         {QStringLiteral("runOrSave()")},
         {QStringLiteral("open(open|%1../../secret.txt||)").arg(app)}},
    };
    // Targets are queued only for Save answers, because the other answers never show a save dialog
    // and would leave answers for later cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        shell.calls.clear();
        dialogs.runOrSaveAnswers.push_back(c.answer);
        if (c.answer == Dialogs::RunOrSave::Save) {
            dialogs.saveAnswers.push_back(c.target);
        }
        exporter().copyfileModal(c.parameters);
        EXPECT_EQ(dialogs.shown, c.shown);
        EXPECT_EQ(shell.calls, c.shellCalls);
    }
}

// Books on a disc reach shared files beside their own folder with "..\\": a regular file anywhere is
// copied where the reader chose; what is not a regular file (a FIFO, a device, a folder) would hang or
// fail, and is refused with the failure message before anything is read.
TEST_F(FileExportTest, SourcesOutsideTheBookAreCopiedWhenTheyAreRegularFiles) {
    {
        // A regular file beside the book folder, reached from the book with "..".
        QFile shared(dir.path() + QStringLiteral("/shared.pdf"));
        ASSERT_TRUE(shared.open(QIODevice::WriteOnly));
        shared.write("shared");
    }
    // Reading a FIFO with no writer blocks, so this case would hang the test if the exporter
    // opened the source before checking its type.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.path() + QStringLiteral("/pipe.pdf")).constData(), 0600), 0);
    QDir().mkpath(dir.path() + QStringLiteral("/folder.pdf"));
    // From the book folder up to the file system's root, for the device.
    const QString toRoot = QStringLiteral("..\\").repeated(QDir::cleanPath(app).count(QLatin1Char('/')));
    // Each source is copied twice: once with copyfile, once with copyfileModal.
    struct Case {
        const char* name;
        QString parameters;
        QByteArray copied; // empty: refused
    } cases[] = {
        {"regular file beside the book", QStringLiteral("..\\shared.pdf"), "shared"},
        {"through a folder of the book", QStringLiteral("docs\\..\\..\\shared.pdf"), "shared"},
        {"fifo", QStringLiteral("..\\pipe.pdf"), {}},
        {"folder", QStringLiteral("..\\folder.pdf"), {}},
        {"device", toRoot + QStringLiteral("dev\\zero"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For copyfileModal the path is split at its last backslash into folder, "@@@" and name.
        // For example "docs\\..\\..\\shared.pdf" becomes "docs\\..\\..@@@shared.pdf".
        const QString name = filetypes::fileNamePart(c.parameters);
        const QString target = out + QStringLiteral("copy");
        // Removes the targets of the previous case, so the existence checks below reflect only
        // this case.
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("2"));
        dialogs.shown.clear();
        dialogs.saveAnswers.push_back(target);
        exporter().copyfile(c.parameters);
        dialogs.saveAnswers.push_back(target + QStringLiteral("2"));
        dialogs.runOrSaveAnswers.push_back(Dialogs::RunOrSave::Save);
        const QString folder = c.parameters.section(QLatin1Char('\\'), 0, -2);
        exporter().copyfileModal(folder + QStringLiteral("@@@") + name);
        // Five entries are expected: saveFile and message from copyfile, then runOrSave, saveFile
        // and message from copyfileModal. The two messages must agree.
        ASSERT_EQ(dialogs.shown.size(), 5);
        const QString message =
            c.copied.isEmpty() ? FileExport::failedMessage(name) : FileExport::savedMessage(name);
        EXPECT_EQ(dialogs.shown.at(1), QStringLiteral("showMessage(") + message + QLatin1Char(')'));
        EXPECT_EQ(dialogs.shown.at(4), QStringLiteral("showMessage(") + message + QLatin1Char(')'));
        if (c.copied.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(target));
            EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("2")));
        } else {
            EXPECT_EQ(readAll(target), c.copied);
            EXPECT_EQ(readAll(target + QStringLiteral("2")), c.copied);
        }
    }
}

// Items split on ";" and on line breaks, empty items are dropped, and spaces are kept. A ";"
// inside single or double quotes stays in the item, with the quotes. An apostrophe inside double
// quotes opens nothing, and an unclosed quote runs to the end.
TEST_F(FileExportTest, CopyListSplitting) {
    struct Case {
        const char* text;
        QStringList items;
    } cases[] = {
        {"a.pdf;b.pdf;;c.pdf", {"a.pdf", "b.pdf", "c.pdf"}},
        {"", {}},
        {";;\r\n", {}},
        {"a.pdf\r\nb.pdf\n\nc.pdf\r", {"a.pdf", "b.pdf", "c.pdf"}},
        {" a b ;c", {" a b ", "c"}},
        {"\"x;y.pdf\";z", {"\"x;y.pdf\"", "z"}},
        {"'x;y'.pdf;z", {"'x;y'.pdf", "z"}},
        {"\"it's;fine\";z", {"\"it's;fine\"", "z"}},
        {"\"open;to the end", {"\"open;to the end"}},
        {"dir\\a.pdf;dir\\b.pdf", {"dir\\a.pdf", "dir\\b.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FileExport::splitCopyList(QString::fromUtf8(c.text)), c.items);
    }
}

// Each item is copied under its name part into the chosen folder, and then that folder is opened
// once. Only chooseFolder is shown, with no message for each file.
TEST_F(FileExportTest, CopyfilesDialogCopiesAllThenOpensTheFolder) {
    dialogs.folderAnswers.push_back(out);
    exporter().copyfilesDialog(QStringLiteral("a.pdf;docs\\guide.PDF;;c.pdf"));
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList({"a.pdf", "c.pdf", "guide.PDF"}));
    EXPECT_EQ(shell.calls, QStringList(QStringLiteral("open(open|%1||)").arg(out)));
    EXPECT_EQ(dialogs.shown, QStringList(QStringLiteral("chooseFolder()")));
}

// Copying stops at the first item that fails, so later items are skipped. A folder ("docs\\..",
// "docs\\") counts as a failure. The chosen folder is opened even then, and also for an empty
// list. Each case gets its own temporary folder.
TEST_F(FileExportTest, CopyfilesDialogStopsAtTheFirstFailureAndStillOpensTheFolder) {
    struct Case {
        const char* list;
        QStringList copied;
    } cases[] = {
        {"a.pdf;missing.pdf;c.pdf", {"a.pdf"}},
        {"a.pdf;..\\missing.txt;c.pdf", {"a.pdf"}},
        {"a.pdf;docs\\..;c.pdf", {"a.pdf"}},
        {"a.pdf;docs\\;c.pdf", {"a.pdf"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        QTemporaryDir target;
        dialogs.folderAnswers.push_back(target.path());
        shell.calls.clear();
        exporter().copyfilesDialog(QString::fromUtf8(c.list));
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), c.copied);
        EXPECT_EQ(shell.calls, QStringList(QStringLiteral("open(open|%1||)").arg(target.path())));
    }
}

// With no folder answer queued the folder choice is cancelled, so nothing is copied or opened.
TEST_F(FileExportTest, CopyfilesDialogCancelledCopiesAndOpensNothing) {
    exporter().copyfilesDialog(QStringLiteral("a.pdf"));
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_TRUE(QDir(out).isEmpty());
}

// Books written on case-insensitive file systems name their files in any case.
TEST_F(FileExportTest, SourcesAreFoundWhateverTheCase) {
    // "DOCS\\Guide.pdf" must find "docs/guide.PDF" on a case-sensitive file system.
    dialogs.saveAnswers.push_back(out + QStringLiteral("g.pdf"));
    exporter().copyfile(QStringLiteral("DOCS\\Guide.pdf"));
    EXPECT_EQ(readAll(out + QStringLiteral("g.pdf")), QByteArray("guide"));
}

// Records each progress call as text. advance asks the copy to stop by returning false once the
// event count reaches stopAfter.
class StoppingProgress : public CopyProgress {
public:
    void begin(const QString& name, qint64 total) override {
        events << QStringLiteral("begin %1 %2").arg(name).arg(total);
    }
    bool advance(qint64 done) override {
        events << QStringLiteral("advance %1").arg(done);
        // With stopAfter 2, begin is event 1 and the first advance makes 2, so it returns false.
        return events.size() < stopAfter;
    }
    void end() override { events << QStringLiteral("end"); }
    QStringList events;
    int stopAfter = 1000;
};

// 2 MiB + 5 bytes is 2097157. advance gets the running total after each 1048576-byte chunk
// (1048576, 2097152, then 2097157), and end follows.
TEST_F(FileExportTest, LargeCopyReportsProgressInChunks) {
    write(QStringLiteral("big.wmv"), QByteArray(2 * 1024 * 1024 + 5, 'x'));
    StoppingProgress progress;
    dialogs.saveAnswers.push_back(out + QStringLiteral("big.wmv"));
    exporter(&progress).copyfile(QStringLiteral("big.wmv"));
    EXPECT_EQ(progress.events, QStringList({"begin big.wmv 2097157", "advance 1048576", "advance 2097152",
                                            "advance 2097157", "end"}));
    EXPECT_EQ(QFileInfo(out + QStringLiteral("big.wmv")).size(), 2 * 1024 * 1024 + 5);
}

// Stopping after the first chunk must show the failure message, still call end, leave the old
// target's "old" bytes, and leave no other file in the folder, hidden ones included.
TEST_F(FileExportTest, CopyStoppedMidwayLeavesTheOldTargetUntouched) {
    write(QStringLiteral("big.wmv"), QByteArray(3 * 1024 * 1024, 'x'));
    {
        QFile old(out + QStringLiteral("big.wmv"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    StoppingProgress progress;
    progress.stopAfter = 2; // begin, then the first chunk stops it
    dialogs.saveAnswers.push_back(out + QStringLiteral("big.wmv"));
    exporter(&progress).copyfile(QStringLiteral("big.wmv"));
    EXPECT_EQ(dialogs.shown.last(), QStringLiteral("showMessage(big.wmv") + kFailed + QLatin1Char(')'));
    EXPECT_EQ(readAll(out + QStringLiteral("big.wmv")), QByteArray("old"));
    EXPECT_EQ(progress.events.last(), QStringLiteral("end"));
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList("big.wmv"));
}

// Whatever a movie sends, every command ends quietly or with its message, and what lands in the output
// folder is a whole copy of a book file or nothing.
TEST_F(FileExportTest, HostileParameters) {
    // 50000 levels of "..\\" climb far past the file system root.
    const QString dotDots = QStringLiteral("..\\").repeated(50000) + QStringLiteral("a.pdf");
    // Covers empty text, a separator alone, a 1 MiB name, deep climbing, an embedded NUL, a lone
    // surrogate, quotes mixed with separators, a huge number, and absolute, UNC and Unix paths.
    const QStringList hostile = {
        QString(),
        QStringLiteral("@@@"),
        QString(1 << 20, QLatin1Char('a')),
        dotDots,
        QStringLiteral("@@@") + dotDots,
        QStringLiteral("a.pdf") + QChar(u'\0') + QStringLiteral("b"),
        QChar(0xD800) + QStringLiteral(".pdf"),
        QStringLiteral("\"'\";;\r\n@@@@@@\"'"),
        QStringLiteral("99999999999999999999999999"),
        QStringLiteral("..\\..\\..\\..\\..\\etc\\passwd"),
        QStringLiteral("\\\\server\\share\\a.pdf"),
        QStringLiteral("/etc/passwd"),
        QStringLiteral("docs\\"),
        QStringLiteral("docs\\..\\..\\secret.txt"),
    };
    // A source may lie outside the book (the reader chose where its copy goes): /etc/passwd is a
    // regular file, and a whole copy of it is as fine as one of a book file.
    QList<QByteArray> bookContents = {"guide", "hangul", "data-a", "a", "b", "c", "page1", ""};
    // /etc/passwd's bytes count as an allowed result; if it cannot be read, the "<missing>" marker
    // is added instead.
    bookContents << readAll(QStringLiteral("/etc/passwd"));
    // Every parameter goes through all commands against a fresh folder. Enough save answers are
    // queued for each save dialog. copyfileModal is called twice, so it takes first Save and then
    // Open.
    for (const QString& p : hostile) {
        SCOPED_TRACE(p.left(40).toStdString());
        QTemporaryDir folder;
        const QString target = folder.path() + QStringLiteral("/t");
        dialogs.saveAnswers = {target, target, target, target};
        dialogs.folderAnswers = {folder.path()};
        dialogs.runOrSaveAnswers = {Dialogs::RunOrSave::Save, Dialogs::RunOrSave::Open};
        FileExport commands = exporter();
        commands.imgcopy(p);
        commands.doccopy(p);
        commands.copyfile(p);
        commands.copyfileModal(p);
        commands.copyfileModal(p);
        commands.copyfilesDialog(p);
        // Each file left in the folder must equal one known source's bytes, so a partial copy
        // fails the check.
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden)) {
            EXPECT_TRUE(bookContents.contains(readAll(folder.path() + QLatin1Char('/') + name)))
                << name.toStdString();
        }
        // The second "|" field of each shell call is the opened path. It must lie under the book
        // folder or be the chosen folder.
        for (const QString& call : shell.calls) {
            const QString file = call.section(QLatin1Char('|'), 1, 1);
            EXPECT_TRUE(file.startsWith(app) || file == folder.path()) << file.left(80).toStdString();
        }
        // Clears the calls so the next parameter is checked only against its own calls.
        shell.calls.clear();
    }
}

// Saving a file onto itself must not destroy it.
TEST_F(FileExportTest, CopyOntoItsOwnSource) {
    // The chosen target is the source itself. The bytes must stay "a" and the success message must
    // be shown.
    dialogs.saveAnswers.push_back(app + QStringLiteral("a.pdf"));
    exporter().copyfile(QStringLiteral("a.pdf"));
    EXPECT_EQ(readAll(app + QStringLiteral("a.pdf")), QByteArray("a"));
    EXPECT_EQ(dialogs.shown.last(), QStringLiteral("showMessage(a.pdf") + kSaved + QLatin1Char(')'));
}

} // namespace
