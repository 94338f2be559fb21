// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"

#include <QTest>
#include <gtest/gtest.h>

// Qt's own texts in the viewer's dialogs (buttons, a file dialog's title and labels) follow the reader's
// locale, beside the program's own Korean texts; the book's texts stay as the book wrote them.
using namespace desktop;

namespace {

struct Language {
    const char* lang;
    const char* saveTitle;
    const char* saveButtons;
    const char* saveLabels;
    const char* questionButtons;
};

const Language kLanguages[] = {
    {"C", "Save As", "&Save|Cancel", "Look in:|File &name:|Files of type:", "&Yes|&No"},
    {"ko_KR.UTF-8", "다른 이름으로 저장", "저장(&S)|취소",
     "다음에서 찾기:|파일 이름(&N):|파일 형식:", "예(&Y)|아니요(&N)"},
};

QString dialogLine(const QString& what, const QString& dialog, const QString& texts) {
    return "qorv.dialogs: " + what + " " + dialog + " " + texts;
}

} // namespace

TEST(LanguageE2E, QtTextsInDialogsFollowTheLocale) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.lang);
        Shelf shelf;
        shelf.setLanguage(QString::fromLatin1(language.lang));
        Shelf::writeFile(shelf.app() + "/docs/manual.hwp", "hwp bytes");
        StepBook book;
        book.steps = {{{"ready", ""}, {"QORV", "function_doccopy@@@docs/manual.hwp"}}};
        shelf.writeBook(stepMovie(book), "&title=Language Book&\r\n&width=500&\r\n&height=400&\r\n");
        ASSERT_TRUE(shelf.start(mainLine("ready", ""))) << shelf.log().toStdString();
        const QString main = shelf.window("Language Book");
        ASSERT_FALSE(main.isEmpty());

        // The save dialog: Qt's title, buttons and labels; the book's filter as the book wrote it.
        const QString save = shelf.activeWindow(QString::fromUtf8(language.saveTitle));
        ASSERT_FALSE(save.isEmpty()) << "no save dialog titled " << language.saveTitle;
        EXPECT_TRUE(
            shelf.waitLine("qorv.dialogs: save fileSaveDialog filter 한글 파일|*.hwp file manual.hwp"));
        EXPECT_TRUE(
            shelf.waitLine(dialogLine("buttons", "fileSaveDialog", QString::fromUtf8(language.saveButtons))));
        EXPECT_TRUE(
            shelf.waitLine(dialogLine("labels", "fileSaveDialog", QString::fromUtf8(language.saveLabels))));
        screenshot(QStringLiteral("save-dialog-%1").arg(language.lang));
        ASSERT_TRUE(Shelf::dismiss(save));

        // The quit question: the book's Korean question with Qt's Yes and No.
        run("wmctrl", {"-i", "-c", main});
        const QString question = shelf.activeWindow("QORVViewer");
        ASSERT_FALSE(question.isEmpty()) << "no quit question";
        EXPECT_TRUE(
            shelf.waitLine("qorv.dialogs: box QuestionBox caption QORVViewer text 종료하시겠습니까?"));
        EXPECT_TRUE(shelf.waitLine(
            dialogLine("buttons", "QuestionBox", QString::fromUtf8(language.questionButtons))));
        screenshot(QStringLiteral("question-%1").arg(language.lang));
        ASSERT_TRUE(Shelf::answer(question));
        EXPECT_TRUE(shelf.finished(kStepMs)) << "Yes did not quit";
    }
}
