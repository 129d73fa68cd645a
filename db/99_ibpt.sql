-- The approximate taxes of Lei 12.741/2012 from the IBPT table: one table per company, the one
-- of its state (the file the IBPT publishes per UF), with the federal rate for national and for
-- imported goods and the state and municipal rates of each code (NCM, NBS or LC 116) and TIPI
-- exception. A note's item matched by NCM and exception takes its rates from here; an item whose
-- NCM is not in the table keeps the product's own federal percentage (produto.ImpFederal).

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- The table in use: its state, version, key, source and validity, as the file said.
CREATE TABLE IF NOT EXISTS ibpt_tabela (
    CodEmpresa INT NOT NULL,
    UF CHAR(2) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    Versao VARCHAR(20) NOT NULL,
    Chave VARCHAR(20) NOT NULL,
    Fonte VARCHAR(100) NOT NULL,
    VigenciaInicio DATE NOT NULL,
    VigenciaFim DATE NOT NULL,
    Linhas INT NOT NULL,
    ImportadaEm DATETIME NOT NULL,
    PRIMARY KEY (CodEmpresa),
    CONSTRAINT fk_ibpt_tabela_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Its rows. Tipo: 0 NCM, 1 NBS, 2 LC 116; Ex: the TIPI exception ('' for none). Rates in percent.
CREATE TABLE IF NOT EXISTS ibpt_aliquota (
    CodEmpresa INT NOT NULL,
    Tipo TINYINT NOT NULL,
    Codigo VARCHAR(9) NOT NULL,  -- the same collation as produto.ncm: the item's seek uses the key
    Ex VARCHAR(3) NOT NULL DEFAULT '',
    Nacional DECIMAL(7,4) NOT NULL,
    Importado DECIMAL(7,4) NOT NULL,
    Estadual DECIMAL(7,4) NOT NULL,
    Municipal DECIMAL(7,4) NOT NULL,
    PRIMARY KEY (CodEmpresa, Tipo, Codigo, Ex),
    CONSTRAINT ck_ibpt_tipo CHECK (Tipo IN (0, 1, 2)),
    CONSTRAINT ck_ibpt_aliquotas CHECK (Nacional BETWEEN 0 AND 100 AND Importado BETWEEN 0 AND 100
                                        AND Estadual BETWEEN 0 AND 100 AND Municipal BETWEEN 0 AND 100),
    CONSTRAINT fk_ibpt_aliquota_tabela FOREIGN KEY (CodEmpresa) REFERENCES ibpt_tabela (CodEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The product's TIPI exception (EX), matched with its NCM against the table.
ALTER TABLE produto ADD COLUMN IF NOT EXISTS ExTipi VARCHAR(3) NOT NULL DEFAULT '';

DELIMITER //

-- Internal: replaces the company's table with the one given, in one transaction (a refusal or
-- any failure leaves the previous table whole). p_Linhas: a JSON array of rows
-- [line, code, exception, type, national, imported, state, municipal], the line being the file's,
-- for the reason of a refusal. p_UF: the state the file names ('' when its name says none); it
-- must be the company's.
DROP PROCEDURE IF EXISTS adm_ImportarIbpt //
CREATE PROCEDURE adm_ImportarIbpt(IN p_CodEmpresa INT, IN p_UF VARCHAR(2), IN p_Versao VARCHAR(20),
                                  IN p_Chave VARCHAR(20), IN p_Fonte VARCHAR(100), IN p_Inicio DATE,
                                  IN p_Fim DATE, IN p_Linhas LONGTEXT)
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_uf CHAR(2) DEFAULT NULL;
    DECLARE v_linha INT DEFAULT NULL;
    DECLARE v_linhas INT DEFAULT 0;
    DECLARE v_motivo VARCHAR(255);
    DECLARE EXIT HANDLER FOR 1062
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A tabela IBPT repete um código com a mesma exceção.';
    END;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    SELECT f.UF INTO v_uf FROM empresa_fiscal f WHERE f.CodEmpresa = p_CodEmpresa;
    IF v_uf IS NULL THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'Defina os dados fiscais da empresa (UF) antes de importar a tabela IBPT.';
    END IF;
    IF COALESCE(p_UF, '') <> '' AND UPPER(p_UF) <> v_uf THEN
        SET v_motivo = CONCAT('A tabela IBPT é de ', UPPER(p_UF), '; a empresa é de ', v_uf, '.');
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_motivo;
    END IF;
    IF TRIM(COALESCE(p_Versao, '')) = '' OR p_Inicio IS NULL OR p_Fim IS NULL OR p_Fim < p_Inicio THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'A tabela IBPT não traz versão ou vigência válidas.';
    END IF;
    IF JSON_VALID(COALESCE(p_Linhas, '')) = 0 OR JSON_LENGTH(p_Linhas) = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A tabela IBPT não tem linhas.';
    END IF;
    -- Every row checked before anything is written: the first bad one is named by its line.
    SELECT MIN(COALESCE(j.Linha, 0)) INTO v_linha
      FROM JSON_TABLE(p_Linhas, '$[*]' COLUMNS (
               Linha INT PATH '$[0]', Codigo VARCHAR(20) PATH '$[1]', Ex VARCHAR(10) PATH '$[2]',
               Tipo INT PATH '$[3]', Nacional DECIMAL(9,4) PATH '$[4]',
               Importado DECIMAL(9,4) PATH '$[5]', Estadual DECIMAL(9,4) PATH '$[6]',
               Municipal DECIMAL(9,4) PATH '$[7]')) j
     WHERE COALESCE(j.Tipo, -1) NOT IN (0, 1, 2)
        OR COALESCE(j.Codigo, '') NOT REGEXP IF(j.Tipo = 0, '^[0-9]{8}$', '^[0-9]{1,9}$')
        OR COALESCE(j.Ex, 'x') NOT REGEXP '^[0-9]{0,3}$'
        OR COALESCE(j.Nacional, -1) NOT BETWEEN 0 AND 100 OR COALESCE(j.Importado, -1) NOT BETWEEN 0 AND 100
        OR COALESCE(j.Estadual, -1) NOT BETWEEN 0 AND 100 OR COALESCE(j.Municipal, -1) NOT BETWEEN 0 AND 100;
    IF v_linha IS NOT NULL THEN
        SET v_motivo = CONCAT('Linha ', v_linha, ' da tabela IBPT inválida.');
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_motivo;
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    DELETE FROM ibpt_aliquota WHERE CodEmpresa = p_CodEmpresa;
    INSERT INTO ibpt_tabela (CodEmpresa, UF, Versao, Chave, Fonte, VigenciaInicio, VigenciaFim, Linhas,
                             ImportadaEm)
    VALUES (p_CodEmpresa, v_uf, TRIM(p_Versao), TRIM(COALESCE(p_Chave, '')), TRIM(COALESCE(p_Fonte, '')),
            p_Inicio, p_Fim, 0, NOW())
    ON DUPLICATE KEY UPDATE UF = VALUES(UF), Versao = VALUES(Versao), Chave = VALUES(Chave),
        Fonte = VALUES(Fonte), VigenciaInicio = VALUES(VigenciaInicio),
        VigenciaFim = VALUES(VigenciaFim), ImportadaEm = VALUES(ImportadaEm);
    INSERT INTO ibpt_aliquota (CodEmpresa, Tipo, Codigo, Ex, Nacional, Importado, Estadual, Municipal)
    SELECT p_CodEmpresa, j.Tipo, j.Codigo, j.Ex, j.Nacional, j.Importado, j.Estadual, j.Municipal
      FROM JSON_TABLE(p_Linhas, '$[*]' COLUMNS (
               Codigo VARCHAR(9) PATH '$[1]', Ex VARCHAR(3) PATH '$[2]', Tipo INT PATH '$[3]',
               Nacional DECIMAL(7,4) PATH '$[4]', Importado DECIMAL(7,4) PATH '$[5]',
               Estadual DECIMAL(7,4) PATH '$[6]', Municipal DECIMAL(7,4) PATH '$[7]')) j;
    SET v_linhas = ROW_COUNT();
    UPDATE ibpt_tabela t SET t.Linhas = v_linhas WHERE t.CodEmpresa = p_CodEmpresa;
    IF v_tx THEN COMMIT; END IF;
    SELECT t.UF, t.Versao, t.Linhas, t.VigenciaInicio, t.VigenciaFim
      FROM ibpt_tabela t WHERE t.CodEmpresa = p_CodEmpresa;
END //

-- The manager's import (window): as adm_ImportarIbpt, for the session's company.
DROP PROCEDURE IF EXISTS SP_ImportarIbpt //
CREATE PROCEDURE SP_ImportarIbpt(IN p_UF VARCHAR(2), IN p_Versao VARCHAR(20), IN p_Chave VARCHAR(20),
                                 IN p_Fonte VARCHAR(100), IN p_Inicio DATE, IN p_Fim DATE,
                                 IN p_Linhas LONGTEXT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    CALL adm_ImportarIbpt(p_CodEmpresa, p_UF, p_Versao, p_Chave, p_Fonte, p_Inicio, p_Fim, p_Linhas);
END //

-- The table in use (manager): state, version, key, source, validity, rows, when imported, and
-- whether it is still the company's state. No row when none was imported.
DROP PROCEDURE IF EXISTS SP_ConsultaIbpt //
CREATE PROCEDURE SP_ConsultaIbpt(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT t.UF, t.Versao, t.Chave, t.Fonte, t.VigenciaInicio, t.VigenciaFim, t.Linhas, t.ImportadaEm,
           CAST(t.UF <=> f.UF AS INT) AS UFEmpresa
      FROM ibpt_tabela t
      LEFT JOIN empresa_fiscal f ON f.CodEmpresa = t.CodEmpresa
     WHERE t.CodEmpresa = p_CodEmpresa;
END //

-- Internal (admin tool): a product's TIPI exception, '' for none.
DROP PROCEDURE IF EXISTS adm_DefinirExTipiProduto //
CREATE PROCEDURE adm_DefinirExTipiProduto(IN p_CodEmpresa INT, IN p_Produto INT, IN p_Ex VARCHAR(10))
    MODIFIES SQL DATA
BEGIN
    IF COALESCE(p_Ex, '') NOT REGEXP '^[0-9]{0,3}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A exceção da TIPI tem até 3 dígitos.';
    END IF;
    UPDATE produto p SET p.ExTipi = COALESCE(p_Ex, '')
     WHERE p.Codigo = p_Produto AND p.CodEmpresa = p_CodEmpresa;
    IF ROW_COUNT() = 0 AND NOT EXISTS (SELECT 1 FROM produto p WHERE p.Codigo = p_Produto
                                          AND p.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto não encontrado nesta empresa.';
    END IF;
END //

DELIMITER ;
