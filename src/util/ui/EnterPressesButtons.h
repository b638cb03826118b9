#pragma once
// Enter on a focused button presses it, as Space does; Qt's buttons leave Enter to a dialog's
// default button, and outside dialogs to nothing.

class QWidget;

// Every button inside window at the time of the call.
void EnterPressesButtons(QWidget* window);
