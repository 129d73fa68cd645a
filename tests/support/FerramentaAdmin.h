#pragma once

// tilvar-admin run as a technician runs it: a configuration with the test server's admin
// account, arguments, stdin, exit code and both outputs.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct ExecucaoAdmin {
    int codigo = -1; // exit code; -1 when it crashed or hung
    QString saida;   // stdout, trimmed
    QString erros;   // stderr
};

// Writes "admin.ini" with the admin account of the test database into `pasta`; returns its path
// (empty when it could not be written).
QString configAdmin(const QString& pasta);

// Runs `binario --config config args…` with `entrada` on stdin (30 s at most).
ExecucaoAdmin rodarAdmin(const QString& binario, const QString& config, const QStringList& args,
                         const QByteArray& entrada = {});
