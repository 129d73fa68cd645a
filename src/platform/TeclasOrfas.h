#pragma once

class QWidget;

// Keys typed faster than a modal closes (a scanner's burst right after Enter or OK) are addressed
// by the X server to the modal's window, which is hidden or gone by the time the program reads
// them: Qt would drop them or hand them to the closed box. They go instead, in order, to the
// window that has the keyboard now: the modal still up, else the active window, else `casa`.
// On X (xcb) only.
namespace TeclasOrfas {
void instalar(QWidget* casa);
}
