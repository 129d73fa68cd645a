-- Pix at the till: the shop's key, and the receiver's name and city as the payer's bank shows
-- them, from which the till makes the static QR code (BR Code) for the amount due. No key: the
-- till behaves as without Pix codes.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- One row per company that has a key. The key is kept as the code carries it: CPF and CNPJ as
-- digits, e-mail and random key in lower case, phone as +55 and digits.
CREATE TABLE IF NOT EXISTS empresa_pix (
    CodEmpresa INT NOT NULL,
    TipoChave VARCHAR(10) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    Chave VARCHAR(77) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    Nome VARCHAR(25) NOT NULL,
    Cidade VARCHAR(15) NOT NULL,
    AtualizadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (CodEmpresa),
    CONSTRAINT ck_pix_tipo CHECK (TipoChave IN ('CPF', 'CNPJ', 'EMAIL', 'TELEFONE', 'ALEATORIA')),
    CONSTRAINT fk_pix_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DELIMITER //

-- Why a key does not suit its kind (NULL when it does): CPF and CNPJ with their check digits,
-- an e-mail of at most 77 characters in lower case, a Brazilian phone (+55, DDD, 8 or 9 digits),
-- a random key as a lower-case UUID.
CREATE OR REPLACE FUNCTION fn_PixChaveInvalida(p_Tipo VARCHAR(20), p_Chave VARCHAR(255))
    RETURNS VARCHAR(200)
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v_c VARBINARY(255) DEFAULT CAST(COALESCE(p_Chave, '') AS BINARY);
    DECLARE v_i INT DEFAULT 1;
    DECLARE v_soma INT DEFAULT 0;
    DECLARE v_dv INT;
    CASE COALESCE(p_Tipo, '')
    WHEN 'CPF' THEN
        IF v_c NOT REGEXP '^[0-9]{11}$' OR v_c = REPEAT(LEFT(v_c, 1), 11) THEN
            RETURN 'CPF da chave Pix: 11 dígitos, sem pontuação.';
        END IF;
        WHILE v_i <= 9 DO
            SET v_soma = v_soma + CAST(SUBSTRING(v_c, v_i, 1) AS UNSIGNED) * (11 - v_i);
            SET v_i = v_i + 1;
        END WHILE;
        SET v_dv = (v_soma * 10) MOD 11 MOD 10;
        IF v_dv <> CAST(SUBSTRING(v_c, 10, 1) AS UNSIGNED) THEN
            RETURN 'CPF da chave Pix inválido.';
        END IF;
        SET v_i = 1, v_soma = 0;
        WHILE v_i <= 10 DO
            SET v_soma = v_soma + CAST(SUBSTRING(v_c, v_i, 1) AS UNSIGNED) * (12 - v_i);
            SET v_i = v_i + 1;
        END WHILE;
        SET v_dv = (v_soma * 10) MOD 11 MOD 10;
        IF v_dv <> CAST(SUBSTRING(v_c, 11, 1) AS UNSIGNED) THEN
            RETURN 'CPF da chave Pix inválido.';
        END IF;
    WHEN 'CNPJ' THEN
        IF v_c NOT REGEXP '^[0-9]{14}$' OR NOT fn_CnpjValido(p_Chave) THEN
            RETURN 'CNPJ da chave Pix inválido (14 dígitos, sem pontuação).';
        END IF;
    WHEN 'EMAIL' THEN
        IF CHAR_LENGTH(p_Chave) > 77
           OR v_c NOT REGEXP '^[a-z0-9.!#$%&''*+/=?^_`{|}~-]+@[a-z0-9]([a-z0-9-]*[a-z0-9])?([.][a-z0-9]([a-z0-9-]*[a-z0-9])?)+$' THEN
            RETURN 'E-mail da chave Pix inválido (até 77 caracteres, em minúsculas).';
        END IF;
    WHEN 'TELEFONE' THEN
        IF v_c NOT REGEXP '^[+]55[1-9]{2}[0-9]{8,9}$' THEN
            RETURN 'Telefone da chave Pix inválido: +55, o DDD e o número, sem espaços.';
        END IF;
    WHEN 'ALEATORIA' THEN
        IF v_c NOT REGEXP '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' THEN
            RETURN 'Chave aleatória Pix inválida (formato 8-4-4-4-12, em minúsculas).';
        END IF;
    ELSE
        RETURN 'Tipo de chave Pix desconhecido (CPF, CNPJ, EMAIL, TELEFONE ou ALEATORIA).';
    END CASE;
    RETURN NULL;
END //

-- Sets the company's Pix data; an empty key removes them. Name (at most 25 characters) and city
-- (at most 15) are stored trimmed and must hold a letter or digit.
DROP PROCEDURE IF EXISTS adm_DefinirPix //
CREATE PROCEDURE adm_DefinirPix(IN p_CodEmpresa INT, IN p_TipoChave VARCHAR(20),
                                IN p_Chave VARCHAR(255), IN p_Nome VARCHAR(255),
                                IN p_Cidade VARCHAR(255))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tipo VARCHAR(20) DEFAULT UPPER(TRIM(COALESCE(p_TipoChave, '')));
    DECLARE v_nome VARCHAR(255) DEFAULT TRIM(COALESCE(p_Nome, ''));
    DECLARE v_cidade VARCHAR(255) DEFAULT TRIM(COALESCE(p_Cidade, ''));
    DECLARE v_msg VARCHAR(200);
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    IF COALESCE(p_Chave, '') = '' THEN
        DELETE FROM empresa_pix WHERE CodEmpresa = p_CodEmpresa;
    ELSE
        SET v_msg = fn_PixChaveInvalida(v_tipo, p_Chave);
        IF v_msg IS NOT NULL THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
        END IF;
        IF v_nome NOT REGEXP '[[:alnum:]]' THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do recebedor Pix.';
        END IF;
        IF CHAR_LENGTH(v_nome) > 25 THEN
            SIGNAL SQLSTATE '45000'
                SET MESSAGE_TEXT = 'O nome do recebedor Pix tem no máximo 25 caracteres.';
        END IF;
        IF v_cidade NOT REGEXP '[[:alnum:]]' THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe a cidade do recebedor Pix.';
        END IF;
        IF CHAR_LENGTH(v_cidade) > 15 THEN
            SIGNAL SQLSTATE '45000'
                SET MESSAGE_TEXT = 'A cidade do recebedor Pix tem no máximo 15 caracteres.';
        END IF;
        INSERT INTO empresa_pix (CodEmpresa, TipoChave, Chave, Nome, Cidade)
        VALUES (p_CodEmpresa, v_tipo, p_Chave, v_nome, v_cidade)
        ON DUPLICATE KEY UPDATE TipoChave = VALUES(TipoChave), Chave = VALUES(Chave),
                                Nome = VALUES(Nome), Cidade = VALUES(Cidade);
    END IF;
END //

-- The company's Pix data, from the manager's session ("Pix" window).
DROP PROCEDURE IF EXISTS SP_AlterarPix //
CREATE PROCEDURE SP_AlterarPix(IN p_TipoChave VARCHAR(20), IN p_Chave VARCHAR(255),
                               IN p_Nome VARCHAR(255), IN p_Cidade VARCHAR(255),
                               IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    CALL adm_DefinirPix(p_CodEmpresa, p_TipoChave, p_Chave, p_Nome, p_Cidade);
END //

-- The company's Pix data for any logged-in user (the till makes the code from them): one row,
-- or none when the company has no key.
DROP PROCEDURE IF EXISTS SP_ConsultaPix //
CREATE PROCEDURE SP_ConsultaPix(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT p.TipoChave, p.Chave, p.Nome, p.Cidade
      FROM empresa_pix p
     WHERE p.CodEmpresa = p_CodEmpresa;
END //

DELIMITER ;
