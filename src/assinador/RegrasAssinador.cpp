#include "assinador/RegrasAssinador.h"

#include "fiscal/Xml.h"

#include <QRegularExpression>

namespace regrasassinador {

namespace {

QString nome(xmlNode* n) {
    return n ? QString::fromUtf8(reinterpret_cast<const char*>(n->name)) : QString();
}

QString atributo(xmlNode* n, const char* a) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(a));
    const QString s = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
    xmlFree(v);
    return s;
}

// The CNPJ inside a 44-digit access key (positions 7 to 20).
QString cnpjDaChave(const QString& chave) {
    static const QRegularExpression k(QStringLiteral("^\\d{44}$"));
    return k.match(chave).hasMatch() ? chave.mid(6, 14) : QString();
}

} // namespace

QString conferirDocumento(xmlDoc* doc, const QString& elemento, const QString& cnpj) {
    xmlNode* raiz = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!raiz || cnpj.size() != 14)
        return QStringLiteral("documento vazio ou empresa sem CNPJ");
    if (nfce::achar(raiz, "Signature"))
        return QStringLiteral("o documento já está assinado");
    const QString tipo = nome(raiz);
    const QString esperado = tipo == QLatin1String("NFe")       ? QStringLiteral("infNFe")
                             : tipo == QLatin1String("evento")  ? QStringLiteral("infEvento")
                             : tipo == QLatin1String("inutNFe") ? QStringLiteral("infInut")
                                                                 : QString();
    if (esperado.isEmpty())
        return QStringLiteral("o assinador só assina NFC-e, eventos e inutilizações (recebeu %1)")
            .arg(tipo.left(40));
    if (elemento != esperado)
        return QStringLiteral("elemento %1 não é o de %2").arg(elemento.left(40), tipo);
    xmlNode* inf = nfce::achar(raiz, esperado.toLatin1().constData());
    if (!inf)
        return QStringLiteral("documento sem %1").arg(esperado);
    QString deQuem;
    if (tipo == QLatin1String("NFe")) {
        const QString id = atributo(inf, "Id");
        if (!id.startsWith(QLatin1String("NFe")) || cnpjDaChave(id.mid(3)) != cnpj)
            return QStringLiteral("a chave da NFC-e não é do CNPJ desta empresa");
        if (nfce::texto(inf, "mod") != QLatin1String("65"))
            return QStringLiteral("o documento não é uma NFC-e (modelo 65)");
        deQuem = nfce::texto(nfce::achar(inf, "emit"), "CNPJ");
    } else if (tipo == QLatin1String("evento")) {
        if (cnpjDaChave(nfce::texto(inf, "chNFe")) != cnpj)
            return QStringLiteral("o evento é de uma nota de outro CNPJ");
        deQuem = nfce::texto(inf, "CNPJ");
    } else {
        deQuem = nfce::texto(inf, "CNPJ");
    }
    if (deQuem != cnpj)
        return QStringLiteral("o documento é do CNPJ %1, não desta empresa").arg(deQuem.left(20));
    return {};
}

QString conferirQrCode(const QString& dados, const QString& cnpj) {
    static const QRegularExpression forma(QStringLiteral(
        "^(\\d{44})\\|3\\|[12]\\|\\d{2}\\|\\d{1,13}\\.\\d{2}\\|([123]?)\\|([0-9A-Za-z]{0,20})$"));
    const QRegularExpressionMatch m = forma.match(dados);
    if (!m.hasMatch())
        return QStringLiteral("o texto não é o de um QR code da NFC-e (versão 3, contingência)");
    const QString chave = m.captured(1);
    if (cnpjDaChave(chave) != cnpj || chave.mid(20, 2) != QLatin1String("65"))
        return QStringLiteral("o QR code é de uma nota de outro CNPJ");
    return {};
}

QString conferirEndereco(const nfce::Enderecos& e, const QString& servico,
                         const QString& operacao, const QString& url) {
    struct Servico {
        const char* nome;
        const char* operacao;
        QString endereco;
    };
    const Servico servicos[] = {
        {"NFeAutorizacao4", "nfeAutorizacaoLote", e.autorizacao},
        {"NFeConsultaProtocolo4", "nfeConsultaNF", e.consultaProtocolo},
        {"NFeStatusServico4", "nfeStatusServicoNF", e.statusServico},
        {"NFeRecepcaoEvento4", "nfeRecepcaoEvento", e.evento},
        {"NFeInutilizacao4", "nfeInutilizacaoNF", e.inutilizacao},
    };
    for (const Servico& s : servicos) {
        if (servico != QLatin1String(s.nome))
            continue;
        if (operacao != QLatin1String(s.operacao))
            return QStringLiteral("operação %1 não é a de %2").arg(operacao.left(40), servico);
        if (s.endereco.isEmpty())
            return QStringLiteral("o serviço %1 não tem endereço para esta UF e ambiente").arg(servico);
        if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) || url != s.endereco)
            return QStringLiteral("endereço fora da tabela da SEFAZ desta empresa: %1").arg(url.left(200));
        return {};
    }
    return QStringLiteral("serviço desconhecido: %1").arg(servico.left(40));
}

} // namespace regrasassinador
