-- Fiscal receipts (NFC-e, modelo 65): the company's fiscal data, each register's series and its
-- numbers, every note with its XML, status and protocol, and the products' fiscal checks.
-- Note status: 'pendente' (number taken, not yet answered), 'autorizada', 'rejeitada',
-- 'contingencia' (issued offline, waiting to be sent), 'cancelada', 'inutilizada' (number voided).
-- The CSC (the QR code's secret) is written here and read only by SP_QrCodeNFCe.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- One row per company that issues NFC-e. Ativo 0: the till prints its non-fiscal receipt.
CREATE TABLE IF NOT EXISTS empresa_fiscal (
    CodEmpresa INT NOT NULL,
    UF CHAR(2) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    CodMunicipio CHAR(7) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    Cidade VARCHAR(60) NOT NULL,
    Bairro VARCHAR(60) NOT NULL,
    Cep CHAR(8) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    IE VARCHAR(14) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    CRT TINYINT NOT NULL,
    Ambiente TINYINT NOT NULL DEFAULT 2,
    CscId INT NOT NULL,
    Csc VARCHAR(36) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    Ativo TINYINT(1) NOT NULL DEFAULT 0,
    AtualizadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (CodEmpresa),
    CONSTRAINT ck_fiscal_crt CHECK (CRT BETWEEN 1 AND 4),
    CONSTRAINT ck_fiscal_ambiente CHECK (Ambiente IN (1, 2)),
    CONSTRAINT fk_fiscal_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Each register's NFC-e series (by default the register's key) and the last number it took.
-- A series belongs to one register of the company, so two tills never take one number.
CREATE TABLE IF NOT EXISTS nfce_serie (
    CaixaID INT NOT NULL,
    CodEmpresa INT NOT NULL,
    Serie SMALLINT NOT NULL,
    UltimoNumero INT NOT NULL DEFAULT 0,
    PRIMARY KEY (CaixaID),
    UNIQUE KEY uk_nfce_serie (CodEmpresa, Serie),
    CONSTRAINT ck_nfce_serie CHECK (Serie BETWEEN 1 AND 889),
    CONSTRAINT fk_nfce_serie_caixa FOREIGN KEY (CodEmpresa, CaixaID) REFERENCES caixa (CodEmpresa, CaixaID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The notes. A sale has one note at a time in use; CNF (the key's random code) is kept with the
-- number, so sending the same number again gives the same key. Xml: the signed note while it is
-- pending or rejected, the nfeProc (note + protocol) once authorised.
CREATE TABLE IF NOT EXISTS nfce (
    NotaID INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    CodPedido INT NOT NULL,
    CaixaID INT NOT NULL,
    Serie SMALLINT NOT NULL,
    Numero INT NOT NULL,
    CNF CHAR(8) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    TpEmis TINYINT NOT NULL DEFAULT 1,
    Ambiente TINYINT NOT NULL,
    Chave CHAR(44) CHARACTER SET ascii COLLATE ascii_bin NULL,
    Cpf CHAR(11) CHARACTER SET ascii COLLATE ascii_bin NOT NULL DEFAULT '',
    Estatus VARCHAR(20) NOT NULL DEFAULT 'pendente',
    DataEmissao DATETIME NOT NULL,
    Xml MEDIUMTEXT NULL,
    CStat INT NULL,
    Motivo VARCHAR(255) NOT NULL DEFAULT '',
    Protocolo VARCHAR(20) CHARACTER SET ascii COLLATE ascii_bin NOT NULL DEFAULT '',
    DataAutorizacao DATETIME NULL,
    AtualizadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (NotaID),
    UNIQUE KEY uk_nfce_numero (CodEmpresa, Serie, Numero),
    UNIQUE KEY uk_nfce_chave (Chave),
    KEY ix_nfce_pedido (CodEmpresa, CodPedido),
    KEY ix_nfce_estatus (CodEmpresa, Estatus, DataEmissao),
    CONSTRAINT ck_nfce_estatus CHECK (Estatus IN ('pendente', 'autorizada', 'rejeitada',
                                                  'contingencia', 'cancelada', 'inutilizada')),
    CONSTRAINT fk_nfce_pedido FOREIGN KEY (CodPedido) REFERENCES pedido_venda (Codigo),
    CONSTRAINT fk_nfce_caixa FOREIGN KEY (CodEmpresa, CaixaID) REFERENCES caixa (CodEmpresa, CaixaID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Databases made before the offline and cancelled states.
ALTER TABLE nfce DROP CONSTRAINT IF EXISTS ck_nfce_estatus;
ALTER TABLE nfce ADD CONSTRAINT ck_nfce_estatus
    CHECK (Estatus IN ('pendente', 'autorizada', 'rejeitada', 'contingencia', 'cancelada', 'inutilizada'));

-- The product's origin of goods (NFC-e orig, 0 = national).
ALTER TABLE produto ADD COLUMN IF NOT EXISTS Origem TINYINT NOT NULL DEFAULT 0;

DELIMITER //

-- Why a product's fiscal codes cannot be stored, or NULL when they can: NCM empty or 8 digits,
-- CFOP 0 or one an NFC-e takes (fn_CfopNFCe), CSOSN / CST among the codes an NFC-e takes, CEST
-- empty or 7 digits, origin 0 to 8. Empty codes are allowed here; fn_FiscalProdutoNFCe says what
-- a sale needs.
CREATE OR REPLACE FUNCTION fn_FiscalProdutoInvalido(p_Ncm VARCHAR(20), p_Cfop INT, p_Csosn VARCHAR(10),
                                                    p_Cst VARCHAR(10), p_Cest VARCHAR(20), p_Origem INT)
    RETURNS VARCHAR(200)
    DETERMINISTIC NO SQL
BEGIN
    IF COALESCE(p_Ncm, '') <> '' AND p_Ncm NOT REGEXP '^[0-9]{8}$' THEN
        RETURN 'O NCM deve ter 8 dígitos.';
    END IF;
    IF COALESCE(p_Cfop, 0) <> 0 AND p_Cfop NOT BETWEEN 1000 AND 7999 THEN
        RETURN 'O CFOP deve ter 4 dígitos.';
    END IF;
    IF COALESCE(p_Cfop, 0) <> 0 AND NOT fn_CfopNFCe(p_Cfop) THEN
        RETURN fn_MotivoCfopNFCe();
    END IF;
    IF COALESCE(p_Csosn, '') <> '' AND p_Csosn NOT IN ('102', '103', '300', '400', '500') THEN
        RETURN 'CSOSN não aceito em NFC-e (use 102, 103, 300, 400 ou 500).';
    END IF;
    IF COALESCE(p_Cst, '') <> '' AND p_Cst NOT IN ('00', '20', '40', '41', '60') THEN
        RETURN 'CST de ICMS não aceito em NFC-e (use 00, 20, 40, 41 ou 60).';
    END IF;
    IF COALESCE(p_Cest, '') <> '' AND p_Cest NOT REGEXP '^[0-9]{7}$' THEN
        RETURN 'O CEST deve ter 7 dígitos.';
    END IF;
    IF COALESCE(p_Origem, 0) NOT BETWEEN 0 AND 8 THEN
        RETURN 'A origem da mercadoria vai de 0 a 8.';
    END IF;
    RETURN NULL;
END //

-- Why a product cannot go on an NFC-e of a company of regime p_Crt, or NULL when it can: the
-- codes' form, NCM and CFOP present, the regime's own code (fn_TributacaoRegime), the CEST of
-- goods under ICMS-ST.
DROP FUNCTION IF EXISTS fn_FiscalProdutoNFCe //
CREATE FUNCTION fn_FiscalProdutoNFCe(p_Crt INT, p_Ncm VARCHAR(20), p_Cfop INT,
                                     p_Csosn VARCHAR(10), p_Cst VARCHAR(10),
                                     p_Cest VARCHAR(20), p_Origem INT, p_RedBc DECIMAL(19,4))
    RETURNS VARCHAR(200)
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v_motivo VARCHAR(200) DEFAULT fn_FiscalProdutoInvalido(p_Ncm, p_Cfop, p_Csosn, p_Cst,
                                                                    p_Cest, p_Origem);
    IF v_motivo IS NOT NULL THEN
        RETURN v_motivo;
    END IF;
    IF COALESCE(p_Ncm, '') = '' THEN
        RETURN 'Produto sem NCM.';
    END IF;
    IF COALESCE(p_Cfop, 0) = 0 THEN
        RETURN 'Produto sem CFOP.';
    END IF;
    SET v_motivo = fn_TributacaoRegime(p_Crt, p_Cfop, p_Csosn, p_Cst, p_RedBc);
    IF v_motivo IS NOT NULL THEN
        RETURN v_motivo;
    END IF;
    IF p_Cfop = 5933 THEN
        RETURN 'CFOP 5933 (serviço tributado pelo ISSQN) pede o grupo do ISSQN, que a NFC-e deste programa não leva.';
    END IF;
    IF COALESCE(p_Cest, '') = '' AND ((p_Crt IN (2, 3) AND p_Cst = '60') OR (p_Crt IN (1, 4) AND p_Csosn = '500')) THEN
        RETURN 'Produto com substituição tributária sem CEST.';
    END IF;
    RETURN NULL;
END //

-- Internal (ring-up): refuses a product that cannot go on the company's NFC-e, with the reason,
-- when the company issues them. One seek on the company's fiscal row.
DROP PROCEDURE IF EXISTS adm_ConferirFiscalProduto //
CREATE PROCEDURE adm_ConferirFiscalProduto(IN p_Produto INT, IN p_CodEmpresa INT)
    READS SQL DATA
BEGIN
    DECLARE v_crt INT DEFAULT NULL;
    DECLARE v_motivo VARCHAR(255) DEFAULT NULL;
    SELECT f.CRT INTO v_crt FROM empresa_fiscal f WHERE f.CodEmpresa = p_CodEmpresa AND f.Ativo = 1;
    IF v_crt IS NOT NULL THEN
        SELECT fn_FiscalProdutoNFCe(v_crt, p.ncm, p.cfop, p.csosn, p.CST, p.CEST, p.Origem, p.RedBcIcms)
          INTO v_motivo
          FROM produto p
         WHERE p.Codigo = p_Produto AND p.CodEmpresa = p_CodEmpresa;
        IF v_motivo IS NOT NULL THEN
            SET v_motivo = CONCAT('Produto não pode ser vendido com NFC-e: ', v_motivo);
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_motivo;
        END IF;
    END IF;
END //

-- Internal (admin tool): a product's fiscal codes, checked as the product window checks them
-- (the regime's own code too when the company issues NFC-e).
DROP PROCEDURE IF EXISTS adm_DefinirFiscalProduto //
CREATE PROCEDURE adm_DefinirFiscalProduto(IN p_CodEmpresa INT, IN p_Produto INT, IN p_Ncm VARCHAR(20),
                                          IN p_Cfop INT, IN p_Csosn VARCHAR(10), IN p_Cst VARCHAR(10),
                                          IN p_Cest VARCHAR(20), IN p_Origem INT)
    MODIFIES SQL DATA
BEGIN
    DECLARE v_motivo VARCHAR(200) DEFAULT fn_FiscalProdutoInvalido(p_Ncm, p_Cfop, p_Csosn, p_Cst,
                                                                    p_Cest, p_Origem);
    DECLARE v_redbc DECIMAL(19,4) DEFAULT NULL;
    IF v_motivo IS NOT NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_motivo;
    END IF;
    SELECT p.RedBcIcms INTO v_redbc FROM produto p
     WHERE p.Codigo = p_Produto AND p.CodEmpresa = p_CodEmpresa;
    CALL adm_ConferirCodigosProduto(p_CodEmpresa, p_Ncm, p_Cfop, p_Csosn, p_Cst, p_Cest, p_Origem,
                                    v_redbc);
    UPDATE produto p
       SET p.ncm = COALESCE(p_Ncm, ''), p.cfop = COALESCE(p_Cfop, 0), p.csosn = COALESCE(p_Csosn, ''),
           p.CST = COALESCE(p_Cst, ''), p.CEST = COALESCE(p_Cest, ''), p.Origem = COALESCE(p_Origem, 0)
     WHERE p.Codigo = p_Produto AND p.CodEmpresa = p_CodEmpresa;
    IF ROW_COUNT() = 0 AND NOT EXISTS (SELECT 1 FROM produto p WHERE p.Codigo = p_Produto
                                          AND p.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto não encontrado nesta empresa.';
    END IF;
END //

-- Internal: checks and stores the company's fiscal data. An empty CSC keeps the stored one.
DROP PROCEDURE IF EXISTS adm_GravarFiscal //
CREATE PROCEDURE adm_GravarFiscal(IN p_CodEmpresa INT, IN p_UF VARCHAR(2), IN p_Municipio VARCHAR(7),
                                  IN p_Cidade VARCHAR(60), IN p_Bairro VARCHAR(60), IN p_Cep VARCHAR(9),
                                  IN p_IE VARCHAR(20), IN p_CRT INT, IN p_Ambiente INT,
                                  IN p_CscId INT, IN p_Csc VARCHAR(36))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_uf CHAR(2) DEFAULT UPPER(TRIM(COALESCE(p_UF, '')));
    DECLARE v_cep VARCHAR(20) DEFAULT REGEXP_REPLACE(COALESCE(p_Cep, ''), '[^0-9]', '');
    DECLARE v_ie VARCHAR(20) DEFAULT REGEXP_REPLACE(COALESCE(p_IE, ''), '[^0-9]', '');
    DECLARE v_csc VARCHAR(36) DEFAULT TRIM(COALESCE(p_Csc, ''));
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    IF v_uf NOT IN ('RO','AC','AM','RR','PA','AP','TO','MA','PI','CE','RN','PB','PE','AL','SE','BA',
                    'MG','ES','RJ','SP','PR','SC','RS','MS','MT','GO','DF') THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'UF inválida.';
    END IF;
    IF COALESCE(p_Municipio, '') NOT REGEXP '^[0-9]{7}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O código IBGE do município deve ter 7 dígitos.';
    END IF;
    IF CHAR_LENGTH(TRIM(COALESCE(p_Cidade, ''))) < 2 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do município.';
    END IF;
    IF CHAR_LENGTH(TRIM(COALESCE(p_Bairro, ''))) < 2 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o bairro.';
    END IF;
    IF v_cep NOT REGEXP '^[0-9]{8}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O CEP deve ter 8 dígitos.';
    END IF;
    IF v_ie NOT REGEXP '^[0-9]{2,14}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A inscrição estadual deve ter de 2 a 14 dígitos.';
    END IF;
    IF COALESCE(p_CRT, 0) NOT BETWEEN 1 AND 4 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O regime tributário (CRT) vai de 1 a 4.';
    END IF;
    IF COALESCE(p_Ambiente, 0) NOT IN (1, 2) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O ambiente é 1 (produção) ou 2 (homologação).';
    END IF;
    IF COALESCE(p_CscId, 0) NOT BETWEEN 1 AND 999999 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O identificador do CSC vai de 1 a 999999.';
    END IF;
    IF v_csc = '' AND NOT EXISTS (SELECT 1 FROM empresa_fiscal f WHERE f.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o CSC.';
    END IF;
    IF v_csc <> '' AND v_csc NOT REGEXP '^[0-9A-Za-z]{16,36}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O CSC tem de 16 a 36 letras e dígitos.';
    END IF;
    INSERT INTO empresa_fiscal (CodEmpresa, UF, CodMunicipio, Cidade, Bairro, Cep, IE, CRT, Ambiente,
                                CscId, Csc)
    VALUES (p_CodEmpresa, v_uf, p_Municipio, TRIM(p_Cidade), TRIM(p_Bairro), v_cep, v_ie, p_CRT,
            p_Ambiente, p_CscId, v_csc)
    ON DUPLICATE KEY UPDATE UF = VALUES(UF), CodMunicipio = VALUES(CodMunicipio),
        Cidade = VALUES(Cidade), Bairro = VALUES(Bairro), Cep = VALUES(Cep), IE = VALUES(IE),
        CRT = VALUES(CRT), Ambiente = VALUES(Ambiente), CscId = VALUES(CscId),
        Csc = IF(v_csc = '', Csc, VALUES(Csc));
END //

-- Internal: turns the company's NFC-e on (its fiscal data must be stored) or off.
DROP PROCEDURE IF EXISTS adm_AtivarFiscal //
CREATE PROCEDURE adm_AtivarFiscal(IN p_CodEmpresa INT, IN p_Ativo INT)
    MODIFIES SQL DATA
BEGIN
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    IF COALESCE(p_Ativo, 0) <> 0
       AND NOT EXISTS (SELECT 1 FROM empresa_fiscal f WHERE f.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Defina os dados fiscais da empresa antes de ativar a NFC-e.';
    END IF;
    UPDATE empresa_fiscal f SET f.Ativo = IF(COALESCE(p_Ativo, 0) <> 0, 1, 0)
     WHERE f.CodEmpresa = p_CodEmpresa;
END //

-- The manager's window: the company's fiscal data (the CSC itself is never returned, only
-- whether one is stored). No row when none was defined.
DROP PROCEDURE IF EXISTS SP_ConsultaFiscal //
CREATE PROCEDURE SP_ConsultaFiscal(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT f.UF, f.CodMunicipio, f.Cidade, f.Bairro, f.Cep, f.IE, f.CRT, f.Ambiente, f.CscId,
           CAST(f.Csc <> '' AS INT) AS CscDefinido, f.Ativo
      FROM empresa_fiscal f
     WHERE f.CodEmpresa = p_CodEmpresa;
END //

DROP PROCEDURE IF EXISTS SP_GravarFiscal //
CREATE PROCEDURE SP_GravarFiscal(IN p_UF VARCHAR(2), IN p_Municipio VARCHAR(7), IN p_Cidade VARCHAR(60),
                                 IN p_Bairro VARCHAR(60), IN p_Cep VARCHAR(9), IN p_IE VARCHAR(20),
                                 IN p_CRT INT, IN p_Ambiente INT, IN p_CscId INT, IN p_Csc VARCHAR(36),
                                 IN p_Ativo INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    CALL adm_GravarFiscal(p_CodEmpresa, p_UF, p_Municipio, p_Cidade, p_Bairro, p_Cep, p_IE, p_CRT,
                          p_Ambiente, p_CscId, p_Csc);
    CALL adm_AtivarFiscal(p_CodEmpresa, p_Ativo);
    IF v_tx THEN COMMIT; END IF;
END //

-- Internal: the register's next NFC-e number, taken in the caller's transaction (the series row
-- stays locked until it ends, so two notes never get one number); the series is the register's.
DROP PROCEDURE IF EXISTS adm_ProximoNumeroNFCe //
CREATE PROCEDURE adm_ProximoNumeroNFCe(IN p_CodEmpresa INT, IN p_Caixa INT, OUT p_Serie INT,
                                       OUT p_Numero INT)
    MODIFIES SQL DATA
BEGIN
    IF p_Caixa > 889 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O caixa não tem série de NFC-e (1 a 889).';
    END IF;
    INSERT INTO nfce_serie (CaixaID, CodEmpresa, Serie, UltimoNumero)
    VALUES (p_Caixa, p_CodEmpresa, p_Caixa, LAST_INSERT_ID(1))
    ON DUPLICATE KEY UPDATE UltimoNumero = LAST_INSERT_ID(UltimoNumero + 1);
    SET p_Numero = LAST_INSERT_ID();
    SELECT s.Serie INTO p_Serie FROM nfce_serie s WHERE s.CaixaID = p_Caixa;
END //

-- Takes the NFC-e of a finalised sale: the sale's note in use when it has one (pending or
-- rejected notes keep their number and CNF; an authorised one is returned as it is), otherwise
-- the register's next number (series = the register's key on first use), taken atomically.
-- No row when the company does not issue NFC-e. p_CNF: 8 random digits for a new note.
DROP PROCEDURE IF EXISTS SP_ReservarNFCe //
CREATE PROCEDURE SP_ReservarNFCe(IN p_Pedido INT, IN p_CNF VARCHAR(8), IN p_Cpf VARCHAR(11),
                                 IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
corpo: BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_ambiente INT DEFAULT NULL;
    DECLARE v_caixa INT DEFAULT NULL;
    DECLARE v_estatus VARCHAR(10) DEFAULT NULL;
    DECLARE v_nota INT DEFAULT NULL;
    DECLARE v_serie INT;
    DECLARE v_numero INT;
    DECLARE v_cpf VARCHAR(11) DEFAULT REGEXP_REPLACE(COALESCE(p_Cpf, ''), '[^0-9]', '');
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT f.Ambiente INTO v_ambiente
      FROM empresa_fiscal f WHERE f.CodEmpresa = p_CodEmpresa AND f.Ativo = 1;
    IF v_ambiente IS NULL THEN
        LEAVE corpo; -- no row: no NFC-e
    END IF;
    IF v_cpf <> '' AND v_cpf NOT REGEXP '^[0-9]{11}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'CPF inválido.';
    END IF;
    IF COALESCE(p_CNF, '') NOT REGEXP '^[0-9]{8}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código numérico da NFC-e inválido.';
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    SELECT p.CaixaID, p.Estatus INTO v_caixa, v_estatus
      FROM pedido_venda p
     WHERE p.Codigo = p_Pedido AND p.CodEmpresa = p_CodEmpresa
       FOR UPDATE;
    IF v_estatus IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Venda não encontrada.';
    END IF;
    IF v_estatus <> 'FINALIZADO' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Somente uma venda finalizada recebe NFC-e.';
    END IF;
    SELECT MAX(n.NotaID) INTO v_nota
      FROM nfce n
     WHERE n.CodEmpresa = p_CodEmpresa AND n.CodPedido = p_Pedido;
    IF v_nota IS NULL THEN
        CALL adm_ProximoNumeroNFCe(p_CodEmpresa, v_caixa, v_serie, v_numero);
        INSERT INTO nfce (CodEmpresa, CodPedido, CaixaID, Serie, Numero, CNF, TpEmis, Ambiente, Cpf,
                          Estatus, DataEmissao)
        VALUES (p_CodEmpresa, p_Pedido, v_caixa, v_serie, v_numero, p_CNF, 1, v_ambiente,
                v_cpf, 'pendente', UTC_TIMESTAMP()); -- UTC, as every fiscal moment
        SET v_nota = LAST_INSERT_ID();
    END IF;
    IF v_tx THEN COMMIT; END IF;
    SELECT n.NotaID, n.Serie, n.Numero, n.CNF, n.TpEmis, n.Ambiente, n.Cpf, n.Estatus, n.DataEmissao,
           COALESCE(n.Chave, '') AS Chave
      FROM nfce n
     WHERE n.NotaID = v_nota;
END //

-- What the note of a sale is built from: one row per item with the sale, the company and the
-- note on each (never the CSC). The note must have been taken (SP_ReservarNFCe). Per item: the
-- packaging sold (Fator: base units in one; 1 for a code that names none) and the smallest
-- packaging of the product whose code has a GTIN's form (GtinTrib, UnidadeTrib, FatorTrib), the
-- unit the note's taxable fields are in.
DROP PROCEDURE IF EXISTS SP_ConsultaVendaNFCe //
CREATE PROCEDURE SP_ConsultaVendaNFCe(IN p_Nota INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT n.NotaID, n.Serie, n.Numero, n.CNF, n.TpEmis, n.Ambiente, n.Cpf, n.DataEmissao,
           e.Cnpj, e.RazaoSocial, e.Endereco, e.Numero AS NumeroEndereco,
           f.UF, f.CodMunicipio, f.Cidade, f.Bairro, f.Cep, f.IE, f.CRT,
           p.Codigo AS Pedido, p.TotalPedido, p.Dinheiro, p.Debito, p.Credito, p.Cheque, p.Outros,
           p.Pix, p.Troco, p.NomeVendedor AS Operador, c.NomeCaixa,
           i.CodItem, i.Produto, i.CodBarras, i.Descricao, i.Unidade, i.Quantidade, i.ValorUnitario,
           i.Total, pr.unidade AS UnidadeBase, pr.ncm AS Ncm, pr.cfop AS Cfop, pr.csosn AS Csosn, pr.CST AS Cst, pr.CEST AS Cest,
           pr.Origem, pr.ImpFederal, pr.AliquotaIcms, pr.AliquotaPIS, pr.AliquotaCOFINS,
           pr.PISCST AS PisCst, pr.COFINSCST AS CofinsCst, pr.RedBcIcms,
           IF(i.IdEmbalagem IS NULL, 1, ROUND(i.Quantidade / i.QuantTela)) AS Fator,
           COALESCE(bt.CodigoBarras, '') AS GtinTrib, COALESCE(bt.Embalagem, '') AS UnidadeTrib,
           COALESCE(bt.Fator, 1) AS FatorTrib,
           -- IBPT rates (99_ibpt.sql) by NCM and exception, federal by origin; NULL: not in the table
           IF(pr.Origem IN (1, 2, 6, 7), ia.Importado, ia.Nacional) AS IbptFederal,
           ia.Estadual AS IbptEstadual, ia.Municipal AS IbptMunicipal
      FROM nfce n
      JOIN empresa e ON e.CodigoEmpresa = n.CodEmpresa
      JOIN empresa_fiscal f ON f.CodEmpresa = n.CodEmpresa
      JOIN pedido_venda p ON p.Codigo = n.CodPedido
      JOIN caixa c ON c.CaixaID = p.CaixaID
      JOIN pedido_item i ON i.CodPedido = p.Codigo
      JOIN produto pr ON pr.CodEmpresa = i.CodEmpresa AND pr.Codigo = i.Produto
      LEFT JOIN ibpt_tabela it ON it.CodEmpresa = n.CodEmpresa AND it.UF = f.UF
      LEFT JOIN ibpt_aliquota ia ON ia.CodEmpresa = it.CodEmpresa AND ia.Tipo = 0
                                AND ia.Codigo = pr.ncm AND ia.Ex = pr.ExTipi
      LEFT JOIN embalagem bt
        ON bt.id_embalagem = (SELECT b.id_embalagem FROM embalagem b
                               WHERE b.CodEmpresa = i.CodEmpresa AND b.Produto = i.Produto
                                 AND b.CodigoBarras REGEXP '^([0-9]{8}|[0-9]{12}|[013-9][0-9]{12}|[0-9]{14})$'
                               ORDER BY b.Fator, b.id_embalagem LIMIT 1)
     WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa
     ORDER BY i.CodItem;
END //

-- The QR code's parameters (version 2) of a note, with the hash over the company's CSC, which
-- never leaves the server. The key must be the note's (CNPJ, model, series, number, CNF); it is
-- stored with the note. p_Dados: empty for an online note, "DD|vNF|digVal" for contingency.
DROP PROCEDURE IF EXISTS SP_QrCodeNFCe //
CREATE PROCEDURE SP_QrCodeNFCe(IN p_Nota INT, IN p_Chave VARCHAR(44), IN p_Dados VARCHAR(200),
                               IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_esperada VARCHAR(44) DEFAULT NULL;
    DECLARE v_chave VARCHAR(44) DEFAULT NULL;
    DECLARE v_ambiente INT;
    DECLARE v_cscid INT;
    DECLARE v_csc VARCHAR(36);
    DECLARE v_texto VARCHAR(400);
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT CONCAT(e.Cnpj, '65', LPAD(n.Serie, 3, '0'), LPAD(n.Numero, 9, '0'), n.TpEmis, n.CNF),
           n.Chave, n.Ambiente, f.CscId, f.Csc
      INTO v_esperada, v_chave, v_ambiente, v_cscid, v_csc
      FROM nfce n
      JOIN empresa e ON e.CodigoEmpresa = n.CodEmpresa
      JOIN empresa_fiscal f ON f.CodEmpresa = n.CodEmpresa
     WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa;
    IF v_esperada IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'NFC-e não encontrada.';
    END IF;
    IF COALESCE(p_Chave, '') NOT REGEXP '^[0-9]{44}$' OR SUBSTRING(p_Chave, 7, 37) <> v_esperada
       OR (v_chave IS NOT NULL AND v_chave <> p_Chave) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Chave de acesso não confere com a NFC-e.';
    END IF;
    IF COALESCE(p_Dados, '') NOT REGEXP '^([0-9]{2}\\|[0-9]+\\.[0-9]{2}\\|[0-9a-f]{56})?$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Dados do QR Code inválidos.';
    END IF;
    IF v_chave IS NULL THEN
        UPDATE nfce n SET n.Chave = p_Chave WHERE n.NotaID = p_Nota;
    END IF;
    SET v_texto = CONCAT(p_Chave, '|2|', v_ambiente, '|',
                         IF(COALESCE(p_Dados, '') = '', '', CONCAT(p_Dados, '|')), v_cscid);
    SELECT CONCAT(v_texto, '|', UPPER(SHA1(CONCAT(v_texto, v_csc)))) AS Parametros;
END //

-- Stores a note's signed XML before it is sent (a lost answer is reconciled from it).
DROP PROCEDURE IF EXISTS SP_GravarNFCe //
CREATE PROCEDURE SP_GravarNFCe(IN p_Nota INT, IN p_Xml MEDIUMTEXT,
                               IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    UPDATE nfce n SET n.Xml = p_Xml
     WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa AND n.Estatus <> 'autorizada'
       AND n.Chave IS NOT NULL;
    IF ROW_COUNT() = 0 AND NOT EXISTS (SELECT 1 FROM nfce n WHERE n.NotaID = p_Nota
                                          AND n.CodEmpresa = p_CodEmpresa AND n.Xml <=> p_Xml) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'NFC-e não encontrada ou já autorizada.';
    END IF;
END //

-- The state's answer to a note: 100 or 150 authorise it (p_Xml is then the nfeProc, stored in
-- place of the signed note), any other code rejects it with the reason. An authorised note is
-- never changed again.
DROP PROCEDURE IF EXISTS SP_RetornoNFCe //
CREATE PROCEDURE SP_RetornoNFCe(IN p_Nota INT, IN p_CStat INT, IN p_Motivo VARCHAR(255),
                                IN p_Protocolo VARCHAR(20), IN p_DataAutorizacao DATETIME,
                                IN p_Xml MEDIUMTEXT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_estatus VARCHAR(20) DEFAULT NULL;
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT n.Estatus INTO v_estatus FROM nfce n
     WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa;
    IF v_estatus IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'NFC-e não encontrada.';
    END IF;
    IF v_estatus <> 'autorizada' THEN
        IF p_CStat IN (100, 150) THEN
            IF COALESCE(p_Protocolo, '') = '' OR COALESCE(p_Xml, '') = '' THEN
                SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Autorização sem protocolo ou sem XML.';
            END IF;
            UPDATE nfce n
               SET n.Estatus = 'autorizada', n.CStat = p_CStat, n.Motivo = LEFT(COALESCE(p_Motivo, ''), 255),
                   n.Protocolo = p_Protocolo, n.DataAutorizacao = fn_Data(p_DataAutorizacao), n.Xml = p_Xml,
                   -- a note marked to be voided was replaced: authorised, it is cancelled by substitution
                   n.Pendencia = IF(n.Pendencia = 'inutilizar', 'substituir', n.Pendencia)
             WHERE n.NotaID = p_Nota;
        ELSE
            UPDATE nfce n
               SET n.Estatus = 'rejeitada', n.CStat = p_CStat, n.Motivo = LEFT(COALESCE(p_Motivo, ''), 255)
             WHERE n.NotaID = p_Nota;
        END IF;
    END IF;
END //

-- The note of a sale (the newest), for the DANFE's second copy. No row: the sale has none.
DROP PROCEDURE IF EXISTS SP_NFCeDaVenda //
CREATE PROCEDURE SP_NFCeDaVenda(IN p_Pedido INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT n.NotaID, n.Estatus, n.Chave, n.Serie, n.Numero, n.CStat, n.Motivo, n.Protocolo, n.Xml
      FROM nfce n
     WHERE n.CodEmpresa = p_CodEmpresa AND n.CodPedido = p_Pedido
     ORDER BY n.NotaID DESC
     LIMIT 1;
END //

DELIMITER ;
