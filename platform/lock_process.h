// The saver's lock as the program sees it: a process of its own (quillo-lock,
// beside the program) that covers the screen, holds the keyboard and the
// pointer and takes the password, started for one saver run and heard from
// over a channel. The program keeps only the picture: it shows it in the
// window the lock names, inside the cover.
#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/settings.h"

namespace quillo {

struct LockStart {
    int language = 0;
    bool desktop = false;  // a desktop saver: the cover shows the screen until the picture is in
    bool password = false; // the password ends the saver, nothing else
    std::array<std::uint8_t, PasswordFieldSize> stored{};  // the password's stored form
};

class LockLink : public QObject {
    Q_OBJECT
public:
    // "activity" (the program's monitor saw input) or "quit" (the program
    // ends); the lock honours both only where no password is set.
    virtual void tell(const char* line) = 0;

signals:
    void ready(quintptr stage);  // the cover is up; the picture goes into `stage`
    void locked();               // both grabs are held
    void prompt();               // the password prompt came up
    void resume();               // it went on a wrong password; the saver runs on
    void ended();                // the saver is over
    void died();                 // the lock went without saying so
};

// Starts the lock; null, with the reason on standard error, where it cannot
// be started.
std::unique_ptr<LockLink> startLock(const LockStart& start);

// Replaces how the lock is started (the window tests); an empty function
// puts back the real one.
using LockStarter = std::function<std::unique_ptr<LockLink>(const LockStart&)>;
void setLockStarter(LockStarter starter);

}  // namespace quillo
