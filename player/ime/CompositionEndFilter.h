// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

// Makes the web view end a composition at once when the input method empties it.
//
// An input method that takes its preedit back without committing anything sends an input method event with
// neither preedit nor commit text: ibus does so right before each commit (ibus-hangul: the syllable "한" is
// hidden, then committed, then the next syllable's first jamo is shown, all for one key), and when
// Backspace takes the last jamo of a syllable. Qt WebEngine 6.4 does not apply such an event when it comes:
// it posts a copy of it to the focused widget, and cancels the composition only when that copy comes back,
// a turn of the event loop later (an input method elsewhere sends the composed text as a key event right
// after the empty one). Meanwhile ibus has committed "한" and begun "ㄱ", so it is the new composition that
// the copy cancels: the page sees "compositionend" with no text, stops showing the syllable being typed,
// and is out of step with the input method, which still holds its jamo.
//
// So the empty event never reaches the web view while a composition runs: in its place the view gets a
// commit of nothing, which ends the composition there and then. The replacement range of that commit lies
// past the end of any text, so the web engine ignores it; it only makes the event non-empty.
class CompositionEndFilter : public QObject {
public:
    // Watches the view and every widget it gets later (the web engine puts a new one in when the page's
    // render process changes).
    explicit CompositionEndFilter(QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* child);

    bool composing_ = false;
};
