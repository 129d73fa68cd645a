-- Finance: accounts payable and accounts receivable. Amounts are fixed point; dates are
-- optional ("no date", NULL or the zero date 1899-12-30, is stored as NULL). Lists come in key
-- order, so a new record is the last row.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

DROP PROCEDURE IF EXISTS SP_ConsultaContasPagar //
CREATE PROCEDURE SP_ConsultaContasPagar(IN p_CodEmpresa INT, IN p_CnpjEmp VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CnpjEmp);
    SELECT cp.Codigo, cp.Descricao, cp.Emissao, cp.Vencimento, cp.Parcela, cp.ValoraPagar,
           cp.ValorPago, cp.Banco, cp.DataPagamento, cp.Fatura, cp.Prazo,
           COALESCE(cp.CodiFor, 0) AS CodiFor, COALESCE(cp.CodFunc, 0) AS CodFunc, cp.Numcheque,
           COALESCE(NULLIF(f.NomeFantazia, ''), f.Razao, '') AS Fornecedor
      FROM contas_pagar cp
      LEFT JOIN fornecedor f ON f.Codigo = cp.CodiFor
     WHERE cp.CodEmpresa = p_CodEmpresa
     ORDER BY cp.Codigo;
END //

-- CodiFor 0 means no supplier, CodFunc 0 no employee; otherwise they must be a supplier and a
-- user of the company. Amounts may not be negative.
DROP PROCEDURE IF EXISTS SP_InserirContasPagar //
CREATE PROCEDURE SP_InserirContasPagar(
    IN p_Descricao VARCHAR(100), IN p_Vencimento DATETIME, IN p_ValorPago DECIMAL(19,4),
    IN p_ValoraPagar DECIMAL(19,4), IN p_CodEmpresa INT, IN p_CnpjEmp VARCHAR(100), IN p_CodiFor INT,
    IN p_Banco VARCHAR(100), IN p_CodFunc INT, IN p_Emissao DATETIME, IN p_Parcela VARCHAR(2),
    IN p_Fatura VARCHAR(150), IN p_DataPagamento DATETIME, IN p_Numcheque VARCHAR(50), IN p_Prazo INT)
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CnpjEmp);
    IF COALESCE(p_ValorPago, 0) < 0 OR COALESCE(p_ValoraPagar, 0) < 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Valores não podem ser negativos.';
    END IF;
    IF COALESCE(p_CodiFor, 0) <> 0 AND NOT EXISTS (
            SELECT 1 FROM fornecedor f WHERE f.Codigo = p_CodiFor AND f.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Fornecedor não encontrado nesta empresa.';
    END IF;
    IF COALESCE(p_CodFunc, 0) <> 0 AND NOT EXISTS (
            SELECT 1 FROM usuario u WHERE u.Codigo = p_CodFunc AND u.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Funcionário não encontrado nesta empresa.';
    END IF;
    INSERT INTO contas_pagar (CodEmpresa, Descricao, Emissao, Vencimento, Parcela, ValoraPagar, ValorPago,
                              Banco, DataPagamento, Fatura, Prazo, CodiFor, CodFunc, Numcheque)
    VALUES (p_CodEmpresa, COALESCE(p_Descricao, ''), fn_Data(p_Emissao), fn_Data(p_Vencimento),
            COALESCE(p_Parcela, ''), COALESCE(p_ValoraPagar, 0), COALESCE(p_ValorPago, 0),
            COALESCE(p_Banco, ''), fn_Data(p_DataPagamento), COALESCE(p_Fatura, ''),
            COALESCE(p_Prazo, 0), NULLIF(p_CodiFor, 0), NULLIF(p_CodFunc, 0), COALESCE(p_Numcheque, ''));
END //

DROP PROCEDURE IF EXISTS SP_AlterarContasPagar //
CREATE PROCEDURE SP_AlterarContasPagar(
    IN p_Descricao VARCHAR(100), IN p_Vencimento DATETIME, IN p_ValorPago DECIMAL(19,4),
    IN p_ValoraPagar DECIMAL(19,4), IN p_CodiFor INT, IN p_Banco VARCHAR(100), IN p_CodFunc INT,
    IN p_Emissao DATETIME, IN p_Parcela VARCHAR(2), IN p_Fatura VARCHAR(150),
    IN p_DataPagamento DATETIME, IN p_Numcheque VARCHAR(50), IN p_Prazo INT, IN p_Codigo INT,
    IN p_CodEmpresa INT, IN p_CnpjEmp VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CnpjEmp);
    IF NOT EXISTS (SELECT 1 FROM contas_pagar cp WHERE cp.Codigo = p_Codigo AND cp.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Conta não encontrada nesta empresa.';
    END IF;
    IF COALESCE(p_ValorPago, 0) < 0 OR COALESCE(p_ValoraPagar, 0) < 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Valores não podem ser negativos.';
    END IF;
    IF COALESCE(p_CodiFor, 0) <> 0 AND NOT EXISTS (
            SELECT 1 FROM fornecedor f WHERE f.Codigo = p_CodiFor AND f.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Fornecedor não encontrado nesta empresa.';
    END IF;
    IF COALESCE(p_CodFunc, 0) <> 0 AND NOT EXISTS (
            SELECT 1 FROM usuario u WHERE u.Codigo = p_CodFunc AND u.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Funcionário não encontrado nesta empresa.';
    END IF;
    UPDATE contas_pagar cp
       SET cp.Descricao = COALESCE(p_Descricao, ''),
           cp.Emissao = fn_Data(p_Emissao),
           cp.Vencimento = fn_Data(p_Vencimento),
           cp.Parcela = COALESCE(p_Parcela, ''),
           cp.ValoraPagar = COALESCE(p_ValoraPagar, 0),
           cp.ValorPago = COALESCE(p_ValorPago, 0),
           cp.Banco = COALESCE(p_Banco, ''),
           cp.DataPagamento = fn_Data(p_DataPagamento),
           cp.Fatura = COALESCE(p_Fatura, ''),
           cp.Prazo = COALESCE(p_Prazo, 0),
           cp.CodiFor = NULLIF(p_CodiFor, 0),
           cp.CodFunc = NULLIF(p_CodFunc, 0),
           cp.Numcheque = COALESCE(p_Numcheque, '')
     WHERE cp.Codigo = p_Codigo AND cp.CodEmpresa = p_CodEmpresa;
END //

DROP PROCEDURE IF EXISTS SP_DeletarContasPagar //
CREATE PROCEDURE SP_DeletarContasPagar(IN p_Codigo INT, IN p_CodEmpresa INT, IN p_CnpjEmp VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CnpjEmp);
    DELETE cp FROM contas_pagar cp WHERE cp.Codigo = p_Codigo AND cp.CodEmpresa = p_CodEmpresa;
    IF ROW_COUNT() = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Conta não encontrada nesta empresa.';
    END IF;
END //

DROP PROCEDURE IF EXISTS SP_ConsultaContasReceber //
CREATE PROCEDURE SP_ConsultaContasReceber(IN p_CodEmpresa INT, IN p_CnpjEmp VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CnpjEmp);
    SELECT cr.Codigo, cr.Descricao, cr.Emissao, cr.Vencimento, cr.Valorareceber, cr.ValorRecebido,
           cr.Banco, cr.DataRecebimento, cr.Fatura, cr.CodCli, cr.Numcheque, cr.TipoPagamento,
           cr.DataTransacao, cr.NF
      FROM contas_receber cr
     WHERE cr.CodEmpresa = p_CodEmpresa
     ORDER BY cr.Codigo;
END //

-- DataTransacao empty means now. Amounts may not be negative. No customer registry is kept:
-- CodCli is stored as given.
DROP PROCEDURE IF EXISTS SP_InserirContasReceber //
CREATE PROCEDURE SP_InserirContasReceber(
    IN p_Descricao VARCHAR(100), IN p_Vencimento DATETIME, IN p_TipoPagamento VARCHAR(20),
    IN p_DataTransacao DATETIME, IN p_ValorRecebido DECIMAL(19,4), IN p_Valorareceber DECIMAL(19,4),
    IN p_Banco VARCHAR(100), IN p_Emissao DATETIME, IN p_Fatura VARCHAR(150), IN p_NF VARCHAR(50),
    IN p_CodCli INT, IN p_Numcheque VARCHAR(50), IN p_DataRecebimento DATETIME,
    IN p_CodEmpresa INT, IN p_CnpjEmp VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CnpjEmp);
    IF COALESCE(p_ValorRecebido, 0) < 0 OR COALESCE(p_Valorareceber, 0) < 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Valores não podem ser negativos.';
    END IF;
    INSERT INTO contas_receber (CodEmpresa, Descricao, Emissao, Vencimento, TipoPagamento, DataTransacao,
                                Valorareceber, ValorRecebido, Banco, DataRecebimento, Fatura, NF,
                                CodCli, Numcheque)
    VALUES (p_CodEmpresa, COALESCE(p_Descricao, ''), fn_Data(p_Emissao), fn_Data(p_Vencimento),
            COALESCE(p_TipoPagamento, ''), COALESCE(fn_Data(p_DataTransacao), NOW()),
            COALESCE(p_Valorareceber, 0), COALESCE(p_ValorRecebido, 0), COALESCE(p_Banco, ''),
            fn_Data(p_DataRecebimento), COALESCE(p_Fatura, ''), COALESCE(p_NF, ''),
            COALESCE(p_CodCli, 0), COALESCE(p_Numcheque, ''));
END //

DROP PROCEDURE IF EXISTS SP_AlterarContasReceber //
CREATE PROCEDURE SP_AlterarContasReceber(
    IN p_Descricao VARCHAR(100), IN p_Vencimento DATETIME, IN p_TipoPagamento VARCHAR(20),
    IN p_DataTransacao DATETIME, IN p_ValorRecebido DECIMAL(19,4), IN p_Valorareceber DECIMAL(19,4),
    IN p_Banco VARCHAR(100), IN p_Emissao DATETIME, IN p_Fatura VARCHAR(150), IN p_NF VARCHAR(50),
    IN p_CodCli INT, IN p_Numcheque VARCHAR(50), IN p_DataRecebimento DATETIME, IN p_Codigo INT,
    IN p_CodEmpresa INT, IN p_CnpjEmp VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CnpjEmp);
    IF NOT EXISTS (SELECT 1 FROM contas_receber cr WHERE cr.Codigo = p_Codigo AND cr.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Conta não encontrada nesta empresa.';
    END IF;
    IF COALESCE(p_ValorRecebido, 0) < 0 OR COALESCE(p_Valorareceber, 0) < 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Valores não podem ser negativos.';
    END IF;
    UPDATE contas_receber cr
       SET cr.Descricao = COALESCE(p_Descricao, ''),
           cr.Emissao = fn_Data(p_Emissao),
           cr.Vencimento = fn_Data(p_Vencimento),
           cr.TipoPagamento = COALESCE(p_TipoPagamento, ''),
           cr.DataTransacao = COALESCE(fn_Data(p_DataTransacao), NOW()),
           cr.Valorareceber = COALESCE(p_Valorareceber, 0),
           cr.ValorRecebido = COALESCE(p_ValorRecebido, 0),
           cr.Banco = COALESCE(p_Banco, ''),
           cr.DataRecebimento = fn_Data(p_DataRecebimento),
           cr.Fatura = COALESCE(p_Fatura, ''),
           cr.NF = COALESCE(p_NF, ''),
           cr.CodCli = COALESCE(p_CodCli, 0),
           cr.Numcheque = COALESCE(p_Numcheque, '')
     WHERE cr.Codigo = p_Codigo AND cr.CodEmpresa = p_CodEmpresa;
END //

DROP PROCEDURE IF EXISTS SP_DeletarContasReceber //
CREATE PROCEDURE SP_DeletarContasReceber(IN p_Codigo INT, IN p_CodEmpresa INT, IN p_CnpjEmp VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CnpjEmp);
    DELETE cr FROM contas_receber cr WHERE cr.Codigo = p_Codigo AND cr.CodEmpresa = p_CodEmpresa;
    IF ROW_COUNT() = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Conta não encontrada nesta empresa.';
    END IF;
END //

DELIMITER ;
