#include "platform/AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

QString AppConfig::defaultPath()
{
    const QByteArray env = qgetenv("TILVAR_CONFIG");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("tilvar.ini"));
}

AppConfig AppConfig::load(const QString& path)
{
    AppConfig c;
    QSettings s(path, QSettings::IniFormat);
    auto str = [&](const char* key, QString& target) {
        if (!s.contains(QLatin1String(key)))
            return;
        // An unquoted value with commas (a list of servers) comes back as a list: keep the text.
        const QVariant v = s.value(QLatin1String(key));
        target = v.typeId() == QMetaType::QStringList ? v.toStringList().join(u',') : v.toString();
    };
    auto num = [&](const char* key, int& target) {
        if (s.contains(QLatin1String(key))) {
            bool ok = false;
            const int v = s.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
            if (ok)
                target = v;
        }
    };
    // Yes/no: "1", "true", "sim", "s", "on" or "0", "false", "nao", "não", "n", "off"; any other
    // value keeps the default.
    auto flag = [&](const char* key, bool& target) {
        if (!s.contains(QLatin1String(key)))
            return;
        const QString v = s.value(QLatin1String(key)).toString().trimmed().toLower();
        if (v == u"1" || v == u"true" || v == u"sim" || v == u"s" || v == u"on")
            target = true;
        else if (v == u"0" || v == u"false" || v == u"nao" || v == u"não" || v == u"n" ||
                 v == u"off")
            target = false;
    };
    str("Banco/Servidor", c.banco.servidor);
    num("Banco/Porta", c.banco.porta);
    str("Banco/Socket", c.banco.socket);
    str("Banco/Base", c.banco.base);
    str("Banco/Usuario", c.banco.usuario);
    str("Banco/Senha", c.banco.senha);
    flag("Banco/SSL", c.banco.ssl);
    str("Banco/SSLCA", c.banco.sslCa);
    num("Empresa/Codigo", c.empresa.codigo);
    str("Empresa/Cnpj", c.empresa.cnpj);
    str("Seguranca/Sal", c.seguranca.sal);
    str("Seguranca/Estacao", c.seguranca.estacao);
    str("Servicos/Atualizacao", c.servicos.atualizacao);
    str("Servicos/Instalador", c.servicos.instalador);
    str("Servicos/ViaCep", c.servicos.viaCep);
    str("Impressora/Porta", c.impressora.porta);
    str("Impressora/PaginaCodigo", c.impressora.paginaCodigo);
    num("Impressora/TempoLimite", c.impressora.tempoLimite);
    flag("Impressora/Gaveta", c.impressora.gaveta);
    num("Impressora/GavetaPino", c.impressora.gavetaPino);
    num("Impressora/GavetaLigado", c.impressora.gavetaLigado);
    num("Impressora/GavetaDesligado", c.impressora.gavetaDesligado);
    flag("Impressora/QrNativo", c.impressora.qrNativo);
    flag("Impressora/QrPix", c.impressora.qrPix);
    flag("Tela/Cliente", c.tela.cliente);
    str("Fiscal/Assinador", c.fiscal.assinador);
    str("Fiscal/Certificado", c.fiscal.certificado);
    str("Fiscal/SenhaCertificado", c.fiscal.senhaCertificado);
    str("Fiscal/AutoridadeCertificadora", c.fiscal.autoridadeCertificadora);
    str("Fiscal/Esquemas", c.fiscal.esquemas);
    flag("Fiscal/ValidarEsquema", c.fiscal.validarEsquema);
    str("Fiscal/UrlAutorizacao", c.fiscal.urlAutorizacao);
    str("Fiscal/UrlConsultaProtocolo", c.fiscal.urlConsultaProtocolo);
    str("Fiscal/UrlStatusServico", c.fiscal.urlStatusServico);
    str("Fiscal/UrlEvento", c.fiscal.urlEvento);
    str("Fiscal/UrlInutilizacao", c.fiscal.urlInutilizacao);
    str("Fiscal/UrlQrCode", c.fiscal.urlQrCode);
    str("Fiscal/UrlChave", c.fiscal.urlChave);
    num("Fiscal/TempoLimite", c.fiscal.tempoLimite);
    num("Fiscal/PrazoContingencia", c.fiscal.prazoContingencia);
    num("Fiscal/IntervaloEnvio", c.fiscal.intervaloEnvio);
    flag("Fiscal/SegundaViaContingencia", c.fiscal.segundaViaContingencia);
    return c;
}

AppConfig& appConfig()
{
    static AppConfig config;
    return config;
}

// The official schema package (PL_010_V1.30): the configured folder, else the copy installed
// beside the program, else the one in the source tree it was built from.
QString AppConfig::Fiscal::pastaEsquemas() const
{
    if (!validarEsquema)
        return {};
    if (!esquemas.trimmed().isEmpty())
        return esquemas.trimmed();
    QStringList candidatas;
    if (QCoreApplication::instance())
        candidatas << QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("../share/tilvar/esquemas/PL_010_V1.30"));
#ifdef TILVAR_ESQUEMAS_FONTE
    candidatas << QStringLiteral(TILVAR_ESQUEMAS_FONTE);
#endif
    for (const QString& p : candidatas)
        if (QFileInfo::exists(QDir(p).filePath(QStringLiteral("nfe_v4.00.xsd"))))
            return QDir::cleanPath(p);
    return {};
}
