-- The company's A1 certificate kept for the workstations' signers (tilvar-assinador). The
-- PKCS#12 is stored as the manager gave it (it is encrypted under its password); the password is
-- stored beside it. Neither is readable by the program's account (tilvar_programa): only the
-- admin tool writes them (adm_GravarCertificado) and only an enrolled signer's account, mapped
-- in conta_assinador and granted EXECUTE on adm_AssinadorCertificado alone, reads them.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

CREATE TABLE IF NOT EXISTS empresa_certificado (
    CodEmpresa INT NOT NULL,
    Pkcs12 MEDIUMBLOB NOT NULL,
    Senha VARBINARY(255) NOT NULL,
    Titular VARCHAR(255) NOT NULL,
    ValidoAte DATETIME NULL,
    Revisao BIGINT NOT NULL DEFAULT 1,
    GravadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (CodEmpresa),
    CONSTRAINT fk_certificado_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The signers' database accounts and the company each one signs for.
CREATE TABLE IF NOT EXISTS conta_assinador (
    Conta VARCHAR(80) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    CodEmpresa INT NOT NULL,
    CriadaEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (Conta),
    KEY ix_conta_assinador (CodEmpresa),
    CONSTRAINT fk_assinador_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DELIMITER //

-- Stores (or replaces) the company's certificate; each replacement moves the revision, which the
-- running signers poll. The PKCS#12 comes as base64.
DROP PROCEDURE IF EXISTS adm_GravarCertificado //
CREATE PROCEDURE adm_GravarCertificado(IN p_CodEmpresa INT, IN p_Pkcs12 MEDIUMTEXT,
                                       IN p_Senha VARCHAR(255), IN p_Titular VARCHAR(255),
                                       IN p_ValidoAte DATETIME)
    MODIFIES SQL DATA
BEGIN
    DECLARE v_pfx MEDIUMBLOB DEFAULT FROM_BASE64(COALESCE(p_Pkcs12, ''));
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    IF v_pfx IS NULL OR LENGTH(v_pfx) = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Certificado vazio.';
    END IF;
    INSERT INTO empresa_certificado (CodEmpresa, Pkcs12, Senha, Titular, ValidoAte, Revisao)
    VALUES (p_CodEmpresa, v_pfx, CAST(COALESCE(p_Senha, '') AS BINARY), COALESCE(p_Titular, ''),
            p_ValidoAte, 1)
    ON DUPLICATE KEY UPDATE
        Pkcs12 = VALUES(Pkcs12), Senha = VALUES(Senha), Titular = VALUES(Titular),
        ValidoAte = VALUES(ValidoAte), Revisao = Revisao + 1, GravadoEm = CURRENT_TIMESTAMP;
    SELECT c.Revisao FROM empresa_certificado c WHERE c.CodEmpresa = p_CodEmpresa;
END //

-- Maps a signer's account to its company (one company per account).
DROP PROCEDURE IF EXISTS adm_MapearAssinador //
CREATE PROCEDURE adm_MapearAssinador(IN p_conta VARCHAR(80), IN p_codigo INT)
    MODIFIES SQL DATA
BEGIN
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_codigo) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    IF p_conta IS NULL OR p_conta NOT REGEXP '^[a-z0-9_]{1,80}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Nome de conta inválido.';
    END IF;
    IF EXISTS (SELECT 1 FROM conta_assinador ca
                WHERE ca.Conta = p_conta AND ca.CodEmpresa <> p_codigo)
       OR EXISTS (SELECT 1 FROM conta_empresa ce WHERE ce.Conta = p_conta) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A conta já serve outra empresa.';
    END IF;
    INSERT IGNORE INTO conta_assinador (Conta, CodEmpresa) VALUES (p_conta, p_codigo);
END //

-- What a signer asks for: its company (from the calling account, USER()), the certificate's
-- revision and, when it differs from p_Revisao, the certificate, its password and the fiscal
-- data the signer's rules need (CNPJ, UF, environment). Refused for any other account.
DROP PROCEDURE IF EXISTS adm_AssinadorCertificado //
CREATE PROCEDURE adm_AssinadorCertificado(IN p_Revisao BIGINT)
    READS SQL DATA
BEGIN
    DECLARE v_empresa INT DEFAULT (
        SELECT ca.CodEmpresa FROM conta_assinador ca
         WHERE ca.Conta = CONVERT(SUBSTRING_INDEX(USER(), '@', 1) USING ascii) COLLATE ascii_bin);
    IF v_empresa IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Esta conta não é de um assinador.';
    END IF;
    SELECT e.CodigoEmpresa, e.Cnpj, f.UF, f.Ambiente, c.Revisao,
           IF(c.Revisao <=> p_Revisao, NULL, TO_BASE64(c.Pkcs12)) AS Pkcs12,
           IF(c.Revisao <=> p_Revisao, NULL, CAST(c.Senha AS CHAR(255))) AS Senha
      FROM empresa e
      LEFT JOIN empresa_fiscal f ON f.CodEmpresa = e.CodigoEmpresa
      LEFT JOIN empresa_certificado c ON c.CodEmpresa = e.CodigoEmpresa
     WHERE e.CodigoEmpresa = v_empresa AND e.Estatus = 'ATIVO';
END //

DELIMITER ;
