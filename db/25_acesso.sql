-- The limit on password guessing: failed logins counted per company and name and per connection,
-- the wait that follows too many of them, and the record of failures, refusals and lock-outs that
-- the manager reads. The login itself (Sp_ConsultaLogin, 30_sessao.sql) applies the rule.
--
-- Every moment here is SYSDATE(): NOW() follows the session's own `timestamp`, which any
-- account may set, and a wait that a client can move is no wait.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- Failed logins in a row per company and name as typed (known or not, so that the answers do not
-- tell which names exist), from every workstation: the sum of login_nome_estacao. A right
-- password takes off that workstation's share; failures older than a day are forgotten. Every
-- login locks its row, so attempts at one name are checked one at a time.
CREATE TABLE IF NOT EXISTS login_contagem (
    CodEmpresa INT NOT NULL,
    Nome VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
    Falhas INT NOT NULL DEFAULT 0,
    UltimaFalha DATETIME NULL,
    BloqueadoAte DATETIME NULL,
    PRIMARY KEY (CodEmpresa, Nome)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The count per connection gave way to the count per workstation (login_estacao,
-- 26_seguranca.sql): a reconnect made a new connection with no failures.
DROP TABLE IF EXISTS login_conexao;

-- Each failed login (SENHA), each one that began a wait (BLOQUEIO, Espera = its seconds) and
-- each attempt refused during a wait without looking at the password (RECUSA, Espera = seconds
-- left), and each lifting of a name's waits by a manager or the admin tool (LIBERADO): the name
-- typed, the workstation (EstacaoID, 0 for none), its address and its connection. No password
-- is kept.
CREATE TABLE IF NOT EXISTS login_tentativa (
    TentativaID BIGINT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    Nome VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
    Evento VARCHAR(10) CHARACTER SET ascii NOT NULL,
    Espera INT NOT NULL DEFAULT 0,
    Estacao VARCHAR(255) NOT NULL DEFAULT '',
    No VARCHAR(100) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    Conexao BIGINT UNSIGNED NOT NULL,
    Momento DATETIME(6) NOT NULL,
    PRIMARY KEY (TentativaID),
    KEY ix_login_tentativa_data (CodEmpresa, Momento),
    KEY ix_login_tentativa_evento (CodEmpresa, Evento, Momento)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- When each manager last heard about lock-outs (at the main window's opening).
CREATE TABLE IF NOT EXISTS login_visita (
    Usuario INT NOT NULL,
    Momento DATETIME(6) NOT NULL,
    PRIMARY KEY (Usuario),
    CONSTRAINT fk_login_visita_usuario FOREIGN KEY (Usuario) REFERENCES usuario (Codigo) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DELIMITER //

-- Seconds to wait after this many failures in a row: none up to 5, then 30 s doubling with each
-- further failure, at most 15 min.
CREATE OR REPLACE FUNCTION adm_EsperaLogin(p_Falhas INT)
    RETURNS INT
    DETERMINISTIC NO SQL
BEGIN
    RETURN IF(p_Falhas <= 5, 0, LEAST(900, 30 * POW(2, LEAST(p_Falhas - 6, 5))));
END //

-- The node's last start by the server's clock (not the session's).
CREATE OR REPLACE FUNCTION adm_InicioNo()
    RETURNS DATETIME
    READS SQL DATA
BEGIN
    RETURN SYSDATE() - INTERVAL (SELECT CAST(g.VARIABLE_VALUE AS SIGNED)
                                   FROM information_schema.GLOBAL_STATUS g
                                  WHERE g.VARIABLE_NAME = 'UPTIME') + 2 SECOND;
END //

-- One line of the record, for the calling connection.
DROP PROCEDURE IF EXISTS adm_RegistrarTentativa //
CREATE PROCEDURE adm_RegistrarTentativa(IN p_CodEmpresa INT, IN p_Nome VARCHAR(100), IN p_Evento VARCHAR(10),
                                        IN p_Espera INT, IN p_Estacao INT)
    MODIFIES SQL DATA
BEGIN
    INSERT INTO login_tentativa (CodEmpresa, Nome, Evento, Espera, Estacao, EstacaoID, No, Conexao, Momento)
    VALUES (p_CodEmpresa, p_Nome, p_Evento, GREATEST(COALESCE(p_Espera, 0), 0),
            LEFT(SUBSTRING_INDEX(USER(), '@', -1), 255), COALESCE(p_Estacao, 0), fn_No(),
            CONNECTION_ID(), SYSDATE(6));
END //

-- The manager's list "Tentativas de Acesso": the failed and refused logins of the last p_Dias
-- days (1 to 365; 7 when not given), newest first, with whether the name is a user of the company.
DROP PROCEDURE IF EXISTS SP_ConsultaTentativasAcesso //
CREATE PROCEDURE SP_ConsultaTentativasAcesso(IN p_Dias INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    DECLARE v_dias INT DEFAULT LEAST(GREATEST(COALESCE(p_Dias, 7), 1), 365);
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT CAST(t.Momento AS DATETIME) AS DataHora,
           t.Nome AS Usuario,
           CAST(IF(u.Codigo IS NULL, 'NÃO', 'SIM') AS CHAR(3)) AS Cadastrado,
           CAST(CASE t.Evento
                    WHEN 'SENHA' THEN 'Senha inválida'
                    WHEN 'BLOQUEIO' THEN CONCAT('Senha inválida: bloqueado por ',
                                                IF(t.Espera < 60, CONCAT(t.Espera, ' s'),
                                                   CONCAT(t.Espera DIV 60, ' min')))
                    WHEN 'LIBERADO' THEN 'Bloqueio retirado'
                    ELSE 'Recusada durante o bloqueio'
                END AS CHAR(60)) AS Ocorrencia,
           CAST(CONCAT(IF(t.EstacaoID = 0, 'sem identificação', CONCAT('estação ', t.EstacaoID)),
                       ' (', t.Estacao, ')') AS CHAR(300)) AS Estacao,
           t.Conexao
      FROM login_tentativa t
      LEFT JOIN usuario u ON u.CodEmpresa = t.CodEmpresa AND u.Nome = t.Nome
     WHERE t.CodEmpresa = p_CodEmpresa
       AND t.Momento >= SYSDATE() - INTERVAL v_dias DAY
     ORDER BY t.Momento DESC, t.TentativaID DESC
     LIMIT 5000;
END //

-- For the manager logged in on this connection: how many lock-outs the company had since this
-- manager's previous visit (every one when there was none), and that moment; this visit is
-- then noted. One row: Bloqueios, UltimaVisita.
DROP PROCEDURE IF EXISTS SP_ConsultaBloqueiosAcesso //
CREATE PROCEDURE SP_ConsultaBloqueiosAcesso(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_usuario INT DEFAULT fn_SessaoUsuario();
    DECLARE v_desde DATETIME(6) DEFAULT NULL;
    DECLARE v_agora DATETIME(6) DEFAULT SYSDATE(6);
    DECLARE v_bloqueios INT DEFAULT 0;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT MAX(v.Momento) INTO v_desde FROM login_visita v WHERE v.Usuario = v_usuario;
    SELECT COUNT(*) INTO v_bloqueios
      FROM login_tentativa t
     WHERE t.CodEmpresa = p_CodEmpresa AND t.Evento = 'BLOQUEIO'
       AND t.Momento > COALESCE(v_desde, '1000-01-01');
    INSERT INTO login_visita (Usuario, Momento) VALUES (v_usuario, v_agora)
        ON DUPLICATE KEY UPDATE Momento = VALUES(Momento);
    SELECT v_bloqueios AS Bloqueios, CAST(v_desde AS DATETIME) AS UltimaVisita;
END //

DELIMITER ;
