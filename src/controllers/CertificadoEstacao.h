#pragma once

#include "fiscal/Certificado.h"

#include <QString>

// The workstation's A1 certificate ([Fiscal] Certificado), read once and again only when its
// file changes; and the program's name and version as the fiscal documents carry it.
// Throws CertificadoError (Portuguese, without the password) when it cannot be read.
const nfce::Certificado& certificadoDaEstacao();
QString versaoPrograma();
