#include "admin/CertificadoAdmin.h"

#include "admin/LerSegredo.h"

#include "data/Call.h"
#include "data/ContaEmpresa.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/ResultSet.h"
#include "fiscal/Certificado.h"
#include "platform/Validators.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <openssl/crypto.h>

#include <iostream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

const char* const kUsoCertificado =
    "  fiscal certificado --empresa N --arquivo LOJA.pfx\n"
    "      guarda no servidor o certificado A1 da empresa (senha pela entrada padrão) para os\n"
    "      assinadores das estações; substitui o anterior (os assinadores o recebem sozinhos)\n";
const char* const kUsoAssinadorConta =
    "  assinador conta --empresa N --arquivo ASSINADOR.ini --permitidos UID[,UID]\n"
    "                  [--socket CAMINHO] [--pasta CAMINHO] [--hosts %,localhost]\n"
    "      cria ou renova a conta do assinador da empresa (só lê o certificado) e grava a\n"
    "      configuração do tilvar-assinador; --permitidos: uids dos usuários do caixa\n";

namespace {

QHash<QString, QString> opcoes(const QStringList& args, const QStringList& validas) {
    QHash<QString, QString> o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--")) || !validas.contains(a.mid(2)))
            throw std::invalid_argument("opção desconhecida: " + a.toStdString());
        if (i + 1 >= args.size())
            throw std::invalid_argument("falta o valor de " + a.toStdString());
        o.insert(a.mid(2), args[++i]);
    }
    return o;
}

QString exigir(const QHash<QString, QString>& o, const char* chave) {
    const QString v = o.value(QString::fromLatin1(chave)).trimmed();
    if (v.isEmpty())
        throw std::invalid_argument(std::string("falta a opção --") + chave);
    return v;
}

int codigo(const QHash<QString, QString>& o) {
    bool ok = false;
    const int n = exigir(o, "empresa").toInt(&ok);
    if (!ok || n <= 0)
        throw std::invalid_argument("--empresa deve ser um número inteiro positivo");
    return n;
}


void certificado(const QStringList& args, Connection& conn) {
    const QHash<QString, QString> o = opcoes(args, {QStringLiteral("empresa"), QStringLiteral("arquivo")});
    const int empresa = codigo(o);
    QFile f(exigir(o, "arquivo"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("não foi possível ler " + f.fileName().toStdString());
    const QByteArray pfx = f.readAll();
    QByteArray senha = lerSegredo("Senha do certificado: ");
    struct Limpar {
        QByteArray& s;
        ~Limpar() { OPENSSL_cleanse(s.data(), size_t(s.size())); }
    } limpar{senha};
    // Opened here first: a wrong password or a certificate of another company never reaches
    // the signers.
    const nfce::Certificado c = nfce::Certificado::deBytes(pfx, senha);
    conn.open();
    Call dados(conn, QStringLiteral("CALL adm_ContaEmpresa(:codigo)"));
    dados.setInt(QStringLiteral("codigo"), empresa);
    ResultSet r;
    dados.openInto(r);
    if (r.isEmpty())
        throw std::runtime_error("empresa " + std::to_string(empresa) + " não encontrada");
    const QString cnpj = somenteDigitos(r.field(QStringLiteral("Cnpj")).asString());
    if (c.cnpj().left(8) != cnpj.left(8))
        throw std::runtime_error("o certificado não é do CNPJ da empresa (" + cnpj.toStdString() +
                                 "): titular " + c.titular().toStdString());
    Call q(conn, QStringLiteral("CALL adm_GravarCertificado(:empresa,:pfx,:senha,:titular,:validade)"));
    q.setInt(QStringLiteral("empresa"), empresa);
    q.setString(QStringLiteral("pfx"), QString::fromLatin1(pfx.toBase64()));
    q.setString(QStringLiteral("senha"), QString::fromUtf8(senha));
    q.setString(QStringLiteral("titular"), c.titular());
    q.setString(QStringLiteral("validade"),
                c.validoAte().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    ResultSet rev;
    q.openInto(rev);
    std::cout << c.titular().toStdString() << ", válido até "
              << c.validoAte().toUTC().toString(QStringLiteral("dd/MM/yyyy")).toStdString()
              << " (revisão " << rev.field(QStringLiteral("Revisao")).asInteger() << ")" << std::endl;
}

QString senhaNova() {
    static const char kLetras[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString s;
    for (int i = 0; i < 32; ++i)
        s += QLatin1Char(kLetras[QRandomGenerator::system()->bounded(int(sizeof kLetras) - 1)]);
    return s;
}

void contaAssinador(const QStringList& args, Connection& conn) {
    const QHash<QString, QString> o =
        opcoes(args, {QStringLiteral("empresa"), QStringLiteral("arquivo"), QStringLiteral("permitidos"),
                      QStringLiteral("socket"), QStringLiteral("pasta"), QStringLiteral("hosts")});
    const int empresa = codigo(o);
    const QString arquivo = exigir(o, "arquivo");
    const QString permitidos = exigir(o, "permitidos");
    if (!QRegularExpression(QStringLiteral("^\\d+(,\\d+)*$")).match(permitidos).hasMatch())
        throw std::invalid_argument("--permitidos: uids separados por vírgula");
    const QString socket = o.value(QStringLiteral("socket"), QStringLiteral("/run/tilvar-assinador/assinador.sock"));
    const QString pasta = o.value(QStringLiteral("pasta"), QStringLiteral("/var/lib/tilvar-assinador"));
    QStringList hosts = o.value(QStringLiteral("hosts"), QStringLiteral("%,localhost")).split(QLatin1Char(','));
    const ConnectionSettings s = conn.settings();
    static const QRegularExpression kNome(QStringLiteral("^[a-z0-9_]{1,80}$"));
    static const QRegularExpression kHost(QStringLiteral("^[A-Za-z0-9.%_:-]{1,255}$"));
    static const QRegularExpression kBase(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    QString base = s.database.toLower();
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    const QString sufixo = QStringLiteral("_s%1").arg(empresa);
    const QString usuario = base.left(80 - sufixo.size()) + sufixo;
    if (!kNome.match(usuario).hasMatch() || !kBase.match(s.database).hasMatch())
        throw std::runtime_error("nome de conta inválido: " + usuario.toStdString());
    conn.open();
    Call dados(conn, QStringLiteral("CALL adm_ContaEmpresa(:codigo)"));
    dados.setInt(QStringLiteral("codigo"), empresa);
    ResultSet r;
    dados.openInto(r);
    if (r.isEmpty())
        throw std::runtime_error("empresa " + std::to_string(empresa) + " não encontrada");
    const QString cnpj = r.field(QStringLiteral("Cnpj")).asString();
    const QString senha = senhaNova();
    // Account statements take no parameters: only the checked names above go into them.
    for (QString h : hosts) {
        h = h.trimmed();
        if (!kHost.match(h).hasMatch())
            throw std::invalid_argument("host de conta inválido: " + h.toStdString());
        const QString quem = QStringLiteral("'%1'@'%2'").arg(usuario, h);
        conn.execute(QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY '%2'").arg(quem, senha));
        conn.execute(QStringLiteral("ALTER USER %1 IDENTIFIED BY '%2'").arg(quem, senha));
        conn.execute(QStringLiteral("GRANT EXECUTE ON PROCEDURE `%1`.`adm_AssinadorCertificado` TO %2")
                         .arg(s.database, quem));
    }
    Call mapa(conn, QStringLiteral("CALL adm_MapearAssinador(:conta,:codigo)"));
    mapa.setString(QStringLiteral("conta"), usuario).setInt(QStringLiteral("codigo"), empresa);
    mapa.exec();

    QString t = ContaEmpresa::secoesBancoEmpresa(s, usuario, senha, empresa, cnpj);
    auto linha = [&t](const QString& chave, const QString& valor) {
        t += chave + QLatin1Char('=') + valor + QLatin1Char('\n');
    };
    t += QStringLiteral("[Assinador]\n");
    linha(QStringLiteral("Socket"), socket);
    linha(QStringLiteral("Pasta"), pasta);
    linha(QStringLiteral("Permitidos"), QStringLiteral("\"") + permitidos + QStringLiteral("\""));
    linha(QStringLiteral("Intervalo"), QStringLiteral("60"));
    struct Mascara {
        mode_t antiga = ::umask(077);
        ~Mascara() { ::umask(antiga); }
    } mascara;
    QSaveFile f(arquivo);
    bool ok = f.open(QIODevice::WriteOnly) && f.write(t.toUtf8()) >= 0 && f.commit();
    ok = ok && QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!ok)
        throw std::runtime_error("não foi possível gravar " + arquivo.toStdString());
    std::cout << usuario.toStdString() << std::endl;
}

} // namespace

bool comandoAssinador(const QString& what, const QString& verb, const QStringList& args,
                      Connection& conn) {
    if (what == QLatin1String("fiscal") && verb == QLatin1String("certificado")) {
        certificado(args, conn);
        return true;
    }
    if (what == QLatin1String("assinador") && verb == QLatin1String("conta")) {
        contaAssinador(args, conn);
        return true;
    }
    return false;
}
