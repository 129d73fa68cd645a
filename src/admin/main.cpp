// tilvar-admin: provisioning of shops through the admin-only procedures.
// The configuration file holds the admin account ([Banco] keys); passwords come on stdin.
#include "admin/CertificadoAdmin.h"
#include "admin/LerSegredo.h"
#include "controllers/ExportacaoNFCe.h"
#include "data/Call.h"
#include "data/Connection.h"
#include "data/ContaEmpresa.h"
#include "data/DbError.h"
#include "fiscal/Ibpt.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/EnderecosSefaz.h"
#include "fiscal/PixBrCode.h"
#include "platform/AppConfig.h"
#include "platform/Currency.h"
#include "platform/Validators.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <openssl/crypto.h>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Usage of each command, with every option.
struct Uso {
    const char* comando;
    const char* texto;
};
const Uso kUsos[] = {
    {"empresa criar",
     "  empresa criar --codigo N --cnpj CNPJ --razao TEXTO [--endereco TEXTO] [--numero TEXTO]\n"
     "                [--workstation ARQUIVO] [--hosts %,localhost]\n"
     "      cria a empresa e a sua conta no banco (senha gerada, só executa os procedimentos);\n"
     "      com --workstation grava o arquivo de configuração da primeira estação (com a sua\n"
     "      identidade)\n"},
    {"empresa conta",
     "  empresa conta --codigo N --workstation ARQUIVO [--hosts %,localhost]\n"
     "      cria ou renova (nova senha) a conta da empresa e grava de novo o arquivo da estação\n"
     "      (com uma identidade nova)\n"},
    {"estacao criar",
     "  estacao criar --empresa N --workstation ARQUIVO\n"
     "      dá ao ARQUIVO (cópia do arquivo de outra estação da empresa) uma identidade própria:\n"
     "      as senhas erradas de uma estação atrasam só essa estação\n"},
    {"usuario desbloquear",
     "  usuario desbloquear --empresa N --nome NOME\n"
     "      retira a espera depois de senhas erradas para NOME (e das estações que as erraram)\n"},
    {"caixa criar", "  caixa criar --empresa N --nome TEXTO [--local TEXTO]\n"},
    {"etiqueta definir",
     "  etiqueta definir --empresa N --prefixo P --digitos 4|5|6 --valor PRECO|PESO\n"
     "      leitura das etiquetas da balança com o prefixo P (1 ou 2 dígitos): código do produto\n"
     "      em --digitos dígitos, depois o preço em centavos ou o peso em gramas;\n"
     "      --digitos 0 remove o prefixo\n"},
    {"pix definir",
     "  pix definir --empresa N --chave CHAVE --nome TEXTO --cidade TEXTO\n"
     "      chave Pix da loja para o QR code no caixa: CPF, CNPJ, e-mail, telefone +55... ou\n"
     "      chave aleatória; --nome (até 25) e --cidade (até 15) como o banco do pagador mostra\n"},
    {"pix remover", "  pix remover --empresa N\n      retira a chave Pix: o caixa não mostra mais o QR code\n"},
    {"usuario criar",
     "  usuario criar --empresa N --nome TEXTO (--gerente | --caixa) [--caixa-id N]\n"
     "      (senha pela entrada padrão)\n"},
    {"vendedor criar", "  vendedor criar --empresa N --nome TEXTO --usuario-id N\n"},
    {"produto criar",
     "  produto criar --empresa N --descricao TEXTO --custo VALOR --margem PERCENT\n"
     "                (--codigo-barras CODIGO | --codigo-balanca N | ambos) [--unidade UN]\n"
     "                [--fator 1] [--desconto PERCENT] [--imagem CAMINHO]\n"
     "                [--ncm NCM] [--cfop CFOP] [--csosn CSOSN] [--cst CST] [--cest CEST]\n"
     "                [--origem 0-8] [--ex-tipi EX] [--cst-ibscbs 000] [--cclasstrib 000001]\n"
     "      --codigo-balanca: código do produto nas etiquetas da balança;\n"
     "      --unidade KG: vendido por peso (quantidades com 3 casas);\n"
     "      --ncm ... --origem: dados fiscais da NFC-e (conferidos ao gravar);\n"
     "      --ex-tipi: exceção da TIPI do NCM, procurada com ele na tabela IBPT;\n"
     "      --cst-ibscbs, --cclasstrib: IBS/CBS (padrão 000 / 000001, tributação integral),\n"
     "      conferidos com a tabela oficial e aceitos em NFC-e\n"},
    {"fiscal definir",
     "  fiscal definir --empresa N --uf UF --municipio IBGE --cidade NOME --bairro B --cep C\n"
     "                 --ie IE --crt 1-4 --ambiente 1|2 --csc-id N --csc -\n"
     "                 [--ibscbs auto|sim|nao]\n"
     "      dados fiscais da NFC-e (ambiente 1 produção, 2 homologação); o CSC fica só no\n"
     "      servidor; --csc - o lê da entrada padrão; --csc \"\" mantém o CSC gravado;\n"
     "      --ibscbs: a NFC-e leva o grupo do IBS/CBS (auto: CRT 3 já, CRT 1, 2 e 4 a partir\n"
     "      de 04/01/2027; sim; nao)\n"},
    {"tributos definir",
     "  tributos definir --ano AAAA --cbs P --ibs-uf P --ibs-mun P [--empresa N]\n"
     "      alíquotas (%) do IBS e da CBS do ano: sem --empresa, as da instalação; com ela, as\n"
     "      dessa empresa (no lugar das da instalação)\n"},
    {"fiscal certificado", kUsoCertificado},
    {"assinador conta", kUsoAssinadorConta},
    {"fiscal ativar", "  fiscal ativar --empresa N\n      o caixa passa a emitir NFC-e\n"},
    {"fiscal desativar",
     "  fiscal desativar --empresa N\n      o caixa volta ao cupom sem valor fiscal\n"},
    {"ibpt importar",
     "  ibpt importar --empresa N --arquivo TABELA.csv\n"
     "      tabela IBPT do estado da empresa (o CSV publicado pelo IBPT): substitui a tabela\n"
     "      em uso de uma vez; uma linha inválida recusa o arquivo inteiro, com o número da linha\n"},
    {"fiscal responsavel",
     "  fiscal responsavel --empresa N [--cnpj C --contato NOME --email E --fone F [--csrt-id N]]\n"
     "      responsável técnico das NFC-e (infRespTec); com --csrt-id o CSRT vem pela entrada\n"
     "      padrão e fica só no servidor (linha vazia mantém o gravado; --csrt-id 0 o retira);\n"
     "      só --empresa: mostra o que está gravado\n"},
    {"fiscal enderecos",
     "  fiscal enderecos --uf UF --ambiente 1|2\n"
     "      endereços da SEFAZ que o programa usa (tabela e [Fiscal] Url* do --config)\n"},
    {"fiscal exportar",
     "  fiscal exportar --empresa N --mes AAAA-MM --saida ARQUIVO.zip\n"
     "      XML do mês para o contador: NFC-e autorizadas, cancelamentos e inutilizações;\n"
     "      o resumo por situação fica ao lado (ARQUIVO-resumo.pdf e .csv)\n"},
};

std::string uso(const QString& comando = {})
{
    std::string t = "uso: tilvar-admin --config ARQUIVO COMANDO [OPÇÕES]\n"
                    "  --config ARQUIVO  configuração com a conta de administração ([Banco])\n";
    for (const Uso& u : kUsos)
        if (comando.isEmpty() || comando == QLatin1String(u.comando))
            t += u.texto;
    return t;
}

// --name value pairs and bare --flags after the two command words.
class Options {
public:
    Options(const QStringList& args, const QStringList& flags)
    {
        for (int i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            if (!a.startsWith(QLatin1String("--")))
                throw UsageError("argumento inesperado: " + a.toStdString());
            const QString key = a.mid(2);
            if (flags.contains(key)) {
                m_flags.insert(key);
                continue;
            }
            if (i + 1 >= args.size())
                throw UsageError("falta o valor de --" + key.toStdString());
            m_values.insert(key, args[++i]);
        }
    }
    void allow(const QStringList& keys) const
    {
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            if (!keys.contains(it.key()))
                throw UsageError("opção desconhecida: --" + it.key().toStdString());
    }
    QString text(const QString& key, bool required = true, const QString& def = {}) const
    {
        if (!m_values.contains(key)) {
            if (required)
                throw UsageError("falta a opção --" + key.toStdString());
            return def;
        }
        const QString v = m_values.value(key).trimmed();
        if (required && v.isEmpty())
            throw UsageError("a opção --" + key.toStdString() + " não pode ser vazia");
        return v;
    }
    // A name or code that is stored as given: at most `maximo` characters (the column's length),
    // no control characters (tab, line feed, escape…), which would end up on receipts and screens.
    QString name(const QString& key, int maximo, bool required = true,
                 const QString& def = {}) const
    {
        const QString v = text(key, required, def);
        checkStored("--" + key.toStdString(), v, maximo);
        return v;
    }
    static void checkStored(const std::string& what, const QString& v, int maximo)
    {
        for (const QChar c : v)
            if (c.category() == QChar::Other_Control)
                throw UsageError(what + " contém caracteres de controle (tabulação, quebra de "
                                        "linha ou outros)");
        const qsizetype n = v.toUcs4().size();
        if (n > maximo)
            throw UsageError(what + " tem " + std::to_string(n) + " caracteres; o máximo é " +
                             std::to_string(maximo));
    }
    int integer(const QString& key, bool required = true, int def = 0) const
    {
        if (!required && !m_values.contains(key))
            return def;
        bool ok = false;
        const int v = text(key).toInt(&ok);
        if (!ok || v < 0)
            throw UsageError("--" + key.toStdString() + " deve ser um número inteiro: " +
                             text(key).toStdString());
        return v;
    }
    // Amounts with a decimal point or comma ("2,50", "2.50"); no thousands separators.
    Currency amount(const QString& key, bool required = true) const
    {
        if (!required && !m_values.contains(key))
            return {};
        QString t = text(key);
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        Currency c;
        if (!Currency::parse(t, &c) || c.raw() < 0)
            throw UsageError("--" + key.toStdString() + " deve ser um valor como 2,50: " +
                             text(key).toStdString());
        return c;
    }
    bool flag(const QString& key) const { return m_flags.contains(key); }
    bool has(const QStringList& keys) const
    {
        for (const QString& k : keys)
            if (m_values.contains(k))
                return true;
        return false;
    }

private:
    QHash<QString, QString> m_values;
    QSet<QString> m_flags;
};

QString readPassword(const char* prompt = "Senha: ")
{
    QByteArray segredo = lerSegredo(prompt);
    const QString texto = QString::fromUtf8(segredo);
    OPENSSL_cleanse(segredo.data(), size_t(segredo.size()));
    return texto;
}

// A write is sent once: after a lost connection its outcome is unknown (a create may have run), so
// the tool reports the failure instead of sending it again on a new connection.
Call escrita(Connection& conn, const char* texto)
{
    Call q(conn, QString::fromUtf8(texto));
    q.soNaSessao(conn.sessionCount());
    return q;
}

int firstInt(Call& q, const QString& column)
{
    const ResultData d = q.open();
    ResultSet rs;
    rs.load(d);
    if (rs.isEmpty())
        throw DbError(QStringLiteral("o servidor não devolveu a chave criada"));
    return rs.field(column).asInteger();
}

// Hosts of the company's account: "--hosts %,localhost" (the default).
QStringList hosts(const Options& o)
{
    QStringList h = o.text("hosts", false, QStringLiteral("%,localhost")).split(QLatin1Char(','));
    for (QString& x : h)
        x = x.trimmed();
    h.removeAll(QString());
    if (h.isEmpty())
        throw UsageError("--hosts vazio");
    return h;
}

void out(int key)
{
    std::cout << key << std::endl;
}

int run(const QStringList& args)
{
    if (args.size() < 3 || args[0] != QLatin1String("--config"))
        throw UsageError("informe --config ARQUIVO");
    const QString configPath = args[1];
    if (!QFileInfo(configPath).isReadable())
        throw UsageError("arquivo de configuração não encontrado: " + configPath.toStdString());
    if (args.size() < 4)
        throw UsageError("informe o comando");
    const QString what = args[2];
    const QString verb = args[3];
    if (verb != QLatin1String("criar") &&
        !(what == QLatin1String("empresa") && verb == QLatin1String("conta")) &&
        !(what == QLatin1String("usuario") && verb == QLatin1String("desbloquear")) &&
        !(what == QLatin1String("etiqueta") && verb == QLatin1String("definir")) &&
        !(what == QLatin1String("tributos") && verb == QLatin1String("definir")) &&
        !(what == QLatin1String("pix") &&
          (verb == QLatin1String("definir") || verb == QLatin1String("remover"))) &&
        !(what == QLatin1String("ibpt") && verb == QLatin1String("importar")) &&
        !(what == QLatin1String("assinador") && verb == QLatin1String("conta")) &&
        !(what == QLatin1String("fiscal") &&
          (verb == QLatin1String("definir") || verb == QLatin1String("ativar") ||
           verb == QLatin1String("desativar") || verb == QLatin1String("exportar") ||
           verb == QLatin1String("responsavel") || verb == QLatin1String("enderecos") ||
           verb == QLatin1String("certificado"))))
        throw UsageError("comando desconhecido: " + (what + " " + verb).toStdString());
    const QStringList rest = args.mid(4);

    const AppConfig config = AppConfig::load(configPath);
    Connection conn(ConnectionSettings::fromConfig(config));

    try {
        if (comandoAssinador(what, verb, rest, conn))
            return 0;
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
    if (what == QLatin1String("empresa") && verb == QLatin1String("conta")) {
        Options o(rest, {});
        o.allow({"codigo", "workstation", "hosts"});
        const int codigo = o.integer("codigo");
        const QString arquivo = o.text("workstation");
        conn.open();
        ContaEmpresa::Conta c = ContaEmpresa::preparar(conn, codigo, hosts(o));
        c.estacao = ContaEmpresa::criarEstacao(conn, codigo);
        ContaEmpresa::gravarEstacao(arquivo, conn.settings(), codigo, c);
        std::cout << c.usuario.toStdString() << std::endl;
    } else if (what == QLatin1String("empresa")) {
        Options o(rest, {});
        o.allow({"codigo", "cnpj", "razao", "endereco", "numero", "workstation", "hosts"});
        const int codigo = o.integer("codigo");
        const QString cnpj = o.name("cnpj", 18);
        const QString razao = o.name("razao", 150);
        const QString endereco = o.name("endereco", 150, false);
        const QString numero = o.name("numero", 20, false);
        if (!cnpjValido(cnpj))
            throw UsageError("CNPJ inválido (dígitos verificadores): " + cnpj.toStdString());
        const QStringList h = hosts(o);
        const QString arquivo = o.text("workstation", false);
        conn.open();
        Call q = escrita(conn, "CALL adm_CriarEmpresa(:codigo,:cnpj,:razao,:endereco,:numero)");
        q.setInt("codigo", codigo).setString("cnpj", cnpj).setString("razao", razao);
        q.setString("endereco", endereco).setString("numero", numero);
        q.exec();
        // The company's own account: its workstations use it, and it serves this company only.
        ContaEmpresa::Conta c = ContaEmpresa::preparar(conn, codigo, h);
        if (!arquivo.isEmpty()) {
            c.estacao = ContaEmpresa::criarEstacao(conn, codigo);
            ContaEmpresa::gravarEstacao(arquivo, conn.settings(), codigo, c);
        }
        out(codigo);
    } else if (what == QLatin1String("estacao")) {
        Options o(rest, {});
        o.allow({"empresa", "workstation"});
        const int empresa = o.integer("empresa");
        const QString arquivo = o.text("workstation");
        if (!QFileInfo(arquivo).isFile())
            throw UsageError("--workstation: copie antes para " + arquivo.toStdString() +
                             " o arquivo de uma estação da empresa");
        conn.open();
        ContaEmpresa::gravarIdentidade(arquivo, empresa, ContaEmpresa::criarEstacao(conn, empresa));
    } else if (what == QLatin1String("usuario") && verb == QLatin1String("desbloquear")) {
        Options o(rest, {});
        o.allow({"empresa", "nome"});
        const int empresa = o.integer("empresa");
        const QString nome = o.text("nome");
        conn.open();
        Call q(conn, "CALL adm_DesbloquearUsuario(:empresa,:nome)");
        q.setInt("empresa", empresa).setString("nome", nome);
        q.exec();
    } else if (what == QLatin1String("etiqueta") && verb == QLatin1String("definir")) {
        Options o(rest, {});
        o.allow({"empresa", "prefixo", "digitos", "valor"});
        const int empresa = o.integer("empresa");
        const QString prefixo = o.text("prefixo");
        const int digitos = o.integer("digitos");
        const QString valor = o.text("valor", digitos != 0).toUpper();
        conn.open();
        Call q = escrita(conn, "CALL adm_DefinirEtiqueta(:empresa,:prefixo,:digitos,:valor)");
        q.setInt("empresa", empresa).setString("prefixo", prefixo).setInt("digitos", digitos);
        q.setString("valor", valor);
        q.exec();
    } else if (what == QLatin1String("pix")) {
        Options o(rest, {});
        const bool remover = verb == QLatin1String("remover");
        if (remover)
            o.allow({"empresa"});
        else
            o.allow({"empresa", "chave", "nome", "cidade"});
        const int empresa = o.integer("empresa");
        pix::Recebedor r;
        pix::LeituraChave chave;
        if (!remover) {
            chave = pix::lerChave(o.text("chave"));
            if (chave.tipo == pix::TipoChave::Nenhuma)
                throw UsageError("--chave: " + chave.erro.toStdString());
            r = pix::Recebedor{chave.chave, o.name("nome", pix::MaxNome), o.name("cidade", pix::MaxCidade)};
            const QString erro = pix::conferir(r);
            if (!erro.isEmpty())
                throw UsageError(erro.toStdString());
        }
        conn.open();
        Call q(conn, "CALL adm_DefinirPix(:empresa,:tipo,:chave,:nome,:cidade)");
        q.setInt("empresa", empresa).setString("tipo", pix::codigoTipo(chave.tipo));
        q.setString("chave", r.chave).setString("nome", r.nome).setString("cidade", r.cidade);
        q.exec();
        if (!remover)
            std::cout << pix::nomeTipo(chave.tipo).toStdString() << ' ' << r.chave.toStdString()
                      << std::endl;
    } else if (what == QLatin1String("fiscal") && verb == QLatin1String("definir")) {
        Options o(rest, {});
        o.allow({"empresa", "uf", "municipio", "cidade", "bairro", "cep", "ie", "crt", "ambiente",
                 "csc-id", "csc", "ibscbs"});
        const int empresa = o.integer("empresa");
        const QString ibsCbs = o.text("ibscbs", false).toLower();
        if (o.has({"ibscbs"}) && !QStringList{"auto", "sim", "nao"}.contains(ibsCbs))
            throw UsageError("--ibscbs: use auto, sim ou nao");
        QString csc = o.text("csc", false);
        if (csc == QLatin1String("-")) { // from standard input, as passwords are read
            csc = readPassword("CSC: ").trimmed();
            if (csc.isEmpty())
                throw UsageError("informe o CSC pela entrada padrão");
        } else if (!csc.isEmpty()) {
            std::cerr << "tilvar-admin: aviso: o CSC na linha de comando fica visível a outros "
                         "usuários desta máquina (lista de processos) e no histórico do shell; "
                         "use --csc - para lê-lo da entrada padrão\n";
        }
        conn.open();
        Call q(conn, "CALL adm_GravarFiscal(:empresa,:uf,:municipio,:cidade,:bairro,:cep,:ie,:crt,"
                     ":ambiente,:cscid,:csc)");
        q.setInt("empresa", empresa).setString("uf", o.name("uf", 2));
        q.setString("municipio", o.name("municipio", 7)).setString("cidade", o.name("cidade", 60));
        q.setString("bairro", o.name("bairro", 60)).setString("cep", o.name("cep", 9));
        q.setString("ie", o.name("ie", 20)).setInt("crt", o.integer("crt"));
        q.setInt("ambiente", o.integer("ambiente")).setInt("cscid", o.integer("csc-id"));
        q.setString("csc", csc);
        runTransaction(conn, [&] {
            q.exec();
            if (!ibsCbs.isEmpty()) {
                Call m(conn, "CALL adm_DefinirIbsCbs(:empresa,:modo)");
                m.setInt("empresa", empresa).setString("modo", ibsCbs);
                m.exec();
            }
        });
    } else if (what == QLatin1String("tributos")) {
        Options o(rest, {});
        o.allow({"ano", "cbs", "ibs-uf", "ibs-mun", "empresa"});
        const int ano = o.integer("ano");
        const int empresa = o.integer("empresa", false, 0);
        const Currency cbs = o.amount("cbs"), ibsUf = o.amount("ibs-uf"), ibsMun = o.amount("ibs-mun");
        conn.open();
        Call q(conn, "CALL adm_DefinirAliquotasIbsCbs(:empresa,:ano,:cbs,:uf,:mun)");
        q.setInt("empresa", empresa).setInt("ano", ano).setCurrency("cbs", cbs);
        q.setCurrency("uf", ibsUf).setCurrency("mun", ibsMun);
        q.exec();
    } else if (what == QLatin1String("fiscal") && verb == QLatin1String("responsavel")) {
        Options o(rest, {});
        o.allow({"empresa", "cnpj", "contato", "email", "fone", "csrt-id"});
        const int empresa = o.integer("empresa");
        const bool gravar = o.has({"cnpj", "contato", "email", "fone", "csrt-id"});
        if (gravar) {
            const QString cnpj = o.name("cnpj", 18);
            if (!cnpjValido(cnpj))
                throw UsageError("CNPJ inválido (dígitos verificadores): " + cnpj.toStdString());
            const QString contato = o.name("contato", 60), email = o.name("email", 60);
            const QString fone = o.name("fone", 20);
            const bool comCsrt = o.has({"csrt-id"});
            const int csrtId = o.integer("csrt-id", false, 0);
            const QString csrt = comCsrt && csrtId > 0 ? readPassword("CSRT: ").trimmed() : QString();
            Options::checkStored("o CSRT", csrt, 36);
            conn.open();
            Call q(conn, "CALL adm_GravarResponsavelTecnico(:empresa,:cnpj,:contato,:email,:fone,"
                         ":csrtid,:csrt)");
            q.setInt("empresa", empresa).setString("cnpj", cnpj).setString("contato", contato);
            q.setString("email", email).setString("fone", fone).setString("csrt", csrt);
            if (comCsrt)
                q.setInt("csrtid", csrtId);
            q.exec();
        } else {
            conn.open();
        }
        // What the server keeps, never the CSRT itself.
        ResultSet r;
        Call c(conn, "CALL adm_ConsultaResponsavelTecnico(:empresa)");
        c.setInt("empresa", empresa);
        c.openInto(r);
        if (r.isEmpty()) {
            std::cout << "nenhum responsável técnico definido" << std::endl;
        } else {
            auto campo = [&](const char* n) { return r.field(QLatin1String(n)).asString().toStdString(); };
            std::cout << "CNPJ " << campo("Cnpj") << "\nContato " << campo("Contato") << "\nE-mail "
                      << campo("Email") << "\nTelefone " << campo("Fone") << "\nCSRT "
                      << (r.field(QStringLiteral("CsrtDefinido")).asInteger()
                              ? QStringLiteral("%1 (gravado no servidor)")
                                    .arg(r.field(QStringLiteral("CsrtId")).asInteger(), 2, 10, QLatin1Char('0'))
                                    .toStdString()
                              : std::string("não definido"))
                      << std::endl;
        }
    } else if (what == QLatin1String("fiscal") && verb == QLatin1String("enderecos")) {
        Options o(rest, {});
        o.allow({"uf", "ambiente"});
        const QString uf = o.name("uf", 2).toUpper();
        const int ambiente = o.integer("ambiente");
        if (ambiente != 1 && ambiente != 2)
            throw UsageError("--ambiente: 1 (produção) ou 2 (homologação)");
        if (nfce::codigoUF(uf) == 0)
            throw UsageError("--uf: UF desconhecida: " + uf.toStdString());
        for (const auto& [servico, url] : nfce::listaEnderecos(nfce::enderecos(uf, ambiente, config)))
            std::cout << servico.toStdString() << ' '
                      << (url.isEmpty() ? std::string("(não configurado: [Fiscal] Url...)") : url.toStdString())
                      << std::endl;
    } else if (what == QLatin1String("fiscal") && verb == QLatin1String("exportar")) {
        Options o(rest, {});
        o.allow({"empresa", "mes", "saida"});
        const int empresa = o.integer("empresa");
        const QString mes = o.text("mes");
        const QDate primeiro = QDate::fromString(mes + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        if (!primeiro.isValid())
            throw UsageError("--mes: informe AAAA-MM");
        const QString saida = o.text("saida");
        conn.open();
        ResultSet arquivos, emitidas;
        Call q(conn, "CALL adm_ExportarNFCe(:empresa,:ano,:mes)");
        q.setInt("empresa", empresa).setInt("ano", primeiro.year()).setInt("mes", primeiro.month());
        q.openInto(arquivos);
        Call r(conn, "CALL adm_RelNFCeEmitidas(:empresa,:ini,:fim,0,'')");
        r.setInt("empresa", empresa);
        r.setDateTime("ini", TDateTime::fromQDateTime(primeiro.startOfDay()));
        r.setDateTime("fim", TDateTime::fromQDateTime(QDateTime(primeiro.addMonths(1).addDays(-1), QTime(23, 59, 59))));
        r.openInto(emitidas);
        const exportacaonfce::Resultado e =
            exportacaonfce::gravar(arquivos, emitidas, saida, primeiro.year(), primeiro.month());
        std::cout << e.notas << " NFC-e, " << e.eventos << " eventos, " << e.inutilizacoes
                  << " inutilizações: " << e.zip.toStdString() << std::endl;
    } else if (what == QLatin1String("fiscal")) {
        Options o(rest, {});
        o.allow({"empresa"});
        const int empresa = o.integer("empresa");
        conn.open();
        Call q(conn, "CALL adm_AtivarFiscal(:empresa,:ativo)");
        q.setInt("empresa", empresa).setInt("ativo", verb == QLatin1String("ativar") ? 1 : 0);
        q.exec();
    } else if (what == QLatin1String("ibpt")) {
        Options o(rest, {});
        o.allow({"empresa", "arquivo"});
        const int empresa = o.integer("empresa");
        const ibpt::Tabela t = ibpt::lerArquivo(o.text("arquivo"));
        conn.open();
        Call q(conn, "CALL adm_ImportarIbpt(:empresa,:uf,:versao,:chave,:fonte,:inicio,:fim,:linhas)");
        q.setInt("empresa", empresa).setString("uf", t.uf).setString("versao", t.versao);
        q.setString("chave", t.chave).setString("fonte", t.fonte);
        q.setString("inicio", t.inicio.toString(Qt::ISODate)).setString("fim", t.fim.toString(Qt::ISODate));
        q.setString("linhas", QString::fromLatin1(ibpt::linhasJson(t)));
        ResultSet rs;
        q.openInto(rs);
        std::cout << rs.field("UF").asString().toStdString() << ' ' << t.versao.toStdString() << ": "
                  << rs.field("Linhas").asInteger() << " linhas, vigência "
                  << t.inicio.toString("dd/MM/yyyy").toStdString() << " a "
                  << t.fim.toString("dd/MM/yyyy").toStdString() << std::endl;
        if (t.fim < QDate::currentDate())
            std::cerr << "tilvar-admin: aviso: a tabela venceu em "
                      << t.fim.toString("dd/MM/yyyy").toStdString() << std::endl;
    } else if (what == QLatin1String("caixa")) {
        Options o(rest, {});
        o.allow({"empresa", "nome", "local"});
        const int empresa = o.integer("empresa");
        const QString nome = o.name("nome", 100);
        const QString local = o.name("local", 100, false);
        conn.open();
        Call q = escrita(conn, "CALL adm_CriarCaixa(:empresa,:nome,:local)");
        q.setInt("empresa", empresa).setString("nome", nome).setString("local", local);
        out(firstInt(q, "CaixaID"));
    } else if (what == QLatin1String("usuario")) {
        Options o(rest, {"gerente", "caixa"});
        o.allow({"empresa", "nome", "caixa-id"});
        const int empresa = o.integer("empresa");
        const QString nome = o.name("nome", 100);
        if (o.flag("gerente") == o.flag("caixa"))
            throw UsageError("escolha --gerente ou --caixa");
        const int caixaId = o.integer("caixa-id", false, 0);
        const QString senha = readPassword();
        if (senha.isEmpty())
            throw UsageError("informe a senha pela entrada padrão");
        Options::checkStored("a senha", senha, 255);
        conn.open();
        Call q =
            escrita(conn, "CALL adm_CriarUsuario(:empresa,:nome,:senha,:gerente,:tcaixa,:caixa)");
        q.setInt("empresa", empresa).setString("nome", nome).setString("senha", senha);
        q.setInt("gerente", o.flag("gerente") ? 1 : 0).setInt("tcaixa", o.flag("caixa") ? 1 : 0);
        if (caixaId > 0)
            q.setInt("caixa", caixaId);
        out(firstInt(q, "Codigo"));
    } else if (what == QLatin1String("vendedor")) {
        Options o(rest, {});
        o.allow({"empresa", "nome", "usuario-id"});
        const int empresa = o.integer("empresa");
        const QString nome = o.name("nome", 100);
        const int usuario = o.integer("usuario-id");
        conn.open();
        Call q = escrita(conn, "CALL adm_CriarVendedor(:empresa,:nome,:usuario)");
        q.setInt("empresa", empresa).setString("nome", nome).setInt("usuario", usuario);
        out(firstInt(q, "Codigo"));
    } else if (what == QLatin1String("produto")) {
        Options o(rest, {});
        o.allow({"empresa", "descricao", "custo", "margem", "codigo-barras", "codigo-balanca",
                 "unidade", "fator", "desconto", "imagem", "ncm", "cfop", "csosn", "cst", "cest",
                 "origem", "ex-tipi", "cst-ibscbs", "cclasstrib"});
        const bool fiscal = o.has({"ncm", "cfop", "csosn", "cst", "cest", "origem"});
        const bool ibsCbs = o.has({"cst-ibscbs", "cclasstrib"});
        const QString cstIbsCbs = o.name("cst-ibscbs", 10, false, QStringLiteral("000"));
        const QString classTrib = o.name("cclasstrib", 10, false, QStringLiteral("000001"));
        const int empresa = o.integer("empresa");
        const QString descricao = o.name("descricao", 150);
        const Currency custo = o.amount("custo");
        const Currency margem = o.amount("margem");
        const QString barras = o.name("codigo-barras", 50, false);
        const int balanca = o.integer("codigo-balanca", false, 0);
        if (barras.isEmpty() && balanca == 0)
            throw UsageError("informe --codigo-barras ou --codigo-balanca");
        if (balanca < 0)
            throw UsageError("--codigo-balanca deve ser um número positivo");
        const QString unidade = o.name("unidade", 10, false, QStringLiteral("UN"));
        const QString imagem = o.name("imagem", 255, false);
        const int fator = o.integer("fator", false, 1);
        if (fator < 1)
            throw UsageError("--fator deve ser 1 ou mais");
        const Currency desconto = o.amount("desconto", false);
        if (desconto > Currency::fromRaw(100 * 10000))
            throw UsageError("--desconto deve estar entre 0 e 100");
        conn.open();
        Call q = escrita(conn, "CALL adm_CriarProduto(:empresa,:descricao,:custo,:margem,:barras,"
                               ":unidade,:fator,:desconto,:imagem)");
        q.setInt("empresa", empresa).setString("descricao", descricao);
        q.setDouble("custo", custo.toDouble()).setDouble("margem", margem.toDouble());
        q.setString("barras", barras).setString("unidade", unidade.isEmpty() ? "UN" : unidade);
        q.setInt("fator", fator).setCurrency("desconto", desconto);
        q.setString("imagem", imagem);
        // The product and its scale code together, or neither.
        int produto = 0;
        runTransaction(conn, [&] {
            produto = firstInt(q, "Codigo");
            if (balanca != 0) {
                Call b = escrita(conn, "CALL adm_DefinirCodigoBalanca(:empresa,:produto,:codigo)");
                b.setInt("empresa", empresa).setInt("produto", produto).setInt("codigo", balanca);
                b.exec();
            }
            if (fiscal) {
                Call f(conn, "CALL adm_DefinirFiscalProduto(:empresa,:produto,:ncm,:cfop,:csosn,"
                             ":cst,:cest,:origem)");
                f.setInt("empresa", empresa).setInt("produto", produto);
                f.setString("ncm", o.name("ncm", 20, false)).setInt("cfop", o.integer("cfop", false));
                f.setString("csosn", o.name("csosn", 10, false)).setString("cst", o.name("cst", 10, false));
                f.setString("cest", o.name("cest", 20, false));
                f.setInt("origem", o.integer("origem", false));
                f.exec();
            }
            if (o.has({"ex-tipi"})) {
                Call x(conn, "CALL adm_DefinirExTipiProduto(:empresa,:produto,:ex)");
                x.setInt("empresa", empresa).setInt("produto", produto);
                x.setString("ex", o.name("ex-tipi", 3, false));
                x.exec();
            }
            if (ibsCbs) {
                Call t(conn, "CALL adm_DefinirIbsCbsProduto(:empresa,:produto,:cst,:classtrib)");
                t.setInt("empresa", empresa).setInt("produto", produto);
                t.setString("cst", cstIbsCbs).setString("classtrib", classTrib);
                t.exec();
            }
        });
        out(produto);
    } else {
        throw UsageError("comando desconhecido: " + what.toStdString());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The month's export paints its summary as PDF: a GUI application on the offscreen platform
    // (no display needed); every other command keeps the plain core application.
    bool exportar = false;
    for (int i = 1; i + 1 < argc; ++i)
        exportar = exportar || (std::string(argv[i]) == "fiscal" && std::string(argv[i + 1]) == "exportar");
    if (exportar && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> aplicacao(exportar ? new QGuiApplication(argc, argv)
                                                          : new QCoreApplication(argc, argv));
    QCoreApplication& app = *aplicacao;
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        // The usage of the command named (its two words, wherever they stand), else of all.
        QStringList palavras;
        for (int i = 0; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--config")) {
                ++i;
                continue;
            }
            if (!args[i].startsWith(QLatin1Char('-')))
                palavras.append(args[i]);
        }
        const QString comando = palavras.mid(0, 2).join(QLatin1Char(' '));
        bool conhecido = false;
        for (const Uso& u : kUsos)
            conhecido = conhecido || comando == QLatin1String(u.comando);
        std::cout << uso(conhecido ? comando : QString());
        return 0;
    }
    try {
        return run(args);
    } catch (const UsageError& e) {
        std::cerr << "tilvar-admin: " << e.what() << "\n" << uso();
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "tilvar-admin: " << e.what() << "\n";
        return 1;
    }
}
