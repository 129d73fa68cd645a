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

-- This connection's place in the session table: the server node, and the moment it started
-- (Unix seconds, from its uptime; kept with a login for the record). A cluster node is its wsrep
-- node UUID (new at each start): host name and port repeat between nodes in containers, and
-- server_id is often the same on every node. Read at a login only (a status read); every other
-- call finds its node in its session row (fn_SessaoNo).
CREATE OR REPLACE FUNCTION fn_No()
    RETURNS VARCHAR(100) CHARACTER SET ascii
    READS SQL DATA
BEGIN
    DECLARE v_uuid VARCHAR(64) DEFAULT NULL;
    IF @@wsrep_on THEN
        SELECT g.VARIABLE_VALUE INTO v_uuid
          FROM information_schema.GLOBAL_STATUS g
         WHERE g.VARIABLE_NAME = 'WSREP_GCOMM_UUID';
    END IF;
    RETURN IF(COALESCE(v_uuid, '') = '', CONCAT(@@hostname, ':', @@port), CONCAT('wsrep:', v_uuid));
END //

CREATE OR REPLACE FUNCTION fn_Arranque()
    RETURNS BIGINT
    READS SQL DATA
BEGIN
    RETURN UNIX_TIMESTAMP() - (SELECT CAST(g.VARIABLE_VALUE AS SIGNED)
                                 FROM information_schema.GLOBAL_STATUS g
                                WHERE g.VARIABLE_NAME = 'UPTIME');
END //

-- Records who logged in on this connection (after a successful login). The row holds a random
-- token that only this connection knows (the user variable @tilvar_sessao, private to the
-- connection): a new connection that gets the same number after a restart of the node does not
-- know it, so a row left by an earlier start counts for nothing, at the cost of no status read
-- per call. A manager's login with the password (p_Consente) grants one consent; a later login
-- of anyone else on the same connection keeps it (the till logs its operator in again right
-- after the supervisor). A login by session token grants none.
DROP PROCEDURE IF EXISTS adm_RegistrarSessao //
CREATE PROCEDURE adm_RegistrarSessao(IN p_CodEmpresa INT, IN p_Usuario INT, IN p_Gerente TINYINT,
                                     IN p_Consente TINYINT)
    MODIFIES SQL DATA
BEGIN
    DECLARE v_token CHAR(32) CHARACTER SET ascii DEFAULT NULL;
    SELECT s.Token INTO v_token
      FROM sessao s
     WHERE s.No = fn_No() AND s.Conexao = CONNECTION_ID()
       AND s.Token = CONVERT(@tilvar_sessao USING ascii) COLLATE ascii_bin AND s.Token <> '';
    IF v_token IS NULL THEN
        SET v_token = HEX(RANDOM_BYTES(16));
    END IF;
    -- the server's clock (SYSDATE(): a session moves NOW() with SET timestamp)
    INSERT INTO sessao (No, Conexao, Arranque, Token, CodEmpresa, Usuario, Gerente, Consentimento, Momento)
    VALUES (fn_No(), CONNECTION_ID(), fn_Arranque(), v_token, p_CodEmpresa, p_Usuario, p_Gerente,
            IF(p_Gerente AND p_Consente, SYSDATE(), NULL), SYSDATE())
    ON DUPLICATE KEY UPDATE
        Consentimento = IF(p_Gerente AND p_Consente, SYSDATE(),
                           IF(Token = v_token AND CodEmpresa = p_CodEmpresa, Consentimento, NULL)),
        Arranque = VALUES(Arranque), Token = v_token, CodEmpresa = p_CodEmpresa,
        Usuario = p_Usuario, Gerente = p_Gerente, Momento = SYSDATE();
    SET @tilvar_sessao = v_token;
END //

-- The manager flag of the user logged in on this connection for the company of these keys, read
-- with the account's company, the company's keys and the connection's login token in one read;
-- NULL when any of them fails. The flag is the user's current one: a manager demoted or deleted
-- since the login loses the rights on the connections already logged in. Every call of the
-- program passes here.
CREATE OR REPLACE FUNCTION fn_SessaoGerente(p_CodEmpresa INT, p_CodCnpj VARCHAR(100))
    RETURNS TINYINT
    READS SQL DATA
BEGIN
    RETURN (SELECT u.Gerente
              FROM sessao s
              JOIN usuario u ON u.Codigo = s.Usuario AND u.CodEmpresa = s.CodEmpresa
              JOIN empresa e ON e.CodigoEmpresa = s.CodEmpresa
              JOIN conta_empresa ce ON ce.CodEmpresa = e.CodigoEmpresa
             WHERE s.Token = CONVERT(@tilvar_sessao USING ascii) COLLATE ascii_bin AND s.Token <> ''
               AND s.Conexao = CONNECTION_ID() AND s.CodEmpresa = p_CodEmpresa
               AND e.Cnpj = REGEXP_REPLACE(p_CodCnpj, '[^0-9]', '') AND e.Estatus = 'ATIVO'
               AND ce.Conta = CONVERT(SUBSTRING_INDEX(USER(), '@', 1) USING ascii) COLLATE ascii_bin);
END //

-- The user logged in on this connection (NULL for none); callers have checked the session.
CREATE OR REPLACE FUNCTION fn_SessaoUsuario()
    RETURNS INT
    READS SQL DATA
BEGIN
    RETURN (SELECT s.Usuario
              FROM sessao s
             WHERE s.Token = CONVERT(@tilvar_sessao USING ascii) COLLATE ascii_bin AND s.Token <> ''
               AND s.Conexao = CONNECTION_ID());
END //

-- The node of this connection's session (fn_No at its login; NULL for none): with the connection
-- id it names the session that owns an open order.
CREATE OR REPLACE FUNCTION fn_SessaoNo()
    RETURNS VARCHAR(100) CHARACTER SET ascii
    READS SQL DATA
BEGIN
    RETURN (SELECT s.No
              FROM sessao s
             WHERE s.Token = CONVERT(@tilvar_sessao USING ascii) COLLATE ascii_bin AND s.Token <> ''
               AND s.Conexao = CONNECTION_ID());
END //

-- Refuses unless the tenant keys are right (VerificaEmpresa) and a user of that company logged in
-- on this connection; with p_Gerente, a manager. A refusal says which of them failed.
DROP PROCEDURE IF EXISTS adm_VerificaSessao //
CREATE PROCEDURE adm_VerificaSessao(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100), IN p_Gerente TINYINT)
    READS SQL DATA
BEGIN
    DECLARE v_gerente TINYINT DEFAULT fn_SessaoGerente(p_CodEmpresa, p_CodCnpj);
    IF v_gerente IS NULL THEN
        CALL VerificaEmpresa(p_CodEmpresa, p_CodCnpj);
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Sessão não iniciada: entre com usuário e senha.';
    END IF;
    IF p_Gerente AND NOT v_gerente THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Operação permitida somente ao gerente.';
    END IF;
END //

-- The checks of a company's procedures: a logged-in user (VerificaSessao) or a manager
-- (VerificaGerente). Both include the tenant check; the accepted case costs one read and no
-- further call, a refusal is explained by adm_VerificaSessao.
DROP PROCEDURE IF EXISTS VerificaSessao //
CREATE PROCEDURE VerificaSessao(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    IF fn_SessaoGerente(p_CodEmpresa, p_CodCnpj) IS NULL THEN
        CALL adm_VerificaSessao(p_CodEmpresa, p_CodCnpj, 0);
    END IF;
END //

DROP PROCEDURE IF EXISTS VerificaGerente //
CREATE PROCEDURE VerificaGerente(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    IF NOT COALESCE(fn_SessaoGerente(p_CodEmpresa, p_CodCnpj), 0) THEN
        CALL adm_VerificaSessao(p_CodEmpresa, p_CodCnpj, 1);
    END IF;
END //

-- A cancellation or a withdrawal: a logged-in user and a supervisor's consent given on this
-- connection within the last five minutes of the server's clock, which this use consumes.
DROP PROCEDURE IF EXISTS VerificaConsentimento //
CREATE PROCEDURE VerificaConsentimento(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL adm_VerificaSessao(p_CodEmpresa, p_CodCnpj, 0);
    UPDATE sessao s
       SET s.Consentimento = NULL
     WHERE s.Token = CONVERT(@tilvar_sessao USING ascii) COLLATE ascii_bin AND s.Token <> ''
       AND s.Conexao = CONNECTION_ID()
       AND s.Consentimento >= SYSDATE() - INTERVAL 5 MINUTE;
    IF ROW_COUNT() = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Operação não autorizada pelo supervisor.';
    END IF;
END //

-- The key of the next write that must land once (a ring-up, a withdrawal, a stock movement):
-- kept in this connection's @tilvar_chave until that write's procedure takes it (fn_TomarChave).
-- 32 hexadecimal digits, generated once by the workstation and sent again with every retry.
DROP PROCEDURE IF EXISTS SP_DefinirChave //
CREATE PROCEDURE SP_DefinirChave(IN p_Chave VARCHAR(64), IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    SET @tilvar_chave = NULL;
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    IF p_Chave IS NULL OR p_Chave NOT REGEXP '^[0-9A-Fa-f]{32}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Chave da operação inválida.';
    END IF;
    SET @tilvar_chave = LOWER(p_Chave);
END //

-- Takes the key SP_DefinirChave left (NULL for none): a key serves one write only.
CREATE OR REPLACE FUNCTION fn_TomarChave()
    RETURNS CHAR(32) CHARACTER SET ascii
    NO SQL
BEGIN
    DECLARE v_chave CHAR(32) CHARACTER SET ascii DEFAULT CONVERT(@tilvar_chave USING ascii);
    SET @tilvar_chave = NULL;
    RETURN v_chave;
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

-- The old stored form of a password (before each had its own salt, 26_seguranca.sql), still
-- accepted at login: LOWER(SHA2(salt || password, 256)) over the UTF-8 bytes; refuses without a salt.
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

-- 1 when an amount (NULL counting as 0) is a whole number of cents.
CREATE OR REPLACE FUNCTION fn_EmCentavos(p_Valor DECIMAL(19,4))
    RETURNS TINYINT(1)
    DETERMINISTIC NO SQL
BEGIN
    RETURN COALESCE(p_Valor, 0) = ROUND(COALESCE(p_Valor, 0), 2);
END //

-- "No date": NULL and the zero date of the program's date scale (1899-12-30) are stored as NULL.
CREATE OR REPLACE FUNCTION fn_Data(p_Data DATETIME)
    RETURNS DATETIME
    DETERMINISTIC NO SQL
BEGIN
    RETURN IF(p_Data IS NULL OR p_Data < '1900-01-01', NULL, p_Data);
END //

DELIMITER ;
