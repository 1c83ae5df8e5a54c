#pragma once

// The framework installs a forgiving X error handler only in applications.
// Without one, a program that opens windows on an X server with no window
// manager (a virtual one in CI) ends on the first harmless error, such as a
// window property naming an atom only a window manager would have made.
#if defined(__linux__)
 #include <X11/Xlib.h>

inline void installForgivingXErrorHandler()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
#else
inline void installForgivingXErrorHandler() {}
#endif
