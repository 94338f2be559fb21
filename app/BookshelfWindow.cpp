// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BookshelfWindow.h"

#include "app/StartUp.h"
#include "book/BookOpening.h"
#include "book/Bookshelf.h"
#include "book/ShelfWatch.h"
#include "core/Drives.h"
#include "core/LogCategories.h"
#include "core/NativePath.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <memory>

namespace {

// Item data roles: kPathRole holds the book's path, which showBooks reads to keep the choice and
// openItem and removeCurrent read to act on it; kOpenedRole holds openedBefore, which decides
// whether Delete and the two list buttons do anything.
constexpr int kPathRole = Qt::UserRole;
constexpr int kOpenedRole = Qt::UserRole + 1;
// Every tile is this size, and the list's icon size and grid are derived from it: the grid is
// 192+56 by 144+76, that is 248x220.
const QSize kPictureSize(192, 144);

// The program's icon fitted into 96x96 with its aspect ratio kept, drawn on a tile whose picture
// is missing or unreadable.
QImage icon() {
    return QImage(startup::iconResource())
        .scaled(QSize(96, 96), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The book's picture centred on a tile of one size, so that the shelf's rows line up; the program's icon
// for a book without one. Pictures are read at the size shown, never whole. Made on the shelf's watch
// thread (a picture on a drive that hangs holds that thread only), so a QImage, not a QPixmap.
QImage tile(const Bookshelf::Book& book) {
    // Format_RGB32 has no alpha, so the filled colour shows wherever the picture leaves the tile
    // uncovered.
    QImage canvas(kPictureSize, QImage::Format_RGB32);
    canvas.fill(QColor(0xE4, 0xE7, 0xEC));
    QPainter painter(&canvas);
    QImage picture;
    if (!book.picture.isEmpty()) {
        QImageReader reader(book.picture);
        const QSize size = reader.size();
        // Only a known, positive size is scaled; scaling with KeepAspectRatio fits the picture
        // inside the tile, so 1600x900 becomes 192x108, and a smaller picture is scaled up the
        // same way.
        if (size.isValid() && size.width() > 0 && size.height() > 0) {
            reader.setScaledSize(size.scaled(kPictureSize, Qt::KeepAspectRatio));
        }
        picture = reader.read();
    }
    // A failed read (no file, an unknown format) gives a null image and is treated like a book
    // without a picture.
    if (picture.isNull()) {
        picture = icon();
    }
    // Each offset is half the space left over: a 192x108 picture is drawn at (0, 18).
    painter.drawImage((kPictureSize.width() - picture.width()) / 2,
                      (kPictureSize.height() - picture.height()) / 2, picture);
    painter.end();
    return canvas;
}

// A book as the list has it, before the watch has looked at it: nothing is read from its drive.
Bookshelf::Book listedBook(const Bookshelf::Listed& listed) {
    // Built only from the list: openedBefore is true because the shelf listed it, and looked is
    // false, so showBooks adds "Looking for it…" and stateName logs "looking".
    Bookshelf::Book book;
    book.path = listed.path;
    // An empty title falls back to the name bookopening derives from the path.
    book.title = listed.title.isEmpty() ? bookopening::bookName(listed.path) : listed.title;
    // The folder is the path's absolute directory with native separators; showBooks puts it under
    // the title and in the tooltip.
    book.folder = QDir::toNativeSeparators(QFileInfo(listed.path).absolutePath());
    book.openedBefore = true;
    book.looked = false;
    return book;
}

// Used only in the debug line showBooks writes for each book.
QString stateName(const Bookshelf::Book& book) {
    if (!book.looked) {
        return QStringLiteral("looking");
    }
    return book.available ? QStringLiteral("ready") : QStringLiteral("greyed");
}

// A name for the log; None gives "none".
const char* pictureName(Bookshelf::Picture kind) {
    switch (kind) {
    case Bookshelf::Picture::Left:
        return "left";
    case Bookshelf::Picture::FirstPage:
        return "page";
    case Bookshelf::Picture::None:
        break;
    }
    return "none";
}

} // namespace

// watch_ is given the platform's drives, the shelf's picture folder and a function that turns a
// book into its tile as a QVariant; its found signal brings looked-at books back to showBooks.
BookshelfWindow::BookshelfWindow(Bookshelf& shelf, QWidget* parent)
    : QDialog(parent), shelf_(shelf), list_(new QListWidget(this)), empty_(new QLabel(this)),
      remove_(new QPushButton(tr("Take off the list"), this)),
      clear_(new QPushButton(tr("Clear the list"), this)),
      watch_(new ShelfWatch(
          std::shared_ptr<Drives>(platform::makeDrives()), shelf.pictureFolder(),
          [](const Bookshelf::Book& book) { return QVariant::fromValue(tile(book)); }, this)) {
    setObjectName(QStringLiteral("Bookshelf"));
    setWindowTitle(tr("Bookshelf - QORV EBook Viewer"));
    // Qt::Window makes the dialog a window of its own that can be resized, minimised and
    // maximised.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(880, 620);

    auto* heading = new QLabel(tr("Choose a book to read."), this);
    list_->setObjectName(QStringLiteral("Books"));
    list_->setAccessibleName(tr("Books"));
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(kPictureSize);
    // The cell is 56 wider and 76 taller than the picture, leaving room for the title, the folder
    // and the state line under it.
    list_->setGridSize(QSize(kPictureSize.width() + 56, kPictureSize.height() + 76));
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setWordWrap(true);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    heading->setBuddy(list_);
    empty_->setWordWrap(true);
    empty_->setText(tr("No books yet. Plug in the stick or disc that holds a book, or open another book."));

    auto* other = new QPushButton(tr("Open another book…"), this);
    other->setObjectName(QStringLiteral("OpenOther"));
    remove_->setObjectName(QStringLiteral("TakeOff"));
    clear_->setObjectName(QStringLiteral("ClearList"));
    auto* close = new QPushButton(tr("Close"), this);
    // Enter opens the book that is chosen in the list, never a button the focus has left.
    for (QPushButton* button : {other, remove_, clear_, close}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // Tab runs from the list through the buttons in the order they stand in the row.
    setTabOrder(list_, other);
    setTabOrder(other, remove_);
    setTabOrder(remove_, clear_);
    setTabOrder(clear_, close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(other);
    buttons->addWidget(remove_);
    buttons->addWidget(clear_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(list_, 1);
    layout->addWidget(empty_);
    layout->addLayout(buttons);

    connect(list_, &QListWidget::itemActivated, this, &BookshelfWindow::openItem);
    connect(list_, &QListWidget::currentItemChanged, this, &BookshelfWindow::updateButtons);
    connect(other, &QPushButton::clicked, this, &BookshelfWindow::openOther);
    connect(remove_, &QPushButton::clicked, this, &BookshelfWindow::removeCurrent);
    connect(clear_, &QPushButton::clicked, this, &BookshelfWindow::clearList);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // WidgetShortcut: Delete takes a book off only while the list has the focus.
    auto* del = new QShortcut(QKeySequence::Delete, list_);
    del->setContext(Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, &BookshelfWindow::removeCurrent);
    // Each tick asks the watch again without forcing; the timer runs only while choose() is inside
    // exec().
    connect(&watchTimer_, &QTimer::timeout, this, [this] { request(false); });
    watchTimer_.setInterval(kWatchMs);
    connect(watch_, &ShelfWatch::found, this, &BookshelfWindow::showBooks);
    // The first showing comes from the list alone, with complete false so the empty notice stays
    // hidden; the forced request then asks the watch to look.
    QList<Bookshelf::Book> listed;
    for (const Bookshelf::Listed& l : shelf_.listed()) {
        listed << listedBook(l);
    }
    showBooks(listed, false);
    request(true);
}

std::optional<QString> BookshelfWindow::choose() {
    // Cleared so that a second call does not return the book chosen the time before.
    chosen_.reset();
    watchTimer_.start();
    request(true);
    exec();
    watchTimer_.stop();
    // Set by openItem or openOther just before accept(); Close and Escape reject with it still
    // empty.
    return chosen_;
}

void BookshelfWindow::request(bool force) {
    // The shelf's current list is passed each time, so books forgotten by removeCurrent or
    // clearList are no longer asked for; force is true when the window opens and after a removal,
    // false from the timer.
    watch_->request(shelf_.listed(), force);
}

void BookshelfWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The list takes the focus so the arrow keys and Enter act on the books at once.
    list_->setFocus();
    // When the watch finished before the window was shown, showBooks did not log because the
    // window was not visible; the log waits for the event loop so the items are laid out.
    if (complete_) {
        QTimer::singleShot(0, this, &BookshelfWindow::logBooks);
    }
}

// Enter presses the button that has the focus; in the list it has opened the book already. A dialog would
// otherwise press its default button as well.
void BookshelfWindow::keyPressEvent(QKeyEvent* event) {
    // The key is consumed even when the focus is not on a button, so QDialog never presses a
    // default button; every other key, Escape among them, goes to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void BookshelfWindow::showBooks(const QList<Bookshelf::Book>& books, bool complete) {
    // Kept so takeOffShown can rebuild the view at once from what is shown.
    shown_ = books;
    complete_ = complete;
    // The current path is read before clear() deletes the items.
    const QString current =
        list_->currentItem() ? list_->currentItem()->data(kPathRole).toString() : QString();
    list_->clear();
    QListWidgetItem* keep = nullptr;
    for (const Bookshelf::Book& book : books) {
        QString text = book.title + QLatin1Char('\n') + book.folder;
        QString spoken = book.title + QStringLiteral(", ") + book.folder;
        // Three states: not looked at gives "Looking for it…", looked at but unavailable gives
        // "Not plugged in", and an available book shows only its title and folder; the spoken text
        // repeats each line, joined by commas.
        if (!book.looked) {
            text += QLatin1Char('\n') + tr("Looking for it…");
            spoken += QStringLiteral(", ") + tr("Looking for it…");
        } else if (!book.available) {
            text += QLatin1Char('\n') + tr("Not plugged in");
            spoken += QStringLiteral(", ") + tr("Not plugged in");
        }
        // The picture as it is also while chosen: the selection shows around it, not over it.
        const QPixmap picture = QPixmap::fromImage(
            book.shown.canConvert<QImage>() ? book.shown.value<QImage>() : tile(Bookshelf::Book{}));
        QIcon icon(picture);
        icon.addPixmap(picture, QIcon::Selected);
        auto* item = new QListWidgetItem(icon, text, list_);
        item->setData(kPathRole, book.path);
        item->setData(kOpenedRole, book.openedBefore);
        item->setData(Qt::AccessibleTextRole, spoken);
        item->setToolTip(book.folder);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // A book that is not available can be neither activated nor selected, so openItem ignores
        // it and it never becomes current.
        if (!book.available) {
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled & ~Qt::ItemIsSelectable);
        }
        // keep is the first available item, replaced by the one whose path was current before:
        // with [A, B] and B current, keep is A, then B; with no available book, nothing is made
        // current.
        if (book.available && (!keep || book.path == current)) {
            keep = item;
        }
        qCDebug(lcShelf).noquote() << QStringLiteral("shelf book: %1 | %2 | picture %3 | %4")
                                          .arg(book.title, book.folder,
                                               QLatin1String(pictureName(book.pictureKind)), stateName(book));
    }
    if (keep) {
        list_->setCurrentItem(keep);
    }
    // The empty notice appears only once every book has been looked at and none was found, so it
    // does not show before the drives answer.
    empty_->setVisible(complete && books.isEmpty());
    updateButtons();
    // Logged from the event loop so that the positions are the laid-out ones; a window that is not
    // yet visible logs in showEvent.
    if (complete && isVisible()) {
        QTimer::singleShot(0, this, &BookshelfWindow::logBooks);
    }
}

void BookshelfWindow::logBooks() {
    // Lays the items out now, so visualItemRect gives their real places.
    list_->doItemsLayout();
    qCDebug(lcShelf).noquote() << QStringLiteral("shelf shows %1 books").arg(list_->count());
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        const QRect r = list_->visualItemRect(item);
        // The rectangle is in viewport coordinates; it is mapped to the window's coordinates.
        const QPoint at = list_->viewport()->mapTo(this, r.topLeft());
        qCDebug(lcShelf).noquote() << QStringLiteral("shelf item %1 at %2,%3 %4x%5: %6")
                                          .arg(i)
                                          .arg(at.x())
                                          .arg(at.y())
                                          .arg(r.width())
                                          .arg(r.height())
                                          .arg(
                                              item->text().replace(QLatin1Char('\n'), QStringLiteral(" | ")));
    }
}

void BookshelfWindow::openItem(QListWidgetItem* item) {
    // A null item or a greyed one (not plugged in) leaves the window open.
    if (!item || !(item->flags() & Qt::ItemIsEnabled)) {
        return;
    }
    // Named by its start movie, which is there: the stand-in path of a book without a program is not.
    chosen_ = nativepath::toNative(
        bookopening::changeExtension(item->data(kPathRole).toString(), QStringLiteral(".swf")));
    accept();
}

void BookshelfWindow::openOther() {
    // An empty start folder is passed; cancelling returns nothing and the bookshelf stays open.
    const std::optional<QString> chosen = startup::askForBook(QString());
    if (chosen) {
        chosen_ = *chosen;
        accept();
    }
}

void BookshelfWindow::removeCurrent() {
    const QListWidgetItem* item = list_->currentItem();
    // Only a book opened before can be taken off; a book found only on a drive has kOpenedRole
    // false, so Delete does nothing.
    if (item && item->data(kOpenedRole).toBool()) {
        const QString path = item->data(kPathRole).toString();
        // The shelf forgets the book first, so the forced request in takeOffShown sends the
        // shortened list.
        shelf_.forget(path);
        takeOffShown([&](const Bookshelf::Book& book) { return book.path == path; });
    }
}

void BookshelfWindow::clearList() {
    shelf_.clear();
    takeOffShown([](const Bookshelf::Book&) { return true; });
}

// Shown at once, without waiting for a look that a drive may hold up: a book only on the list goes, one on
// a drive stays as not opened before. The look asked for then shows what it finds.
void BookshelfWindow::takeOffShown(const std::function<bool(const Bookshelf::Book&)>& taken) {
    // For each opened book that the predicate takes: with shown [A opened, not on a drive; B
    // opened, on a drive; C not opened] and every opened book taken, A is dropped, B stays with
    // openedBefore false, and C is unchanged.
    QList<Bookshelf::Book> books;
    for (Bookshelf::Book book : std::as_const(shown_)) {
        if (book.openedBefore && taken(book)) {
            if (!book.onDrive) {
                continue;
            }
            book.openedBefore = false;
        }
        books << book;
    }
    // complete_ is left as it was, and a forced look follows whose answer replaces this view.
    showBooks(books, complete_);
    request(true);
}

void BookshelfWindow::updateButtons() {
    const QListWidgetItem* item = list_->currentItem();
    // "Take off" needs an opened current book, and "Clear" needs any opened book in the list, so
    // an empty list disables both.
    remove_->setEnabled(item && item->data(kOpenedRole).toBool());
    bool anyOpened = false;
    for (int i = 0; i < list_->count(); ++i) {
        anyOpened = anyOpened || list_->item(i)->data(kOpenedRole).toBool();
    }
    clear_->setEnabled(anyOpened);
}
