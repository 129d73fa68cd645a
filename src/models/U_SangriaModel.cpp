#include "models/U_SangriaModel.h"

#include "models/ModelCall.h"

bool TSangriaModel::Inserir() {
    return semErro([&] { comChave(Chave, CodEmpresa, CodCnpj, [&](int sessao) {
        Call q = chamadaTenant(
            QStringLiteral("Call Sp_InserirSangria "
                           "(:Data,:Valor,:Motivo,:Operador,:Caixa,:CodEmpresa,:CodCnpj) "),
            CodEmpresa, CodCnpj);
        q.soNaSessao(sessao);
        q.setDateTime(QStringLiteral("Data"), DataHora);
        q.setDouble(QStringLiteral("Valor"), Valor);
        q.setString(QStringLiteral("Motivo"), Motivo);
        q.setInt(QStringLiteral("Operador"), Operador);
        q.setInt(QStringLiteral("Caixa"), Caixa);
        q.exec();
    }); });
}

bool TSangriaModel::ConsultaSangrias(bool* recorded) {
    return semErro([&] {
        Call q = chamadaTenant(QStringLiteral("Call SP_ConsultaSangrias (:Caixa,:CodEmpresa,:CodCnpj)"),
                               CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("Caixa"), Caixa);
        ResultSet lista;
        lista.load(q.open());
        const int colData = lista.columnIndex(QStringLiteral("DataHora"));
        const int colValor = lista.columnIndex(QStringLiteral("Valor"));
        const int colMotivo = lista.columnIndex(QStringLiteral("Motivo"));
        const int colOperador = lista.columnIndex(QStringLiteral("Operador"));
        const int colChave = lista.columnIndex(QStringLiteral("Chave"));
        const QDateTime momento = DataHora.toQDateTime();
        *recorded = false;
        for (int r = 0; r < lista.rowCount() && !*recorded; ++r)
            *recorded = !Chave.isEmpty() && colChave >= 0
                            ? lista.fieldAt(r, colChave).asString() == Chave
                            : lista.fieldAt(r, colData).asDateTime().toQDateTime() == momento
                        && lista.fieldAt(r, colValor).asFloat() == Valor
                        && lista.fieldAt(r, colMotivo).asString() == Motivo
                        && lista.fieldAt(r, colOperador).asInteger() == Operador;
    });
}
