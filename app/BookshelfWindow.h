// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "book/Bookshelf.h"

#include <QDialog>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class ShelfWatch;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// What a reader sees when the viewer starts without a book: the books on the drives plugged in and the
// books opened before, each with its picture, title and place (Bookshelf decides which and in what
// order). While it is shown it watches the drives, so that a stick put in or pulled adds or greys out its
// books. The drives, the books' paths, titles and pictures are looked at on a thread of its own
// (ShelfWatch): the window shows the list at once and each book as its drive answers, and a drive that
// never answers leaves its books as the list has them, never the window frozen. Enter or a double click
// opens a book; "다른 책 열기…" asks with the file dialog; Delete takes the book off the list. It is
// usable with the keyboard alone.
class BookshelfWindow : public QDialog {
    Q_OBJECT
public:
    // How often the drives are looked at while the window is shown.
    static constexpr int kWatchMs = 500;

    explicit BookshelfWindow(Bookshelf& shelf, QWidget* parent = nullptr);

    // Shows the window until the reader picks a book (the path to open, as if named on the command line)
    // or closes it (nothing).
    std::optional<QString> choose();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void request(bool force);
    void showBooks(const QList<Bookshelf::Book>& books, bool complete);
    void openItem(QListWidgetItem* item);
    void openOther();
    void removeCurrent();
    void clearList();
    void takeOffShown(const std::function<bool(const Bookshelf::Book&)>& taken);
    void updateButtons();
    // One line per book on the log category qorv.shelf: what it shows and where in the window.
    void logBooks();

    Bookshelf& shelf_;
    QListWidget* list_;
    QLabel* empty_;
    QPushButton* remove_;
    QPushButton* clear_;
    ShelfWatch* watch_;
    QTimer watchTimer_;
    QList<Bookshelf::Book> shown_;
    bool complete_ = false; // every book shown was looked at
    std::optional<QString> chosen_;
};
