#pragma once

#include <QByteArray>

// One line from standard input, not echoed when it is a terminal (after `prompt` on stderr), for
// passwords and tokens. The copy read in is wiped; the caller wipes the result when it is done.
QByteArray lerSegredo(const char* prompt);
