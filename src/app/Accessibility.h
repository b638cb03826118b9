#pragma once
// What assistive technology is offered of the program: the windows the user can see (not the
// embedded browser's off-screen drawing surface, which Qt lists as a window of its own), and
// the main window as a window rather than a plain panel. Call before the application object
// exists, so its accessible root is ours; calling again does nothing.
void InstallAccessibility();
