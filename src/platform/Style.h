#pragma once

class QApplication;

// The program's look: Qt's Fusion style with a light palette, whatever the desktop's theme.
void applyTilvarStyle(QApplication& app);
