#include "controllers/UIbptController.h"

#include "controllers/Tenant.h"
#include "models/ModelCall.h"

#include <QLocale>

bool TIbptController::Consultar(TIbptModel::Situacao* s) {
    stampTenant(*m_model);
    return semErro([&] { *s = m_model->Consultar(); });
}

TIbptModel::Situacao TIbptController::Importar(const QString& caminho) {
    const ibpt::Tabela t = ibpt::lerArquivo(caminho);
    stampTenant(*m_model);
    return m_model->Importar(t);
}

QString TIbptController::Descricao(const TIbptModel::Situacao& s) {
    if (!s.existe)
        return QStringLiteral("Nenhuma tabela IBPT importada.");
    const QString dia = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("%1, versão %2, vigência %3 a %4, %5 linhas")
        .arg(s.uf, s.versao, s.inicio.toString(dia), s.fim.toString(dia),
             QLocale(QLocale::Portuguese, QLocale::Brazil).toString(s.linhas));
}

QString TIbptController::Aviso(const TIbptModel::Situacao& s, const QDate& hoje) {
    if (!s.existe)
        return {};
    QStringList avisos;
    if (s.fim < hoje)
        avisos << QStringLiteral("A tabela IBPT em uso (%1, versão %2) venceu em %3. Importe a "
                                 "tabela atual em Cadastros > Tabela IBPT.")
                      .arg(s.uf, s.versao, s.fim.toString(QStringLiteral("dd/MM/yyyy")));
    if (!s.ufDaEmpresa)
        avisos << QStringLiteral("A tabela IBPT em uso é de %1, que não é mais a UF da empresa: as "
                                 "notas usam o percentual de cada produto até que a tabela do "
                                 "estado da empresa seja importada.")
                      .arg(s.uf);
    return avisos.join(QLatin1Char('\n'));
}
