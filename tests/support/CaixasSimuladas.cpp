#include "support/CaixasSimuladas.h"

#include "kit/Session.h"
#include "controllers/UCaixaController.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <memory>

namespace {

QList<CaixaSimulada::Venda> lerRelatorio(const QString& arquivo)
{
    QList<CaixaSimulada::Venda> vendas;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return vendas;
    for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList c = linha.split(u' ');
        if (c.value(0) == u"V" && c.size() == 10) {
            CaixaSimulada::Venda v;
            v.pedido = c[1].toInt();
            v.total = c[2].toDouble();
            v.debito = Currency::fromDecimalText(c[3]);
            v.credito = Currency::fromDecimalText(c[4]);
            v.dinheiro = Currency::fromDecimalText(c[5]);
            v.cheque = Currency::fromDecimalText(c[6]);
            v.outros = Currency::fromDecimalText(c[7]);
            v.pix = Currency::fromDecimalText(c[8]);
            v.troco = Currency::fromDecimalText(c[9]);
            vendas.append(v);
        } else if (c.value(0) == u"I" && c.size() == 5 && !vendas.isEmpty()) {
            vendas.last().itens.append({c[2], c[3].toInt(), Currency::fromDecimalText(c[4])});
        }
    }
    return vendas;
}

} // namespace

CaixasSimuladas::CaixasSimuladas(int n, const QStringList& codigos, const QString& prefixo)
{
    TestDatabase& db = TestDatabase::instance();
    const StandardShop& shop = StandardShop::instance();
    const ConnectionSettings s = db.companyApp(shop.empresa);
    // The manager opens the registers; whoever was logged in here is logged in again after.
    const QString antes = usuariologado, tokenAntes = tokenSessao();
    shop.loginAsManager(*DM);
    m_codigos = m_dir.filePath(QStringLiteral("codigos.txt"));
    QFile lista(m_codigos);
    lista.open(QIODevice::WriteOnly | QIODevice::Truncate);
    lista.write(codigos.join(u'\n').toUtf8());
    lista.close();

    for (int i = 0; i < n; ++i) {
        Caixa c;
        c.caixaId = db.createRegister(shop.empresa, QStringLiteral("CAIXA %1 %2").arg(prefixo).arg(i + 1));
        c.login = QStringLiteral("%1%2").arg(prefixo).arg(i + 1);
        c.senha = QStringLiteral("senha%1").arg(i + 1);
        c.operadorId = db.createUser(shop.empresa, c.login, c.senha, false, c.caixaId);
        TCaixaController abre;
        abre.CaixaModel().CaixaId = c.caixaId;
        abre.CaixaModel().CodFunc = c.operadorId;
        abre.CaixaModel().ValorInicial = 100;
        if (!abre.AbrirCaixa())
            qFatal("CaixasSimuladas: could not open a register");
        // Each till's own configuration; on a cluster the tills start on different nodes (as
        // the shops of a chain would), so the shared stock rows meet at certification.
        QStringList servidores = s.host.split(u',');
        std::rotate(servidores.begin(), servidores.begin() + i % servidores.size(), servidores.end());
        c.config = m_dir.filePath(QStringLiteral("tilvar%1.ini").arg(i));
        QFile ini(c.config);
        ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ini.write(QStringLiteral("[Banco]\nServidor=%1\nPorta=%2\nSocket=%3\nBase=%4\nUsuario=%5\n"
                                 "Senha=%6\nSSL=0\n[Empresa]\nCodigo=%7\nCnpj=%8\n")
                      .arg(servidores.join(u','))
                      .arg(s.port)
                      .arg(s.socket, s.database, s.user, s.password)
                      .arg(shop.empresa)
                      .arg(shop.cnpj)
                      .toUtf8());
        ini.close();
        m_caixas.append(c);
    }
    if (!antes.isEmpty()) {
        DM->CdsUsuario.load(autenticacao::retomar(DM->Conn, tokenAntes, shop.empresa, shop.cnpj));
        usuariologado = antes;
        definirTokenSessao(tokenAntes);
    }
}

bool CaixasSimuladas::rodar(int vendas, int maxItens, double* segundos, QString* erro, int limiteSegundos)
{
    const QString programa = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("caixa_simulada"));
    std::vector<std::unique_ptr<QProcess>> processos;
    for (int i = 0; i < m_caixas.size(); ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(programa, {m_caixas[i].config, QString::number(m_caixas[i].caixaId),
                            QString::number(m_caixas[i].operadorId), QString::number(vendas),
                            QString::number(1000 + i), m_codigos,
                            m_dir.filePath(QStringLiteral("caixa%1.txt").arg(i)), QString::number(maxItens),
                            m_caixas[i].login, m_caixas[i].senha});
        processos.push_back(std::move(p));
    }
    // All connected, then all start together.
    for (auto& p : processos) {
        if (!p->waitForReadyRead(60000) || !p->readLine().startsWith("pronta")) {
            *erro = QStringLiteral("a till did not get ready: ") + QString::fromLocal8Bit(p->readAllStandardError());
            for (auto& q : processos)
                q->kill();
            return false;
        }
    }
    QElapsedTimer relogio;
    relogio.start();
    for (auto& p : processos) {
        p->write("\n");
        p->waitForBytesWritten(5000);
    }
    bool ok = true;
    for (int i = 0; i < int(processos.size()); ++i) {
        QProcess& p = *processos[size_t(i)];
        const qint64 resta = qMax<qint64>(1000, limiteSegundos * 1000LL - relogio.elapsed());
        if (!p.waitForFinished(int(qMin<qint64>(resta, INT_MAX)))) {
            p.kill();
            p.waitForFinished(5000);
            *erro += QStringLiteral("till %1 did not finish in time; ").arg(i + 1);
            ok = false;
            continue;
        }
        const QString saida = QString::fromLocal8Bit(p.readAllStandardOutput());
        if (p.exitCode() != 0) {
            *erro += QStringLiteral("till %1: %2; ").arg(i + 1).arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
            ok = false;
        }
        const QStringList partes = saida.simplified().split(u' ');
        m_caixas[i].segundos = partes.value(partes.indexOf(QStringLiteral("segundos")) + 1).toDouble();
        m_caixas[i].baixasAdiadas = partes.value(partes.indexOf(QStringLiteral("baixas-adiadas")) + 1).toInt();
        m_caixas[i].vendas = lerRelatorio(m_dir.filePath(QStringLiteral("caixa%1.txt").arg(i)));
    }
    *segundos = double(relogio.nsecsElapsed()) / 1e9;
    return ok;
}
