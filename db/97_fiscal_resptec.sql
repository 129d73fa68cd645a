-- NFC-e: the technical responsible for the issuing program (infRespTec) and its CSRT.
-- Several states refuse a note without the group (972); some also want the CSRT hash (975):
-- hashCSRT = Base64(SHA-1(CSRT + access key)). The CSRT, like the CSC, is written here and read
-- only by SP_RespTecNFCe, which hands out the hash of one note's key, never the CSRT itself.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- One row per company that names a technical responsible. CsrtId 0: no CSRT.
CREATE TABLE IF NOT EXISTS empresa_resptec (
    CodEmpresa INT NOT NULL,
    Cnpj CHAR(14) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    Contato VARCHAR(60) NOT NULL,
    Email VARCHAR(60) NOT NULL,
    Fone VARCHAR(14) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    CsrtId TINYINT NOT NULL DEFAULT 0,
    Csrt VARCHAR(36) CHARACTER SET ascii COLLATE ascii_bin NOT NULL DEFAULT '',
    AtualizadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (CodEmpresa),
    CONSTRAINT ck_resptec_csrt CHECK (CsrtId BETWEEN 0 AND 99 AND (CsrtId = 0) = (Csrt = '')),
    CONSTRAINT fk_resptec_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DELIMITER //

-- Internal: checks and stores the company's technical responsible. p_CsrtId NULL keeps the
-- stored CSRT and its id; 0 removes them; 1 to 99 sets the id, with p_Csrt (an empty p_Csrt
-- keeps the stored CSRT when there is one).
DROP PROCEDURE IF EXISTS adm_GravarResponsavelTecnico //
CREATE PROCEDURE adm_GravarResponsavelTecnico(IN p_CodEmpresa INT, IN p_Cnpj VARCHAR(20),
                                              IN p_Contato VARCHAR(100), IN p_Email VARCHAR(100),
                                              IN p_Fone VARCHAR(30), IN p_CsrtId INT,
                                              IN p_Csrt VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_cnpj VARCHAR(20) DEFAULT REGEXP_REPLACE(COALESCE(p_Cnpj, ''), '[^0-9]', '');
    DECLARE v_contato VARCHAR(100) DEFAULT TRIM(COALESCE(p_Contato, ''));
    DECLARE v_email VARCHAR(100) DEFAULT TRIM(COALESCE(p_Email, ''));
    DECLARE v_fone VARCHAR(30) DEFAULT REGEXP_REPLACE(COALESCE(p_Fone, ''), '[^0-9]', '');
    DECLARE v_csrt VARCHAR(100) DEFAULT TRIM(COALESCE(p_Csrt, ''));
    DECLARE v_guardado VARCHAR(36) DEFAULT NULL;
    DECLARE v_id_guardado INT DEFAULT 0;
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    IF fn_CnpjValido(v_cnpj) = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'CNPJ do responsável técnico inválido.';
    END IF;
    IF CHAR_LENGTH(v_contato) NOT BETWEEN 2 AND 60 OR v_contato REGEXP '[[:cntrl:]]' THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'O contato do responsável técnico tem de 2 a 60 caracteres.';
    END IF;
    IF CHAR_LENGTH(v_email) NOT BETWEEN 6 AND 60
       OR v_email NOT REGEXP '^[^@[:space:]]+@[^@[:space:]]+\\.[^@[:space:]]+$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'E-mail do responsável técnico inválido.';
    END IF;
    IF v_fone NOT REGEXP '^[0-9]{6,14}$' THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'O telefone do responsável técnico tem de 6 a 14 dígitos (com DDD).';
    END IF;
    IF p_CsrtId IS NOT NULL AND p_CsrtId NOT BETWEEN 0 AND 99 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O identificador do CSRT vai de 1 a 99.';
    END IF;
    IF v_csrt <> '' AND v_csrt NOT REGEXP '^[0-9A-Za-z]{16,36}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O CSRT tem de 16 a 36 letras e dígitos.';
    END IF;
    IF p_CsrtId = 0 AND v_csrt <> '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o identificador do CSRT.';
    END IF;
    SELECT r.Csrt, r.CsrtId INTO v_guardado, v_id_guardado
      FROM empresa_resptec r WHERE r.CodEmpresa = p_CodEmpresa;
    IF p_CsrtId IS NULL THEN
        SET v_csrt = COALESCE(v_guardado, '');
        SET p_CsrtId = COALESCE(v_id_guardado, 0);
    ELSEIF p_CsrtId = 0 THEN
        SET v_csrt = '';
    ELSEIF v_csrt = '' THEN
        SET v_csrt = COALESCE(v_guardado, '');
        IF v_csrt = '' THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o CSRT.';
        END IF;
    END IF;
    INSERT INTO empresa_resptec (CodEmpresa, Cnpj, Contato, Email, Fone, CsrtId, Csrt)
    VALUES (p_CodEmpresa, v_cnpj, v_contato, v_email, v_fone, p_CsrtId, v_csrt)
    ON DUPLICATE KEY UPDATE Cnpj = VALUES(Cnpj), Contato = VALUES(Contato), Email = VALUES(Email),
        Fone = VALUES(Fone), CsrtId = VALUES(CsrtId), Csrt = VALUES(Csrt);
END //

-- Internal (admin tool): the company's technical responsible, whether a CSRT is stored (never
-- the CSRT). No row when none is named.
DROP PROCEDURE IF EXISTS adm_ConsultaResponsavelTecnico //
CREATE PROCEDURE adm_ConsultaResponsavelTecnico(IN p_CodEmpresa INT)
    READS SQL DATA
BEGIN
    SELECT r.Cnpj, r.Contato, r.Email, r.Fone, r.CsrtId, CAST(r.Csrt <> '' AS INT) AS CsrtDefinido
      FROM empresa_resptec r
     WHERE r.CodEmpresa = p_CodEmpresa;
END //

-- The manager's "Configuração Fiscal": as adm_ConsultaResponsavelTecnico.
DROP PROCEDURE IF EXISTS SP_ConsultaResponsavelTecnico //
CREATE PROCEDURE SP_ConsultaResponsavelTecnico(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    CALL adm_ConsultaResponsavelTecnico(p_CodEmpresa);
END //

DROP PROCEDURE IF EXISTS SP_GravarResponsavelTecnico //
CREATE PROCEDURE SP_GravarResponsavelTecnico(IN p_Cnpj VARCHAR(20), IN p_Contato VARCHAR(100),
                                             IN p_Email VARCHAR(100), IN p_Fone VARCHAR(30),
                                             IN p_CsrtId INT, IN p_Csrt VARCHAR(100),
                                             IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    CALL adm_GravarResponsavelTecnico(p_CodEmpresa, p_Cnpj, p_Contato, p_Email, p_Fone, p_CsrtId,
                                      p_Csrt);
END //

-- The note's infRespTec: the responsible's fields, idCSRT in two digits and hashCSRT =
-- Base64(SHA-1(CSRT + key)) over the note's own key (checked as SP_QrCodeNFCe checks it), so
-- whatever builds the note (online or in contingency) gets the hash and never the CSRT. Empty
-- IdCsrt and HashCsrt without a CSRT; no row when the company names no responsible.
DROP PROCEDURE IF EXISTS SP_RespTecNFCe //
CREATE PROCEDURE SP_RespTecNFCe(IN p_Nota INT, IN p_Chave VARCHAR(44), IN p_CodEmpresa INT,
                                IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    DECLARE v_esperada VARCHAR(44) DEFAULT NULL;
    DECLARE v_chave VARCHAR(44) DEFAULT NULL;
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT CONCAT(e.Cnpj, '65', LPAD(n.Serie, 3, '0'), LPAD(n.Numero, 9, '0'), n.TpEmis, n.CNF),
           n.Chave
      INTO v_esperada, v_chave
      FROM nfce n
      JOIN empresa e ON e.CodigoEmpresa = n.CodEmpresa
     WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa;
    IF v_esperada IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'NFC-e não encontrada.';
    END IF;
    IF COALESCE(p_Chave, '') NOT REGEXP '^[0-9]{44}$' OR SUBSTRING(p_Chave, 7, 37) <> v_esperada
       OR (v_chave IS NOT NULL AND v_chave <> p_Chave) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Chave de acesso não confere com a NFC-e.';
    END IF;
    SELECT r.Cnpj, r.Contato, r.Email, r.Fone,
           IF(r.Csrt = '', '', LPAD(r.CsrtId, 2, '0')) AS IdCsrt,
           IF(r.Csrt = '', '', TO_BASE64(UNHEX(SHA1(CONCAT(r.Csrt, p_Chave))))) AS HashCsrt
      FROM empresa_resptec r
     WHERE r.CodEmpresa = p_CodEmpresa;
END //

DELIMITER ;
