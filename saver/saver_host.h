// Starting the saver: by idleness (timer 121), from the menu item "~Random
// Screen-Saver" (command 122) or by number (commands 131..144), and the one
// saver window while it runs.
#pragma once

#include <cstdint>

#include "saver/idle_start.h"

class QWidget;

namespace quillo {

class SaverWindow;

inline constexpr int SaverCommandBase = 130;  // command 130 + n starts saver n

// Runs saver `number` (SaverState set to it) in its window, modally: returns
// once the saver has ended. `mainWindow` is the one Flying shows.
void runSaver(int number, QWidget* mainWindow);

// The menu item: a random enabled saver.
void runRandomSaver(QWidget* mainWindow);

// Commands 131..144: the saver of that number, enabled or not, where the
// program has it. False for a command that starts no saver.
bool runSaverCommand(int command, QWidget* mainWindow);

// The expiry itself; `restartIdleTimer` is called for RestartTimer.
void startByIdleness(QWidget* mainWindow, void (*restartIdleTimer)(QWidget*));

// The saver window while a saver runs, else null.
SaverWindow* runningSaverWindow();

// Ends a running saver at once, without the password: the program ends.
void endSaverWithProgram();

}  // namespace quillo
