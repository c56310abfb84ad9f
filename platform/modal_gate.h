// While the screen is locked, a window that would open modally under the
// lock (an alert, a message box) waits until the lock has gone: hidden under
// the cover it would take the program's modality from the cover, so that no
// key could end the saver, and a key meant to wake the screen could answer
// it unseen. Windows meant to show above the lock (the unlock prompt) are
// let through.
#pragma once

class QWidget;

namespace quillo {

// The lock holds from closeModalGate() until openModalGate().
void closeModalGate();
void openModalGate();
bool modalGateClosed();

// Marks `window` as one that opens above the lock.
void letThroughModalGate(QWidget* window);

// Returns at once while the gate is open or for a window let through;
// otherwise runs the event loop until the gate opens (or the program ends).
void waitAtModalGate(QWidget* window);

}  // namespace quillo
