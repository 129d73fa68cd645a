#pragma once

#include "fiscal/Signatario.h"

#include <QString>

#include <memory>

struct AppConfig;

// Whoever signs for this workstation: the workstation's signer when [Fiscal] Assinador is set,
// else the A1 certificate of [Fiscal] Certificado read in this process (read once, and again
// only when its file changes). For the user-interface thread; another thread takes its own with
// novoSignatario. Throws CertificadoError (Portuguese, without the password) when the local
// certificate cannot be read.
nfce::Signatario& signatarioDaEstacao();
std::unique_ptr<nfce::Signatario> novoSignatario(const AppConfig& config);
QString versaoPrograma();
