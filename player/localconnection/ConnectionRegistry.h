// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// The LocalConnection names of a book's windows and the messages on their way between them, for the relay
// that joins the windows (the engine joins connections only inside one window). A window is a number the
// relay gives each player. Bounded: a flooding book gets errors, not memory.
namespace localconnection {

inline constexpr int kMaxNames = 1000;          // connected names of all windows together
inline constexpr int kMaxWaiting = 1000;        // messages to one window that it has not taken yet
inline constexpr int kMaxArgumentChars = 40960; // Flash's limit on a message's arguments (40 KB)
inline constexpr int kMaxKeyChars = 4096;

enum class ConnectResult { Connected, Taken, Full };

// A message handed to the receiver's window: its number there and the window.
struct Delivery {
    int receiver = 0;
    int message = 0;
};

// What the sender's send hears: onStatus with "status" (delivered) or "error".
struct Status {
    int sender = 0;
    int send = 0; // the sender's number of the send
    bool delivered = false;
};

class ConnectionRegistry {
public:
    ConnectResult connect(int window, const QString& key);
    void close(int window, const QString& key);

    // A send of window sender (its number send) to key: the delivery, or the status at once (no window has
    // the key, or the receiver has kMaxWaiting messages waiting).
    struct Sent {
        std::optional<Delivery> delivery;
        std::optional<Status> status;
        bool full = false; // refused because the receiver is flooded
    };
    Sent send(int sender, int send, const QString& key);

    // The receiver has taken message (done: a connection of it had the key): the sender's status, unless
    // the sender has gone or the message is not the receiver's.
    std::optional<Status> taken(int receiver, int message, bool done);

    // The window's movie has gone: its names are free, the messages to it fail, those from it are
    // forgotten. Answers the statuses for the senders still there.
    std::vector<Status> endWindow(int window);

    int names() const { return static_cast<int>(owners_.size()); }
    int waiting(int window) const { return waiting_.value(window); }

private:
    struct InFlight {
        int sender = 0; // 0 once the sender has gone
        int send = 0;
        int receiver = 0;
    };
    QHash<QString, int> owners_;
    QHash<int, InFlight> inFlight_;
    QHash<int, int> waiting_;
    int lastMessage_ = 0;
};

} // namespace localconnection
