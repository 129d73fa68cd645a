-- Passwords, workstations and session tokens.
--
-- A password is stored as an iterated SHA-256 with a random salt of its own (usuario.SenhaSal,
-- SenhaRodadas); the server compares, and no call returns the stored form. The installation-wide
-- form (fn_HashSenha, SenhaRodadas = 0) is still accepted and rewritten at the next right login.
-- A workstation proves who it is with an identity the admin tool issues (estacao); failed logins
-- are counted per workstation and per name (Sp_ConsultaLogin, 30_sessao.sql). Background
-- connections log in again with a token the server issued after a login (sessao_token), never
-- with the password.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- The salt (32 hex digits) and the rounds of each password; 0 rounds: the old installation-wide
-- form, LOWER(SHA2(CONCAT(salt, password), 256)).
ALTER TABLE usuario ADD COLUMN IF NOT EXISTS SenhaSal CHAR(32) CHARACTER SET ascii COLLATE ascii_bin NULL AFTER Senha;
ALTER TABLE usuario ADD COLUMN IF NOT EXISTS SenhaRodadas INT NOT NULL DEFAULT 0 AFTER SenhaSal;

-- Workstations the admin tool enrolled: the SHA-256 of each one's identity (the identity itself
-- lives only in that workstation's file).
CREATE TABLE IF NOT EXISTS estacao (
    EstacaoID INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    Chave CHAR(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    CriadaEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (EstacaoID),
    UNIQUE KEY uk_estacao_chave (Chave),
    KEY ix_estacao_empresa (CodEmpresa),
    CONSTRAINT fk_estacao_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Failed logins in a row per workstation, whatever the names (EstacaoID 0: every connection that
-- presents no known identity, together). Its wait refuses every login from that workstation.
CREATE TABLE IF NOT EXISTS login_estacao (
    CodEmpresa INT NOT NULL,
    EstacaoID INT NOT NULL,
    Falhas INT NOT NULL DEFAULT 0,
    UltimaFalha DATETIME NOT NULL,
    BloqueadoAte DATETIME NULL,
    PRIMARY KEY (CodEmpresa, EstacaoID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The failures of one name from one workstation. The name's count (login_contagem) is their sum;
-- the name's wait refuses only the workstations that failed that name.
CREATE TABLE IF NOT EXISTS login_nome_estacao (
    CodEmpresa INT NOT NULL,
    Nome VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
    EstacaoID INT NOT NULL,
    Falhas INT NOT NULL DEFAULT 0,
    UltimaFalha DATETIME NOT NULL,
    PRIMARY KEY (CodEmpresa, Nome, EstacaoID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

ALTER TABLE login_tentativa ADD COLUMN IF NOT EXISTS EstacaoID INT NOT NULL DEFAULT 0 AFTER Estacao;

-- Session tokens: the SHA-256 of each (the token itself is known to the workstation only), its
-- user and its last use. Deleted at logout and when the user's password changes; a token unused
-- for PrazoToken hours lapses.
CREATE TABLE IF NOT EXISTS sessao_token (
    Chave CHAR(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    CodEmpresa INT NOT NULL,
    Usuario INT NOT NULL,
    Criado DATETIME NOT NULL,
    UltimoUso DATETIME NOT NULL,
    PRIMARY KEY (Chave),
    KEY ix_sessao_token_usuario (Usuario),
    CONSTRAINT fk_sessao_token_usuario FOREIGN KEY (Usuario) REFERENCES usuario (Codigo) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DELIMITER //

-- Rounds of a new password's hash: about 20 ms of the server's time per login check.
CREATE OR REPLACE FUNCTION fn_RodadasSenha()
    RETURNS INT
    DETERMINISTIC NO SQL
BEGIN
    RETURN 10000;
END //

-- Iterated hash: h1 = SHA-256(salt bytes || password), h(i+1) = SHA-256(h(i) || password), the
-- password as UTF-8 bytes; 64 lower-case hex digits of the last.
CREATE OR REPLACE FUNCTION fn_SenhaIterada(p_Senha VARCHAR(255), p_Sal CHAR(32), p_Rodadas INT)
    RETURNS CHAR(64) CHARACTER SET ascii
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v_s VARBINARY(1020) DEFAULT CAST(CONVERT(COALESCE(p_Senha, '') USING utf8mb4) AS BINARY);
    DECLARE v_h VARBINARY(32) DEFAULT UNHEX(SHA2(CONCAT(UNHEX(COALESCE(p_Sal, '')), v_s), 256));
    DECLARE v_i INT DEFAULT 1;
    WHILE v_i < p_Rodadas DO
        SET v_h = UNHEX(SHA2(CONCAT(v_h, v_s), 256));
        SET v_i = v_i + 1;
    END WHILE;
    RETURN LOWER(HEX(v_h));
END //

-- The stored form of a new password: a fresh salt, the current rounds.
DROP PROCEDURE IF EXISTS adm_FormaSenha //
CREATE PROCEDURE adm_FormaSenha(IN p_Senha VARCHAR(255), OUT p_Forma CHAR(64) CHARACTER SET ascii,
                                OUT p_Sal CHAR(32) CHARACTER SET ascii, OUT p_Rodadas INT)
    NO SQL
BEGIN
    SET p_Sal = LOWER(HEX(RANDOM_BYTES(16)));
    SET p_Rodadas = fn_RodadasSenha();
    SET p_Forma = fn_SenhaIterada(p_Senha, p_Sal, p_Rodadas);
END //

-- 1 when the password matches the stored form. Every check costs the same: the old form, and a
-- name without a user (p_Forma NULL), compute the iterated hash too.
CREATE OR REPLACE FUNCTION fn_SenhaConfere(p_Senha VARCHAR(255), p_Forma CHAR(64), p_Sal CHAR(32),
                                           p_Rodadas INT)
    RETURNS TINYINT
    READS SQL DATA
BEGIN
    DECLARE v_calc CHAR(64) CHARACTER SET ascii;
    IF COALESCE(p_Rodadas, 0) > 0 THEN
        SET v_calc = fn_SenhaIterada(p_Senha, p_Sal, p_Rodadas);
    ELSE
        SET v_calc = fn_SenhaIterada(p_Senha, REPEAT('0', 32), fn_RodadasSenha());
        IF p_Forma IS NOT NULL THEN
            SET v_calc = fn_HashSenha(p_Senha);
        END IF;
    END IF;
    RETURN p_Forma IS NOT NULL AND v_calc = p_Forma;
END //

-- Stores a user's new password and ends the user's session tokens (a password change logs the
-- user's background connections out).
DROP PROCEDURE IF EXISTS adm_GravarSenha //
CREATE PROCEDURE adm_GravarSenha(IN p_Usuario INT, IN p_Senha VARCHAR(255))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_forma CHAR(64) CHARACTER SET ascii;
    DECLARE v_sal CHAR(32) CHARACTER SET ascii;
    DECLARE v_rodadas INT;
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL adm_FormaSenha(p_Senha, v_forma, v_sal, v_rodadas);
    IF @@in_transaction = 0 THEN -- the writes below are one transaction (Galera)
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    UPDATE usuario u SET u.Senha = v_forma, u.SenhaSal = v_sal, u.SenhaRodadas = v_rodadas
     WHERE u.Codigo = p_Usuario;
    DELETE FROM sessao_token WHERE Usuario = p_Usuario;
    IF v_tx THEN COMMIT; END IF;
END //

-- Secrets (passwords, session tokens) travel only on a protected channel: the Unix socket, a
-- loopback address, or TLS. p_Host is the client's host as the server sees it.
CREATE OR REPLACE FUNCTION fn_CanalProtegido(p_Host VARCHAR(255), p_Cifra VARCHAR(255))
    RETURNS TINYINT
    DETERMINISTIC NO SQL
BEGIN
    RETURN COALESCE(p_Cifra, '') <> ''
        OR p_Host IN ('localhost', '::1', '0:0:0:0:0:0:0:1')
        OR p_Host REGEXP '^(::ffff:)?127\\.[0-9]+\\.[0-9]+\\.[0-9]+$';
END //

-- Refuses a call that carries a secret over an unprotected channel.
DROP PROCEDURE IF EXISTS adm_VerificaCanal //
CREATE PROCEDURE adm_VerificaCanal()
    READS SQL DATA
BEGIN
    DECLARE v_host VARCHAR(255) DEFAULT SUBSTRING_INDEX(USER(), '@', -1);
    DECLARE v_cifra VARCHAR(255) DEFAULT '';
    IF NOT fn_CanalProtegido(v_host, '') THEN
        SELECT MAX(s.VARIABLE_VALUE) INTO v_cifra
          FROM information_schema.SESSION_STATUS s
         WHERE s.VARIABLE_NAME = 'SSL_CIPHER';
        IF NOT fn_CanalProtegido(v_host, v_cifra) THEN
            SIGNAL SQLSTATE '45000'
                SET MESSAGE_TEXT = 'Conexão sem criptografia: configure SSL=1 para o servidor de banco de dados.';
        END IF;
    END IF;
END //

-- The workstation this connection presented (SP_IdentificarEstacao) for the company; 0 for none
-- or an identity the company does not have.
CREATE OR REPLACE FUNCTION fn_EstacaoDaConexao(p_CodEmpresa INT)
    RETURNS INT
    READS SQL DATA
BEGIN
    RETURN COALESCE((SELECT e.EstacaoID FROM estacao e
                      WHERE e.Chave = LOWER(SHA2(CONVERT(@tilvar_estacao USING ascii), 256))
                        AND e.CodEmpresa = p_CodEmpresa), 0);
END //

-- The workstation presents its identity before a login; it only names whose failures count.
DROP PROCEDURE IF EXISTS SP_IdentificarEstacao //
CREATE PROCEDURE SP_IdentificarEstacao(IN p_Estacao VARCHAR(64), IN p_CodEmpresa INT,
                                       IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    DECLARE v_fora TINYINT DEFAULT @@in_transaction;
    CALL VerificaEmpresa(p_CodEmpresa, p_CodCnpj);
    SET @tilvar_estacao = NULLIF(p_Estacao, '');
    IF NOT v_fora THEN
        COMMIT; -- without autocommit the check's read began a transaction: the login would refuse it
    END IF;
END //

-- Enrols a workstation of the company: one row, Identidade (64 hex digits), shown this once.
DROP PROCEDURE IF EXISTS adm_CriarEstacao //
CREATE PROCEDURE adm_CriarEstacao(IN p_CodEmpresa INT)
    MODIFIES SQL DATA
BEGIN
    DECLARE v_id CHAR(64) CHARACTER SET ascii DEFAULT LOWER(HEX(RANDOM_BYTES(32)));
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    INSERT INTO estacao (CodEmpresa, Chave) VALUES (p_CodEmpresa, LOWER(SHA2(v_id, 256)));
    SELECT v_id AS Identidade, LAST_INSERT_ID() AS EstacaoID;
END //

-- Lifts the waits that stop a name: the name's count, and the counts of the workstations that
-- failed it. Recorded as LIBERADO.
DROP PROCEDURE IF EXISTS adm_LiberarNome //
CREATE PROCEDURE adm_LiberarNome(IN p_CodEmpresa INT, IN p_Nome VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_nome VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin DEFAULT COALESCE(p_Nome, '');
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    IF @@in_transaction = 0 THEN -- the writes below are one transaction (Galera)
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    UPDATE login_estacao e
      JOIN login_nome_estacao n ON n.CodEmpresa = e.CodEmpresa AND n.EstacaoID = e.EstacaoID
       SET e.Falhas = 0, e.BloqueadoAte = NULL
     WHERE n.CodEmpresa = p_CodEmpresa AND n.Nome = v_nome;
    DELETE FROM login_nome_estacao WHERE CodEmpresa = p_CodEmpresa AND Nome = v_nome;
    DELETE FROM login_contagem WHERE CodEmpresa = p_CodEmpresa AND Nome = v_nome;
    CALL adm_RegistrarTentativa(p_CodEmpresa, v_nome, 'LIBERADO', 0, 0);
    IF v_tx THEN COMMIT; END IF;
END //

-- tilvar-admin usuario desbloquear.
DROP PROCEDURE IF EXISTS adm_DesbloquearUsuario //
CREATE PROCEDURE adm_DesbloquearUsuario(IN p_CodEmpresa INT, IN p_Nome VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    CALL adm_LiberarNome(p_CodEmpresa, p_Nome);
END //

-- The manager's "Desbloquear" in "Tentativas de Acesso".
DROP PROCEDURE IF EXISTS SP_DesbloquearAcesso //
CREATE PROCEDURE SP_DesbloquearAcesso(IN p_Nome VARCHAR(100), IN p_CodEmpresa INT,
                                      IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    CALL adm_LiberarNome(p_CodEmpresa, p_Nome);
END //

-- Hours a session token lasts without being used.
CREATE OR REPLACE FUNCTION fn_PrazoToken()
    RETURNS INT
    DETERMINISTIC NO SQL
BEGIN
    RETURN 24;
END //

-- Right after a login on this connection: a token for the workstation's other connections of
-- the same session (one row, Token, 64 hex digits). Only its SHA-256 is kept.
DROP PROCEDURE IF EXISTS SP_EmitirTokenSessao //
CREATE PROCEDURE SP_EmitirTokenSessao(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_token CHAR(64) CHARACTER SET ascii DEFAULT LOWER(HEX(RANDOM_BYTES(32)));
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    CALL adm_VerificaCanal();
    IF @@in_transaction = 0 THEN -- the writes below are one transaction (Galera)
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    DELETE FROM sessao_token
     WHERE CodEmpresa = p_CodEmpresa AND UltimoUso < SYSDATE() - INTERVAL fn_PrazoToken() HOUR;
    INSERT INTO sessao_token (Chave, CodEmpresa, Usuario, Criado, UltimoUso)
    VALUES (LOWER(SHA2(v_token, 256)), p_CodEmpresa, fn_SessaoUsuario(), SYSDATE(), SYSDATE());
    IF v_tx THEN COMMIT; END IF;
    SELECT v_token AS Token;
END //

-- Logs the token's user in on this connection (a reconnect, a background connection): the
-- user's row as the login returns it. A token ended or lapsed is refused; it counts as no failed
-- login, and it grants no supervisor's consent.
DROP PROCEDURE IF EXISTS SP_RetomarSessao //
CREATE PROCEDURE SP_RetomarSessao(IN p_Token VARCHAR(64), IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_usuario INT DEFAULT NULL;
    DECLARE v_gerente TINYINT DEFAULT NULL;
    DECLARE v_chave CHAR(64) CHARACTER SET ascii DEFAULT LOWER(SHA2(CONVERT(COALESCE(p_Token, '') USING ascii), 256));
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaEmpresa(p_CodEmpresa, p_CodCnpj);
    CALL adm_VerificaCanal();
    SELECT u.Codigo, u.Gerente INTO v_usuario, v_gerente
      FROM sessao_token t
      JOIN usuario u ON u.Codigo = t.Usuario AND u.CodEmpresa = t.CodEmpresa
     WHERE t.Chave = v_chave AND t.CodEmpresa = p_CodEmpresa
       AND t.UltimoUso >= SYSDATE() - INTERVAL fn_PrazoToken() HOUR;
    IF v_usuario IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Sessão não iniciada: entre com usuário e senha.';
    END IF;
    IF @@in_transaction = 0 THEN -- the writes below are one transaction (Galera)
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    UPDATE sessao_token t SET t.UltimoUso = SYSDATE() WHERE t.Chave = v_chave;
    CALL adm_RegistrarSessao(p_CodEmpresa, v_usuario, v_gerente, 0);
    IF v_tx THEN COMMIT; END IF;
    SELECT u.Codigo, u.Nome, u.Gerente, u.TCaixa, u.Caixa, COALESCE(c.NomeCaixa, '') AS NomeCaixa
      FROM usuario u
      LEFT JOIN caixa c ON c.CaixaID = u.Caixa
     WHERE u.Codigo = v_usuario;
END //

-- Logout: the token ends, and so does the login on this connection.
DROP PROCEDURE IF EXISTS SP_EncerrarSessao //
CREATE PROCEDURE SP_EncerrarSessao(IN p_Token VARCHAR(64), IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaEmpresa(p_CodEmpresa, p_CodCnpj);
    IF @@in_transaction = 0 THEN -- the writes below are one transaction (Galera)
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    DELETE FROM sessao_token
     WHERE Chave = LOWER(SHA2(CONVERT(COALESCE(p_Token, '') USING ascii), 256))
       AND CodEmpresa = p_CodEmpresa;
    DELETE FROM sessao
     WHERE Token = CONVERT(@tilvar_sessao USING ascii) COLLATE ascii_bin AND Token <> ''
       AND Conexao = CONNECTION_ID();
    IF v_tx THEN COMMIT; END IF;
    SET @tilvar_sessao = NULL;
END //

DELIMITER ;
