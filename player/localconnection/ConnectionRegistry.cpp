// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/localconnection/ConnectionRegistry.h"

namespace localconnection {

// A name belongs to one window at a time; that window asking again is answered Connected, with no
// second entry.
ConnectResult ConnectionRegistry::connect(int window, const QString& key) {
    const auto owner = owners_.constFind(key);
    if (owner != owners_.constEnd()) {
        // The window's own name again: its close may not have arrived yet.
        return *owner == window ? ConnectResult::Connected : ConnectResult::Taken;
    }
    // Only a new name meets the bounds: with 1000 names held, a 1001st is Full, as is any key
    // longer than 4096 characters.
    if (owners_.size() >= kMaxNames || key.size() > kMaxKeyChars) {
        return ConnectResult::Full;
    }
    owners_.insert(key, window);
    return ConnectResult::Connected;
}

void ConnectionRegistry::close(int window, const QString& key) {
    // Only the owner frees a name; a close by another window, or of an unknown key, changes
    // nothing.
    const auto owner = owners_.find(key);
    if (owner != owners_.end() && *owner == window) {
        owners_.erase(owner);
    }
}

ConnectionRegistry::Sent ConnectionRegistry::send(int sender, int send, const QString& key) {
    // value() answers 0 for a key nobody holds, and window numbers start at 1, so 0 means there is
    // no receiver.
    const int receiver = owners_.value(key);
    if (receiver == 0) {
        return {.delivery = std::nullopt, .status = Status{sender, send, false}};
    }
    int& waiting = waiting_[receiver];
    if (waiting >= kMaxWaiting) {
        return {.delivery = std::nullopt, .status = Status{sender, send, false}, .full = true};
    }
    ++waiting;
    // One counter for all windows, so a message number is unique in the registry.
    const int message = ++lastMessage_;
    inFlight_.insert(message, InFlight{sender, send, receiver});
    return {.delivery = Delivery{receiver, message}, .status = std::nullopt};
}

std::optional<Status> ConnectionRegistry::taken(int receiver, int message, bool done) {
    const auto found = inFlight_.find(message);
    if (found == inFlight_.end() || found->receiver != receiver) {
        return std::nullopt;
    }
    const InFlight one = *found;
    inFlight_.erase(found);
    --waiting_[receiver];
    // A sender that ended meanwhile has sender 0 and hears nothing.
    if (one.sender == 0) {
        return std::nullopt;
    }
    return Status{one.sender, one.send, done};
}

std::vector<Status> ConnectionRegistry::endWindow(int window) {
    owners_.removeIf([window](const auto& owner) { return owner.value() == window; });
    std::vector<Status> failed;
    // Messages to the ending window fail for senders other than itself; messages from it stay in
    // flight with sender 0, so their receivers can still take them.
    for (auto one = inFlight_.begin(); one != inFlight_.end();) {
        if (one->receiver == window) {
            if (one->sender != 0 && one->sender != window) {
                failed.push_back(Status{one->sender, one->send, false});
            }
            one = inFlight_.erase(one);
            continue;
        }
        if (one->sender == window) {
            one->sender = 0;
        }
        ++one;
    }
    waiting_.remove(window);
    return failed;
}

} // namespace localconnection
