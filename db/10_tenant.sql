-- Shared routines: the tenant check every procedure runs first, the packaging price rule, the
-- password hash, the CNPJ check digits and the "no date" rule. Each rule lives only here.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

-- The company of the calling account: the user name the client connected with (USER(), not
-- CURRENT_USER(), which inside a procedure is its definer) mapped in conta_empresa; NULL for an
-- account that serves no company.
CREATE OR REPLACE FUNCTION fn_EmpresaDaConta()
    RETURNS INT
    READS SQL DATA
BEGIN
    RETURN (SELECT ce.CodEmpresa FROM conta_empresa ce
             WHERE ce.Conta = CONVERT(SUBSTRING_INDEX(USER(), '@', 1) USING ascii) COLLATE ascii_bin);
END //

-- Refuses (SQLSTATE 45000) unless the code and the CNPJ name the same active company and the
-- calling account belongs to that company. The CNPJ is compared by its digits, so
-- "12.345.678/0001-95" and "12345678000195" are equal.
DROP PROCEDURE IF EXISTS VerificaEmpresa //
CREATE PROCEDURE VerificaEmpresa(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    IF p_CodEmpresa IS NULL OR p_CodCnpj IS NULL
       OR NOT (fn_EmpresaDaConta() <=> p_CodEmpresa)
       OR NOT EXISTS (
        SELECT 1 FROM empresa e
         WHERE e.CodigoEmpresa = p_CodEmpresa
           AND e.Cnpj = REGEXP_REPLACE(p_CodCnpj, '[^0-9]', '')
           AND e.Estatus = 'ATIVO') THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não autorizada: código e CNPJ não conferem com uma empresa ativa.';
    END IF;
END //

-- The selling price itself is the generated column produto.PrecoVenda (00_schema.sql).
DROP FUNCTION IF EXISTS fn_PrecoVenda //

-- Price of one base unit sold through a packaging: the selling price less the packaging's
-- discount percentage, to four decimals.
CREATE OR REPLACE FUNCTION fn_PrecoUnitario(p_PrecoVenda DECIMAL(19,4), p_Desconto DECIMAL(19,4))
    RETURNS DECIMAL(19,4)
    DETERMINISTIC NO SQL
BEGIN
    RETURN ROUND(p_PrecoVenda * (1 - COALESCE(p_Desconto, 0) / 100), 4);
END //

-- Login hash: LOWER(SHA2(salt || password, 256)) over the UTF-8 bytes; refuses without a salt.
CREATE OR REPLACE FUNCTION fn_HashSenha(p_Senha VARCHAR(255))
    RETURNS CHAR(64) CHARACTER SET ascii
    READS SQL DATA
BEGIN
    DECLARE v_sal VARCHAR(255) DEFAULT NULL;
    SELECT c.Valor INTO v_sal FROM configuracao c WHERE c.Chave = 'Sal';
    IF v_sal IS NULL OR v_sal = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Sal de senha não configurado no servidor.';
    END IF;
    RETURN LOWER(SHA2(CONCAT(v_sal, COALESCE(p_Senha, '')), 256));
END //

-- 1 when the text holds a CNPJ with correct check digits (punctuation ignored, 14 digits,
-- not all digits equal), else 0.
CREATE OR REPLACE FUNCTION fn_CnpjValido(p_Cnpj VARCHAR(100))
    RETURNS TINYINT(1)
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v_d VARCHAR(100) DEFAULT REGEXP_REPLACE(COALESCE(p_Cnpj, ''), '[^0-9]', '');
    DECLARE v_i INT DEFAULT 1;
    DECLARE v_soma INT DEFAULT 0;
    DECLARE v_dv INT;
    IF CHAR_LENGTH(v_d) <> 14 OR v_d = REPEAT(LEFT(v_d, 1), 14) THEN
        RETURN 0;
    END IF;
    -- first check digit: weights 5 4 3 2 9 8 7 6 5 4 3 2
    WHILE v_i <= 12 DO
        SET v_soma = v_soma + CAST(SUBSTRING(v_d, v_i, 1) AS UNSIGNED)
                     * IF(v_i <= 4, 6 - v_i, 14 - v_i);
        SET v_i = v_i + 1;
    END WHILE;
    SET v_dv = IF(v_soma MOD 11 < 2, 0, 11 - v_soma MOD 11);
    IF v_dv <> CAST(SUBSTRING(v_d, 13, 1) AS UNSIGNED) THEN
        RETURN 0;
    END IF;
    -- second check digit: weights 6 5 4 3 2 9 8 7 6 5 4 3 2
    SET v_i = 1;
    SET v_soma = 0;
    WHILE v_i <= 13 DO
        SET v_soma = v_soma + CAST(SUBSTRING(v_d, v_i, 1) AS UNSIGNED)
                     * IF(v_i <= 5, 7 - v_i, 15 - v_i);
        SET v_i = v_i + 1;
    END WHILE;
    SET v_dv = IF(v_soma MOD 11 < 2, 0, 11 - v_soma MOD 11);
    RETURN IF(v_dv = CAST(SUBSTRING(v_d, 14, 1) AS UNSIGNED), 1, 0);
END //

-- "No date": NULL and the zero date of the program's date scale (1899-12-30) are stored as NULL.
CREATE OR REPLACE FUNCTION fn_Data(p_Data DATETIME)
    RETURNS DATETIME
    DETERMINISTIC NO SQL
BEGIN
    RETURN IF(p_Data IS NULL OR p_Data < '1900-01-01', NULL, p_Data);
END //

DELIMITER ;
