// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ime/CompositionEndFilter.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QWidget>
#include <limits>

namespace {

// True if any attribute of the event is a selection.
bool hasSelection(const QInputMethodEvent& event) {
    for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
        if (attribute.type == QInputMethodEvent::Selection) {
            return true;
        }
    }
    return false;
}

} // namespace

CompositionEndFilter::CompositionEndFilter(QWidget* view) : QObject(view) {
    // Watches the view and the child widgets it has now; children added later are caught through
    // ChildAdded.
    view->installEventFilter(this);
    for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->installEventFilter(this);
    }
}

void CompositionEndFilter::watch(QObject* child) {
    if (child->isWidgetType()) {
        child->installEventFilter(this);
    }
}

bool CompositionEndFilter::eventFilter(QObject* watched, QEvent* event) {
    // A widget added to the view is watched as well; the event itself still goes on.
    if (event->type() == QEvent::ChildAdded && watched == parent()) {
        watch(static_cast<QChildEvent*>(event)->child());
        return false;
    }
    if (event->type() != QEvent::InputMethod) {
        return false;
    }
    const auto* input = static_cast<const QInputMethodEvent*>(event);
    // Preedit text means a composition is under way.
    if (!input->preeditString().isEmpty()) {
        composing_ = true;
        return false;
    }
    // A commit, a replacement or a selection ends the composition in the web engine straight away.
    const bool empty =
        input->commitString().isEmpty() && input->replacementLength() == 0 && !hasSelection(*input);
    const bool wasComposing = composing_;
    composing_ = false;
    // Only an empty event that follows a composition is replaced; anything else goes through
    // unchanged.
    if (!empty || !wasComposing) {
        return false;
    }
    QInputMethodEvent end;
    // An empty commit with a replacement range; because its replacement length is 1, the filter,
    // which sees this event too, passes it on instead of replacing it again. The original event is
    // swallowed.
    end.setCommitString(QString(), std::numeric_limits<int>::max() / 2, 1);
    QCoreApplication::sendEvent(watched, &end);
    return true;
}
