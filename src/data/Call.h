#pragma once

#include "platform/Currency.h"
#include "platform/TDateTime.h"
#include "data/ResultSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Connection;

// One stored-procedure call: the exact call text with ':Name' parameters, typed setters by name
// (case-insensitive; an unknown name throws DbError), unset parameters sent as NULL, executed as a
// cached server-side prepared statement. Every result the server sends is read, so the connection
// is ready for the next call. Values are never spliced into SQL.
class Call {
public:
    Call(Connection& connection, const QString& callText);

    Call& setString(const QString& name, const QString& value);
    Call& setInt(const QString& name, qint32 value);
    Call& setInt64(const QString& name, qint64 value);
    Call& setDouble(const QString& name, double value);
    Call& setCurrency(const QString& name, Currency value);
    // zeroAsNull: the zero date ("no date") goes as NULL.
    Call& setDateTime(const QString& name, TDateTime value, bool zeroAsNull = true);
    Call& setBool(const QString& name, bool value);
    Call& setNull(const QString& name);

    QStringList parameterNames() const;
    // The text sent to the server ('?' in place of each ':Name').
    const QByteArray& sql() const { return m_sql; }

    // Runs the call and discards any rows.
    void exec();
    // Runs the call and returns the first result's rows (further results are read and dropped).
    ResultData open();
    // open() into a result set; on failure the set is left as it was.
    void openInto(ResultSet& target);

    // Reads (open) are redone once after a lost connection is reopened; writes (exec) only
    // when the failure happened before the statement was sent. A call outside a transaction
    // that the server refused with 1213 (deadlock victim, certification conflict on a cluster)
    // was rolled back whole and is run again, a few times.

    // Only on the connection's session `sessao` (Connection::sessionCount()): a reconnect before
    // the statement is sent throws a lost-connection error instead of sending it on a new
    // session, which would lack what the caller set on the old one (a write's key).
    Call& soNaSessao(int sessao)
    {
        m_sessao = sessao;
        return *this;
    }

private:
    struct Param {
        QString name;
        enum Kind { Null, Text, Int, Double, Decimal, DateTime, Bool, Int64 } kind = Null;
        QVariant value;
    };
    ResultData run(bool wantRows);
    ResultData runOnce(bool wantRows, bool* sent);
    Param& param(const QString& name);

    Connection& m_conn;
    QString m_text;
    QByteArray m_sql;          // the text with '?' in place of each parameter
    QVector<Param> m_params;   // in order of appearance
    QVector<int> m_slots;      // for each '?', the index of its parameter
    int m_sessao = -1;         // soNaSessao; -1: any
};
