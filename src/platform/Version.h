#pragma once

#include <QString>

// The program's version as "%d.%d.%d.%d", compiled in from the CMake project version;
// "1.0.0" when that is missing or unreadable.
QString programVersion();

// The version text for a raw "%d.%d.%d.%d" string: four numbers 0..65535 separated by points
// stay as written ("1.0.2.7"); anything else (empty, fewer parts, garbage) gives "1.0.0".
QString versionText(const QString& raw);
