#include "fiscal/PixBrCode.h"

#include "fiscal/Crc16.h"
#include "platform/Validators.h"

#include <QRegularExpression>

#include <stdexcept>

namespace pix {

namespace {

// One EMV record: ID, length in two digits, value (ASCII, at most 99 bytes).
QByteArray campo(const char* id, const QByteArray& valor) {
    return QByteArray(id) + QByteArray::number(valor.size()).rightJustified(2, '0') + valor;
}

const QRegularExpression& reEmail() {
    static const QRegularExpression re(QStringLiteral(
        R"(^[a-z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-z0-9](?:[a-z0-9-]*[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)+$)"));
    return re;
}
const QRegularExpression& reTelefone() {
    static const QRegularExpression re(QStringLiteral(R"(^\+55[1-9]{2}[0-9]{8,9}$)"));
    return re;
}
const QRegularExpression& reAleatoria() {
    static const QRegularExpression re(
        QStringLiteral(R"(^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$)"));
    return re;
}

} // namespace

QString codigoTipo(TipoChave tipo) {
    switch (tipo) {
    case TipoChave::Cpf:
        return QStringLiteral("CPF");
    case TipoChave::Cnpj:
        return QStringLiteral("CNPJ");
    case TipoChave::Email:
        return QStringLiteral("EMAIL");
    case TipoChave::Telefone:
        return QStringLiteral("TELEFONE");
    case TipoChave::Aleatoria:
        return QStringLiteral("ALEATORIA");
    case TipoChave::Nenhuma:
        break;
    }
    return {};
}

QString nomeTipo(TipoChave tipo) {
    switch (tipo) {
    case TipoChave::Cpf:
        return QStringLiteral("CPF");
    case TipoChave::Cnpj:
        return QStringLiteral("CNPJ");
    case TipoChave::Email:
        return QStringLiteral("E-mail");
    case TipoChave::Telefone:
        return QStringLiteral("Telefone");
    case TipoChave::Aleatoria:
        return QStringLiteral("Chave aleatória");
    case TipoChave::Nenhuma:
        break;
    }
    return {};
}

TipoChave tipoDoCodigo(const QString& codigo) {
    for (TipoChave t : {TipoChave::Cpf, TipoChave::Cnpj, TipoChave::Email, TipoChave::Telefone,
                        TipoChave::Aleatoria})
        if (codigo.compare(codigoTipo(t), Qt::CaseInsensitive) == 0)
            return t;
    return TipoChave::Nenhuma;
}

LeituraChave lerChave(const QString& texto) {
    LeituraChave r;
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return r;
    if (t.contains(u'@')) {
        const QString email = t.toLower();
        if (email.size() > MaxEmail || !reEmail().match(email).hasMatch()) {
            r.erro = QStringLiteral("E-mail inválido para chave Pix (até %1 caracteres, "
                                    "como nome@dominio.com.br).")
                         .arg(MaxEmail);
            return r;
        }
        r.tipo = TipoChave::Email;
        r.chave = email;
        return r;
    }
    if (t.startsWith(u'+')) {
        QString fone = t;
        fone.remove(QRegularExpression(QStringLiteral(R"([\s()-])")));
        if (!reTelefone().match(fone).hasMatch()) {
            r.erro = QStringLiteral("Telefone inválido para chave Pix: +55, o DDD e o número "
                                    "(como +5561912345678).");
            return r;
        }
        r.tipo = TipoChave::Telefone;
        r.chave = fone;
        return r;
    }
    if (reAleatoria().match(t.toLower()).hasMatch()) {
        r.tipo = TipoChave::Aleatoria;
        r.chave = t.toLower();
        return r;
    }
    static const QRegularExpression soNumero(QStringLiteral(R"(^[0-9./\s-]+$)"));
    if (soNumero.match(t).hasMatch()) {
        const QString d = somenteDigitos(t);
        if (d.size() == 11) {
            if (!cpfValido(d)) {
                r.erro =
                    QStringLiteral("CPF inválido para chave Pix (um telefone começa com +55).");
                return r;
            }
            r.tipo = TipoChave::Cpf;
            r.chave = d;
            return r;
        }
        if (d.size() == 14) {
            if (!cnpjValido(d)) {
                r.erro = QStringLiteral("CNPJ inválido para chave Pix.");
                return r;
            }
            r.tipo = TipoChave::Cnpj;
            r.chave = d;
            return r;
        }
    }
    r.erro = QStringLiteral("Chave Pix inválida: use CPF, CNPJ, e-mail, telefone com +55 ou a "
                            "chave aleatória.");
    return r;
}

QString textoAscii(const QString& texto, int limite) {
    QString out;
    for (const QChar ch : texto.normalized(QString::NormalizationForm_KD)) {
        const char16_t u = ch.unicode();
        if (u >= 0x20 && u <= 0x7E)
            out.append(ch);
    }
    out = out.simplified();
    if (out.size() > limite)
        out = out.left(limite).trimmed();
    return out;
}

QString conferir(const Recebedor& r) {
    const LeituraChave k = lerChave(r.chave);
    if (k.tipo == TipoChave::Nenhuma)
        return k.erro.isEmpty() ? QStringLiteral("Chave Pix não informada.") : k.erro;
    if (k.chave != r.chave)
        return QStringLiteral("Chave Pix fora do formato (%1 sem pontuação, e-mail e chave "
                              "aleatória em minúsculas).")
            .arg(nomeTipo(k.tipo));
    if (r.nome.trimmed().isEmpty())
        return QStringLiteral("Informe o nome do recebedor Pix.");
    if (r.nome.trimmed().size() > MaxNome)
        return QStringLiteral("O nome do recebedor Pix tem no máximo %1 caracteres.").arg(MaxNome);
    if (textoAscii(r.nome, MaxNome).isEmpty())
        return QStringLiteral("O nome do recebedor Pix precisa de letras ou números.");
    if (r.cidade.trimmed().isEmpty())
        return QStringLiteral("Informe a cidade do recebedor Pix.");
    if (r.cidade.trimmed().size() > MaxCidade)
        return QStringLiteral("A cidade do recebedor Pix tem no máximo %1 caracteres.")
            .arg(MaxCidade);
    if (textoAscii(r.cidade, MaxCidade).isEmpty())
        return QStringLiteral("A cidade do recebedor Pix precisa de letras ou números.");
    return {};
}

QString valorTexto(Currency valor) {
    const int64_t raw = valor.raw();
    const int64_t centavos = raw >= 0 ? (raw + 50) / 100 : -((-raw + 50) / 100);
    const int64_t abs = centavos < 0 ? -centavos : centavos;
    return QStringLiteral("%1%2.%3")
        .arg(centavos < 0 ? QStringLiteral("-") : QString())
        .arg(abs / 100)
        .arg(abs % 100, 2, 10, QLatin1Char('0'));
}

QByteArray payload(const Recebedor& r, Currency valor, const QString& txid) {
    const QString erro = conferir(r);
    if (!erro.isEmpty())
        throw std::invalid_argument(erro.toStdString());
    if (valor < Currency())
        throw std::invalid_argument("Valor negativo não gera QR Pix.");
    const QByteArray valorCampo = valorTexto(valor).toLatin1();
    if (valorCampo.size() > 13)
        throw std::invalid_argument("Valor alto demais para um QR Pix.");

    QByteArray id;
    for (const QChar ch : txid)
        if (ch.unicode() < 0x80 && ch.isLetterOrNumber())
            id.append(char(ch.unicode()));
    id = id.left(MaxTxid);
    if (id.isEmpty())
        id = "***";

    QByteArray p = campo("00", "01");
    p += campo("26", campo("00", "br.gov.bcb.pix") + campo("01", r.chave.toLatin1()));
    p += campo("52", "0000");
    p += campo("53", "986");
    if (valorCampo != "0.00")
        p += campo("54", valorCampo);
    p += campo("58", "BR");
    p += campo("59", textoAscii(r.nome, MaxNome).toLatin1());
    p += campo("60", textoAscii(r.cidade, MaxCidade).toLatin1());
    p += campo("62", campo("05", id));
    p += "6304";
    p += QByteArray::number(crc16CcittFalse(p), 16).toUpper().rightJustified(4, '0');
    return p;
}

} // namespace pix
