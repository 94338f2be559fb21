// SPDX-License-Identifier: GPL-3.0-or-later
#include "unit/fakes/EventLoopWait.h"
#include "widgets/FileDownloadFormUnit.h"
#include "widgets/QtCopyProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Shows the prompt modally, as the commands do, and acts on it once it is on screen.
int execWith(const std::function<void(TFileDownloadForm&)>& act) {
    // The owner is a real, shown 800×600 window, so the form opens as a child of an exposed
    // parent. Both live on this stack frame and go away once exec returns.
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    TFileDownloadForm form(&owner);
    // The zero-delay timer fires only after exec has started the dialog's own event loop, so act
    // runs while the modal form is up. Without it, nothing after exec would run until the form
    // closed. Capturing form by reference is sound because form outlives that loop.
    QTimer::singleShot(0, &form, [&form, act] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        act(form);
    });
    // Returns the code that act, or the input it simulates, passes to done; the tests compare it
    // with the expected result.
    return form.exec();
}

TEST(FileDownloadForm, TextsAndGeometry) {
    TFileDownloadForm form;
    EXPECT_EQ(form.objectName(), QStringLiteral("FileDownloadForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("파일 다운로드"));
    EXPECT_EQ(form.size(), QSize(369, 83));
    auto* label = form.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("이 파일을 실행 또는 저장하시겠습니까?"));
    EXPECT_EQ(label->pos(), QPoint(20, 16));
    EXPECT_EQ(label->font().pixelSize(), 12);
    EXPECT_EQ(form.font().pixelSize(), 11);
    struct Button {
        const char* name;
        const char* text;
        int left;
    } buttons[] = {{"OpenButton", "열기", 124}, {"SaveButton", "저장", 205}, {"AbortButton", "취소", 286}};
    // Each button is 75 wide and the left edges step by 81 (124, 205, 286), leaving 6 pixels
    // between neighbours. The last right edge, 286 + 75 = 361, stays inside the 369-pixel width.
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.name);
        auto* button = form.findChild<QPushButton*>(QLatin1String(b.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text));
        EXPECT_EQ(button->geometry(), QRect(b.left, 50, 75, 25));
    }
    // The form must offer a minimise button but no maximise button.
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// The label must fit the window, whatever font stood in for Tahoma.
TEST(FileDownloadForm, LabelFitsAndShowsHangul) {
    TFileDownloadForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect label = form.Label1->geometry();
    // QRect::right() is left + width - 1, so a label ending in the last column still passes.
    EXPECT_LE(label.right(), form.width());
    // The label must end above y = 50, where the buttons start.
    EXPECT_LT(label.bottom(), 50);
    // inFont checks that the resolved font has a glyph for a Hangul character, so whatever font
    // was substituted can draw the text.
    EXPECT_TRUE(QFontMetrics(form.Label1->font()).inFont(QChar(u'파')));
}

TEST(FileDownloadForm, TabOrderStartsAtSave) {
    // Focus starts on SaveButton, and Tab cycles Save, Abort, Open, then back to Save.
    // done(CancelResult) ends the loop, and the check below expects 2.
    const int result = execWith([](TFileDownloadForm& form) {
        EXPECT_EQ(QApplication::focusWidget(), form.SaveButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form.AbortButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form.OpenButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form.SaveButton);
        form.done(TFileDownloadForm::CancelResult);
    });
    EXPECT_EQ(result, 2);
}

// Open gives 1, save 6 and abort 2. Escape and closing the window by its title bar give the same 2
// as abort.
TEST(FileDownloadForm, Results) {
    struct Case {
        const char* name;
        std::function<void(TFileDownloadForm&)> act;
        int result;
    } cases[] = {
        {"open", [](TFileDownloadForm& f) { QTest::mouseClick(f.OpenButton, Qt::LeftButton); }, 1},
        {"save", [](TFileDownloadForm& f) { QTest::mouseClick(f.SaveButton, Qt::LeftButton); }, 6},
        {"abort", [](TFileDownloadForm& f) { QTest::mouseClick(f.AbortButton, Qt::LeftButton); }, 2},
        {"space on the focused save button",
         [](TFileDownloadForm& f) { QTest::keyClick(f.SaveButton, Qt::Key_Space); }, 6},
        {"escape", [](TFileDownloadForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }, 2},
        {"title-bar close", [](TFileDownloadForm& f) { f.windowHandle()->close(); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own owner and form through execWith, so no focus or state carries
        // over between cases.
        EXPECT_EQ(execWith(c.act), c.result);
    }
}

// While a copy runs the window's events are handled, and the progress shows over the window.
TEST(CopyProgressDialog, ShowsProgressAndKeepsEventsFlowing) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The sizes below need 64-bit literals: 4 × 1024³ = 4294967296 does not fit in an int.
    QtCopyProgress progress(&window, 0);
    bool timerRan = false;
    // The timer is queued before begin. Finding it run after advance shows that advance handles
    // the window's pending events.
    QTimer::singleShot(0, &window, [&timerRan] { timerRan = true; });
    progress.begin(QStringLiteral("big.wmv"), 4LL * 1024 * 1024 * 1024);
    EXPECT_TRUE(progress.advance(3LL * 1024 * 1024 * 1024));
    EXPECT_TRUE(timerRan);
    auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("CopyProgress"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->labelText(), QStringLiteral("big.wmv"));
    // 750 is 3 GiB out of 4 GiB on a scale of 1000.
    EXPECT_EQ(dialog->value(), 750);
    progress.end();
    // After end, no progress dialog is left among the window's children.
    EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr);
}

} // namespace

int main(int argc, char** argv) {
    // The QApplication must exist before any widget the tests create. It is built before
    // InitGoogleTest and takes in the Qt options it recognises.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
