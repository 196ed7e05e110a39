// The window that shows the emulated screen where a display exists: SDL2,
// or on Windows a native window (Win32 and GDI).
#pragma once

namespace display {

// Lets graphics mode open a window (see display.h for how one is chosen).
void EnableWindowDisplay();

// Makes F11 and F12 keys of the program like any other, for programs that
// use them: the window then keeps only Alt+Enter (fullscreen) for itself and
// has no screenshot key. Call before graphics mode starts.
void LeaveWindowKeysToProgram();

}  // namespace display
