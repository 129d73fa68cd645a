#include "assinador/ServicoAssinador.h"

#include "assinador/RegrasAssinador.h"
#include "data/Call.h"
#include "data/Connection.h"
#include "data/ResultSet.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/ProtocoloAssinador.h"
#include "fiscal/Xml.h"

#include <QCborValue>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QThread>

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kConexoesMaximas = 32;

void registrar(const QString& texto) {
    std::fprintf(stderr, "tilvar-assinador: %s\n", texto.toLocal8Bit().constData());
    std::fflush(stderr);
}

QCborMap falha(const QString& erro, bool recusado) {
    QCborMap r;
    r.insert(QStringLiteral("ok"), false);
    r.insert(QStringLiteral("erro"), erro);
    r.insert(QStringLiteral("recusado"), recusado);
    return r;
}

void limpar(QByteArray& b) {
    if (!b.isEmpty())
        OPENSSL_cleanse(b.data(), size_t(b.size()));
    b.clear();
}

QString soDigitos(const QString& s) {
    QString d;
    for (const QChar c : s)
        if (c.isDigit())
            d += c;
    return d;
}

} // namespace

ServicoAssinador::Configuracao ServicoAssinador::Configuracao::ler(const QString& caminho) {
    if (!QFile::exists(caminho))
        throw std::runtime_error(("configuração não encontrada: " + caminho).toStdString());
    Configuracao c;
    c.app = AppConfig::load(caminho);
    QSettings s(caminho, QSettings::IniFormat);
    c.socket = s.value(QStringLiteral("Assinador/Socket")).toString().trimmed();
    c.pasta = s.value(QStringLiteral("Assinador/Pasta")).toString().trimmed();
    c.intervalo = std::max(1, s.value(QStringLiteral("Assinador/Intervalo"), 60).toInt());
    QString lista = s.value(QStringLiteral("Assinador/Permitidos")).toString();
    if (s.value(QStringLiteral("Assinador/Permitidos")).typeId() == QMetaType::QStringList)
        lista = s.value(QStringLiteral("Assinador/Permitidos")).toStringList().join(QLatin1Char(','));
    for (const QString& u : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint uid = u.trimmed().toUInt(&ok);
        if (!ok)
            throw std::runtime_error(("[Assinador] Permitidos: uid inválido: " + u).toStdString());
        c.permitidos.append(uid_t(uid));
    }
    if (c.socket.isEmpty() || c.pasta.isEmpty() || c.permitidos.isEmpty())
        throw std::runtime_error("informe [Assinador] Socket, Pasta e Permitidos");
    return c;
}

ServicoAssinador::ServicoAssinador(Configuracao c) : m_cfg(std::move(c)) {}

ServicoAssinador::~ServicoAssinador() {
    if (m_escuta >= 0)
        ::close(m_escuta);
}

std::shared_ptr<const ServicoAssinador::Estado> ServicoAssinador::estado() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_estado;
}

void ServicoAssinador::instalar(const QByteArray& pkcs12, const QByteArray& senha, Estado e,
                                const char* origem) {
    nfce::Certificado cert = nfce::Certificado::deBytes(pkcs12, senha);
    // A certificate of another company never signs here, whatever the server holds.
    if (cert.cnpj().left(8) != e.cnpj.left(8))
        throw nfce::CertificadoError("o certificado não é do CNPJ da empresa");
    registrar(QStringLiteral("certificado de %1 (%2, revisão %3), válido até %4")
                  .arg(cert.titular(), QString::fromUtf8(origem))
                  .arg(e.revisao)
                  .arg(cert.validoAte().toString(Qt::ISODate)));
    e.signatario = std::make_shared<nfce::SignatarioLocal>(std::move(cert),
                                                           m_cfg.app.fiscal.autoridadeCertificadora);
    std::lock_guard<std::mutex> g(m_mutex);
    m_estado = std::make_shared<const Estado>(std::move(e));
}

bool ServicoAssinador::buscarServidor() {
    const std::shared_ptr<const Estado> atual = estado();
    try {
        Connection conn(ConnectionSettings::fromConfig(m_cfg.app));
        conn.open();
        Call q(conn, QStringLiteral("CALL adm_AssinadorCertificado(:revisao)"));
        q.setInt64(QStringLiteral("revisao"), atual ? atual->revisao : -1);
        ResultSet r;
        q.openInto(r);
        if (r.isEmpty()) {
            registrar(QStringLiteral("a empresa desta conta não está ativa no servidor"));
            return false;
        }
        if (r.field(QStringLiteral("Revisao")).isNull()) {
            registrar(QStringLiteral("o servidor ainda não tem o certificado da empresa"));
            return false;
        }
        if (r.field(QStringLiteral("Pkcs12")).isNull())
            return true; // unchanged
        Estado e;
        e.cnpj = soDigitos(r.field(QStringLiteral("Cnpj")).asString());
        e.uf = r.field(QStringLiteral("UF")).asString();
        e.ambiente = r.field(QStringLiteral("Ambiente")).asInteger();
        e.revisao = r.field(QStringLiteral("Revisao")).asInteger();
        QByteArray pfx = QByteArray::fromBase64(r.field(QStringLiteral("Pkcs12")).asString().toLatin1());
        QByteArray senha = r.field(QStringLiteral("Senha")).asString().toUtf8();
        try {
            instalar(pfx, senha, e, "servidor");
            guardarCopia(pfx, senha, e);
        } catch (const std::exception& ex) {
            registrar(QStringLiteral("certificado do servidor recusado: %1").arg(QString::fromUtf8(ex.what())));
        }
        limpar(senha);
        return true;
    } catch (const std::exception& ex) {
        registrar(QStringLiteral("servidor indisponível: %1").arg(QString::fromUtf8(ex.what())));
        return false;
    }
}

void ServicoAssinador::guardarCopia(const QByteArray& pkcs12, const QByteArray& senha, const Estado& e) {
    QCborMap m;
    m.insert(QStringLiteral("pkcs12"), pkcs12);
    m.insert(QStringLiteral("senha"), senha);
    m.insert(QStringLiteral("cnpj"), e.cnpj);
    m.insert(QStringLiteral("uf"), e.uf);
    m.insert(QStringLiteral("ambiente"), e.ambiente);
    m.insert(QStringLiteral("revisao"), e.revisao);
    QByteArray bytes = m.toCborValue().toCbor();
    QDir().mkpath(m_cfg.pasta);
    ::chmod(QFile::encodeName(m_cfg.pasta).constData(), 0700);
    const QString arquivo = QDir(m_cfg.pasta).filePath(QStringLiteral("certificado.cbor"));
    QSaveFile f(arquivo); // created under the process's umask 077, renamed over the old one
    bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
    ok = ok && ::chmod(QFile::encodeName(arquivo).constData(), 0600) == 0;
    limpar(bytes);
    if (!ok)
        registrar(QStringLiteral("não foi possível guardar a cópia do certificado em %1").arg(m_cfg.pasta));
}

bool ServicoAssinador::lerCopia() {
    QFile f(QDir(m_cfg.pasta).filePath(QStringLiteral("certificado.cbor")));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    const QCborMap m = QCborValue::fromCbor(bytes).toMap();
    limpar(bytes);
    Estado e;
    e.cnpj = m.value(QStringLiteral("cnpj")).toString();
    e.uf = m.value(QStringLiteral("uf")).toString();
    e.ambiente = int(m.value(QStringLiteral("ambiente")).toInteger());
    e.revisao = m.value(QStringLiteral("revisao")).toInteger(-1);
    QByteArray senha = m.value(QStringLiteral("senha")).toByteArray();
    try {
        instalar(m.value(QStringLiteral("pkcs12")).toByteArray(), senha, e, "cópia local");
    } catch (const std::exception& ex) {
        registrar(QStringLiteral("cópia local ilegível: %1").arg(QString::fromUtf8(ex.what())));
        limpar(senha);
        return false;
    }
    limpar(senha);
    return true;
}

void ServicoAssinador::atualizar() {
    buscarServidor();
}

bool ServicoAssinador::iniciar(QString* erro) {
    if (!buscarServidor() && !estado()) {
        if (lerCopia())
            registrar(QStringLiteral("assinando com a cópia local até o servidor voltar"));
        else
            registrar(QStringLiteral("sem certificado: nada será assinado até o servidor entregá-lo"));
    }
    const QByteArray caminho = QFile::encodeName(m_cfg.socket);
    sockaddr_un end{};
    end.sun_family = AF_UNIX;
    if (size_t(caminho.size()) >= sizeof end.sun_path) {
        *erro = QStringLiteral("caminho do socket longo demais: %1").arg(m_cfg.socket);
        return false;
    }
    std::memcpy(end.sun_path, caminho.constData(), size_t(caminho.size()));
    m_escuta = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct stat antes {};
    if (::lstat(caminho.constData(), &antes) == 0 && S_ISSOCK(antes.st_mode))
        ::unlink(caminho.constData()); // a socket left by an earlier run (nothing else)
    if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<const sockaddr*>(&end), sizeof end) != 0 ||
        ::listen(m_escuta, 16) != 0) {
        *erro = QStringLiteral("não foi possível escutar em %1: %2")
                    .arg(m_cfg.socket, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The owner and the group (the tills' group in production) may connect; each peer is then
    // checked by its uid.
    ::chmod(caminho.constData(), 0660);
    QThread* t = QThread::create([this] { aceitar(); });
    t->setObjectName(QStringLiteral("aceitar"));
    t->start();
    registrar(QStringLiteral("escutando em %1").arg(m_cfg.socket));
    return true;
}

void ServicoAssinador::aceitar() {
    for (;;) {
        const int fd = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (m_conexoes.load() >= kConexoesMaximas) {
            ::close(fd);
            continue;
        }
        ++m_conexoes;
        QThread* t = QThread::create([this, fd] {
            atender(fd);
            ::close(fd);
            --m_conexoes;
        });
        // Deleted by the main thread's loop once it has finished.
        t->moveToThread(QCoreApplication::instance()->thread());
        QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
        t->start();
    }
}

void ServicoAssinador::atender(int fd) {
    ucred quem{};
    socklen_t n = sizeof quem;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &quem, &n) != 0 ||
        !m_cfg.permitidos.contains(quem.uid)) {
        registrar(QStringLiteral("conexão recusada: uid %1, pid %2").arg(quem.uid).arg(quem.pid));
        QString erro;
        nfce::protocolo::limitarEspera(fd, 5);
        nfce::protocolo::escrever(
            fd,
            falha(QStringLiteral("usuário do sistema (uid %1) não autorizado neste assinador").arg(quem.uid),
                  true),
            &erro);
        return;
    }
    for (;;) {
        nfce::protocolo::limitarEspera(fd, 60);
        QCborMap pedido;
        QString erro;
        if (!nfce::protocolo::ler(fd, &pedido, &erro))
            return;
        const int espera = int(std::clamp<qint64>(
            pedido.value(QStringLiteral("tempoLimite")).toInteger(30), 1, 120)) + 10;
        const QCborMap resposta = responder(pedido);
        nfce::protocolo::limitarEspera(fd, espera);
        if (!nfce::protocolo::escrever(fd, resposta, &erro))
            return;
    }
}

QCborMap ServicoAssinador::responder(const QCborMap& pedido) {
    const QString op = pedido.value(QStringLiteral("op")).toString();
    const std::shared_ptr<const Estado> e = estado();
    QCborMap r;
    if (op == QLatin1String("situacao")) {
        if (!e)
            return falha(QStringLiteral("o assinador ainda não recebeu o certificado da empresa"), false);
        const nfce::Signatario::Situacao s = e->signatario->situacao();
        r.insert(QStringLiteral("ok"), true);
        r.insert(QStringLiteral("titular"), s.titular);
        r.insert(QStringLiteral("validoAte"), s.validoAte.toString(Qt::ISODate));
        r.insert(QStringLiteral("cnpj"), e->cnpj);
        r.insert(QStringLiteral("revisao"), e->revisao);
        r.insert(QStringLiteral("protegido"), ::prctl(PR_GET_DUMPABLE) == 0);
        return r;
    }
    if (!e)
        return falha(QStringLiteral("o assinador ainda não recebeu o certificado da empresa"), false);
    if (op == QLatin1String("assinar")) {
        const QString elemento = pedido.value(QStringLiteral("elemento")).toString();
        try {
            nfce::XmlDoc doc = nfce::lerXml(pedido.value(QStringLiteral("xml")).toByteArray());
            const QString recusa = regrasassinador::conferirDocumento(doc.get(), elemento, e->cnpj);
            if (!recusa.isEmpty()) {
                registrar(QStringLiteral("assinatura recusada: %1").arg(recusa));
                return falha(recusa, true);
            }
            {
                std::lock_guard<std::mutex> g(m_assinatura);
                e->signatario->assinar(doc, elemento.toLatin1().constData());
            }
            r.insert(QStringLiteral("ok"), true);
            r.insert(QStringLiteral("xml"), nfce::serializar(doc.get()));
            return r;
        } catch (const std::exception& ex) {
            return falha(QString::fromUtf8(ex.what()), false);
        }
    }
    if (op == QLatin1String("assinarQr")) {
        const QString dados = pedido.value(QStringLiteral("dados")).toString();
        const QString recusa = regrasassinador::conferirQrCode(dados, e->cnpj);
        if (!recusa.isEmpty()) {
            registrar(QStringLiteral("assinatura de QR code recusada: %1").arg(recusa));
            return falha(recusa, true);
        }
        try {
            r.insert(QStringLiteral("ok"), true);
            r.insert(QStringLiteral("assinatura"), e->signatario->assinarQrCode(dados));
            return r;
        } catch (const std::exception& ex) {
            return falha(QString::fromUtf8(ex.what()), false);
        }
    }
    if (op == QLatin1String("chamar")) {
        const QString url = pedido.value(QStringLiteral("url")).toString();
        const QString servico = pedido.value(QStringLiteral("servico")).toString();
        const QString operacao = pedido.value(QStringLiteral("operacao")).toString();
        const nfce::Enderecos enderecos = nfce::enderecos(e->uf, e->ambiente, m_cfg.app);
        const QString recusa = regrasassinador::conferirEndereco(enderecos, servico, operacao, url);
        if (!recusa.isEmpty()) {
            registrar(QStringLiteral("chamada recusada: %1").arg(recusa));
            return falha(recusa, true);
        }
        const int limite = int(std::clamp<qint64>(
            pedido.value(QStringLiteral("tempoLimite")).toInteger(m_cfg.app.fiscal.tempoLimite), 1, 120));
        QString erro;
        const QByteArray resposta = e->signatario->chamar(
            url, servico, operacao, pedido.value(QStringLiteral("mensagem")).toByteArray(), limite, &erro);
        if (resposta.isEmpty())
            return falha(erro, false);
        r.insert(QStringLiteral("ok"), true);
        r.insert(QStringLiteral("resposta"), resposta);
        return r;
    }
    return falha(QStringLiteral("pedido desconhecido: %1").arg(op.left(40)), true);
}
