#include "windowsystem.h"

#include <QGuiApplication>

namespace windowsystem {

bool placesWindows()
{
    // "wayland", "wayland-egl", "wayland-brcm" …
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace windowsystem
