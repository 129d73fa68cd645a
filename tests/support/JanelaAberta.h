#pragma once

#include <QtTest>

// A function window shown and active as its opener shows it: the program-wide variable of its
// class points to it while it lives.
template <typename W> struct JanelaAberta {
    W w;
    W*& variavel;
    explicit JanelaAberta(W*& v) : variavel(v) {
        variavel = &w;
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            qWarning("window did not become active");
    }
    ~JanelaAberta() { variavel = nullptr; }
    JanelaAberta(const JanelaAberta&) = delete;
    JanelaAberta& operator=(const JanelaAberta&) = delete;
};
