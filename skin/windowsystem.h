#ifndef WINDOWSYSTEM_H
#define WINDOWSYSTEM_H

// What the window system lets a window do for itself.
namespace windowsystem {

// Whether the window system places and maximises windows itself (Wayland:
// a window cannot learn or choose where it lies, and a move() of its own
// is ignored). There a window asks for no position, and is moved, sized
// and maximised by the window system on its request.
bool placesWindows();

} // namespace windowsystem

#endif // WINDOWSYSTEM_H
