#pragma once

#include <QString>

// What checking one link found.
struct LinkCheckResult {
    enum class State {
        Alive,
        Dead,
        // A link of a kind that is not checked (mail, FTP, a Windows path, ...).
        NotChecked,
    };
    State state = State::NotChecked;
    // Why the link is dead, for the user.
    QString reason;
    // The status of the last HTTP answer; 0 when none came.
    int httpStatus = 0;
};
