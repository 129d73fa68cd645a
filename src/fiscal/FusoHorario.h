#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

// The one clock of fiscal moments. Every moment is taken from the database server's UTC clock
// (UTC_TIMESTAMP()) and stored as UTC; it is written in the shop's legal zone only where a
// document or a person reads it (dhEmi, dhCont, dhEvento, the key's AAMM, the DANFE, the
// accountant's month). The workstation's own zone and wall clock never enter a note.
namespace nfce {

// The legal zone of a shop: its state's, or its municipality's where the state keeps two
// (Fernando de Noronha, western Amazonas). uf "SP", codMunicipio the 7-digit IBGE code (may be
// empty). An unknown UF gives Brasília's zone.
QTimeZone fusoDaLoja(const QString& uf, const QString& codMunicipio = {});

// A DATETIME the server stored from its UTC clock, as read back without a zone: the same wall
// fields taken as UTC.
QDateTime comoUtc(const QDateTime& paredeUtc);
// An instant written in the shop's zone (its date, time and offset are the shop's).
QDateTime naLoja(const QDateTime& instante, const QString& uf, const QString& codMunicipio = {});
// The instant where the shop's day begins, in UTC.
QDateTime inicioDoDia(const QDate& dia, const QString& uf, const QString& codMunicipio = {});

// The server's UTC clock as this process last learnt it, carried on by the monotonic clock since
// (a till that lost the server still dates its notes by the server's clock). Thread-safe.
namespace relogio {
void aprender(const QDateTime& agoraUtc, const QString& uf, const QString& codMunicipio);
bool conhecido();
QDateTime agoraUtc();    // invalid until learnt
QDateTime agoraNaLoja(); // in the zone of the shop it was learnt with
} // namespace relogio

} // namespace nfce
