-- Session: the company lookup, the login lookup and the users registry.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

-- Company lookup at start-up: one row when code, CNPJ (by digits) and status all match and the
-- calling account belongs to that company, otherwise no row. The only procedure without the
-- tenant check (which raises an error instead of answering with no row). Cnpj comes back punctuated
-- (NN.NNN.NNN/NNNN-NN), as printed on receipts. NFCe: 1 when the company issues NFC-e (read at
-- start-up by the till); CRT: its tax regime (0 without fiscal data).
DROP PROCEDURE IF EXISTS SP_ConsultaEmpresa //
CREATE PROCEDURE SP_ConsultaEmpresa(IN p_CodigoEmpresa INT, IN p_Cnpj VARCHAR(100), IN p_Estatus VARCHAR(10))
    READS SQL DATA
BEGIN
    SELECT e.CodigoEmpresa,
           CAST(CONCAT(SUBSTRING(e.Cnpj, 1, 2), '.', SUBSTRING(e.Cnpj, 3, 3), '.', SUBSTRING(e.Cnpj, 6, 3),
                       '/', SUBSTRING(e.Cnpj, 9, 4), '-', SUBSTRING(e.Cnpj, 13, 2))
                AS CHAR(18) CHARACTER SET utf8mb4) AS Cnpj,
           e.RazaoSocial, e.Endereco, e.Numero,
           COALESCE((SELECT f.Ativo FROM empresa_fiscal f WHERE f.CodEmpresa = e.CodigoEmpresa), 0) AS NFCe,
           COALESCE((SELECT f.CRT FROM empresa_fiscal f WHERE f.CodEmpresa = e.CodigoEmpresa), 0) AS CRT
      FROM empresa e
     WHERE e.CodigoEmpresa = p_CodigoEmpresa
       AND e.CodigoEmpresa <=> fn_EmpresaDaConta()
       AND e.Cnpj = REGEXP_REPLACE(COALESCE(p_Cnpj, ''), '[^0-9]', '')
       AND e.Estatus = p_Estatus;
END //

-- Login lookup: the user's row (Codigo, Nome, Gerente, TCaixa, Caixa, NomeCaixa) only when the
-- name matches exactly (case and spaces count) and the password matches the stored form (the
-- server compares: no call returns it); otherwise no row. A successful login makes that user the
-- one who acts on this connection (and a manager's gives one consent); a failed one leaves the
-- connection's session as it was. The password travels only on a protected channel
-- (adm_VerificaCanal). A password in the old installation-wide form is rewritten with a salt of
-- its own at its first right login.
-- Guessing is limited (25_acesso.sql, 26_seguranca.sql): failures are counted per workstation
-- (the identity it presented, SP_IdentificarEstacao; none: one shared unknown workstation) and
-- per name from each workstation. After more than 5 failures in a row on a workstation, every
-- login from it is refused during the wait that follows (30 s doubling up to 15 min) without a
-- look at the password; after more than 5 failures at a name (from all workstations), the
-- workstations that failed that name are refused it likewise, while a workstation that has not
-- failed it is still checked: a till's failures slow that till first, and nobody locks a name
-- for everyone. The failure that begins a wait says so too. A right password clears that
-- workstation's failures and its share of the name's. Known and unknown names take the same
-- path (the hash is computed, the name row counted and locked either way).
-- A failure is committed before anything is answered, so no answer comes out of an attempt
-- that was not counted; a call inside the caller's open transaction (which could roll the count
-- back) is refused.
DROP PROCEDURE IF EXISTS Sp_ConsultaLogin //
CREATE PROCEDURE Sp_ConsultaLogin(IN p_Nome VARCHAR(100), IN p_Senha VARCHAR(255),
                                  IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_fora TINYINT DEFAULT @@in_transaction;
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_nome VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin DEFAULT COALESCE(p_Nome, '');
    DECLARE v_est INT DEFAULT 0;
    DECLARE v_usuario INT DEFAULT NULL;
    DECLARE v_gerente TINYINT;
    DECLARE v_forma CHAR(64) CHARACTER SET ascii DEFAULT NULL;
    DECLARE v_sal CHAR(32) CHARACTER SET ascii DEFAULT NULL;
    DECLARE v_rodadas INT DEFAULT NULL;
    DECLARE v_agora DATETIME;
    DECLARE v_falhas INT DEFAULT NULL;      -- the name's, from every workstation
    DECLARE v_ultima DATETIME DEFAULT NULL;
    DECLARE v_ate DATETIME DEFAULT NULL;
    DECLARE v_nfalhas INT DEFAULT NULL;     -- the name's from this workstation
    DECLARE v_nultima DATETIME DEFAULT NULL;
    DECLARE v_efalhas INT DEFAULT NULL;     -- this workstation's, every name
    DECLARE v_eultima DATETIME DEFAULT NULL;
    DECLARE v_eate DATETIME DEFAULT NULL;
    DECLARE v_fim DATETIME DEFAULT NULL;
    DECLARE v_espera INT DEFAULT 0;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    IF v_fora THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O login não é aceito dentro de uma transação.';
    END IF;
    CALL adm_VerificaCanal();
    -- The name's count is locked before the password is looked at, so attempts at one name are
    -- checked one at a time; where it has no row yet the gap is locked (repeatable read), and of
    -- two first failures at once one is a deadlock's victim, rolled back without an answer.
    SET TRANSACTION ISOLATION LEVEL REPEATABLE READ;
    START TRANSACTION;
    SET v_tx = 1;
    CALL VerificaEmpresa(p_CodEmpresa, p_CodCnpj);
    SET v_est = fn_EstacaoDaConexao(p_CodEmpresa);
    SELECT MAX(n.Falhas), MAX(n.UltimaFalha), MAX(n.BloqueadoAte) INTO v_falhas, v_ultima, v_ate
      FROM login_contagem n
     WHERE n.CodEmpresa = p_CodEmpresa AND n.Nome = v_nome
       FOR UPDATE;
    SELECT MAX(k.Falhas), MAX(k.UltimaFalha), MAX(k.BloqueadoAte) INTO v_efalhas, v_eultima, v_eate
      FROM login_estacao k
     WHERE k.CodEmpresa = p_CodEmpresa AND k.EstacaoID = v_est
       FOR UPDATE;
    SELECT MAX(x.Falhas), MAX(x.UltimaFalha) INTO v_nfalhas, v_nultima
      FROM login_nome_estacao x
     WHERE x.CodEmpresa = p_CodEmpresa AND x.Nome = v_nome AND x.EstacaoID = v_est;
    SET v_agora = SYSDATE(); -- once the rows are ours
    -- In a row: a day without failures forgets the earlier ones.
    IF v_ultima < v_agora - INTERVAL 1 DAY THEN SET v_falhas = 0; END IF;
    IF v_nultima < v_agora - INTERVAL 1 DAY THEN SET v_nfalhas = 0; END IF;
    IF v_eultima < v_agora - INTERVAL 1 DAY THEN SET v_efalhas = 0; END IF;
    SET v_falhas = COALESCE(v_falhas, 0), v_nfalhas = COALESCE(v_nfalhas, 0),
        v_efalhas = COALESCE(v_efalhas, 0);
    -- This workstation's wait, and the name's wait where this workstation failed the name.
    SET v_fim = GREATEST(COALESCE(v_eate, v_agora), IF(v_nfalhas > 0, COALESCE(v_ate, v_agora), v_agora));
    IF v_fim > v_agora THEN
        CALL adm_RegistrarTentativa(p_CodEmpresa, v_nome, 'RECUSA', TIMESTAMPDIFF(SECOND, v_agora, v_fim), v_est);
        COMMIT;
        SET v_tx = 0;
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'Muitas tentativas inválidas. Aguarde alguns instantes e tente novamente.';
    END IF;
    SELECT MAX(u.Codigo), MAX(u.Gerente), MAX(u.Senha), MAX(u.SenhaSal), MAX(u.SenhaRodadas)
      INTO v_usuario, v_gerente, v_forma, v_sal, v_rodadas
      FROM usuario u
     WHERE u.CodEmpresa = p_CodEmpresa
       AND u.Nome = v_nome;
    IF NOT fn_SenhaConfere(p_Senha, v_forma, v_sal, v_rodadas) THEN
        SET v_usuario = NULL;
        SET v_falhas = v_falhas + 1, v_nfalhas = v_nfalhas + 1, v_efalhas = v_efalhas + 1;
        SET v_espera = GREATEST(adm_EsperaLogin(v_falhas), adm_EsperaLogin(v_efalhas));
        INSERT INTO login_contagem (CodEmpresa, Nome, Falhas, UltimaFalha, BloqueadoAte)
        VALUES (p_CodEmpresa, v_nome, v_falhas, v_agora,
                IF(adm_EsperaLogin(v_falhas) > 0, v_agora + INTERVAL adm_EsperaLogin(v_falhas) SECOND, NULL))
        ON DUPLICATE KEY UPDATE Falhas = VALUES(Falhas), UltimaFalha = VALUES(UltimaFalha),
                                BloqueadoAte = VALUES(BloqueadoAte);
        INSERT INTO login_nome_estacao (CodEmpresa, Nome, EstacaoID, Falhas, UltimaFalha)
        VALUES (p_CodEmpresa, v_nome, v_est, v_nfalhas, v_agora)
        ON DUPLICATE KEY UPDATE Falhas = VALUES(Falhas), UltimaFalha = VALUES(UltimaFalha);
        INSERT INTO login_estacao (CodEmpresa, EstacaoID, Falhas, UltimaFalha, BloqueadoAte)
        VALUES (p_CodEmpresa, v_est, v_efalhas, v_agora,
                IF(adm_EsperaLogin(v_efalhas) > 0, v_agora + INTERVAL adm_EsperaLogin(v_efalhas) SECOND, NULL))
        ON DUPLICATE KEY UPDATE Falhas = VALUES(Falhas), UltimaFalha = VALUES(UltimaFalha),
                                BloqueadoAte = VALUES(BloqueadoAte);
        CALL adm_RegistrarTentativa(p_CodEmpresa, v_nome, IF(v_espera > 0, 'BLOQUEIO', 'SENHA'), v_espera, v_est);
        COMMIT;
        SET v_tx = 0;
        IF v_espera > 0 THEN
            SIGNAL SQLSTATE '45000'
                SET MESSAGE_TEXT = 'Muitas tentativas inválidas. Aguarde alguns instantes e tente novamente.';
        END IF;
    ELSE
        IF v_rodadas < fn_RodadasSenha() THEN
            CALL adm_GravarSenha(v_usuario, p_Senha); -- the old form (or fewer rounds) rewritten
        END IF;
        IF v_nfalhas > 0 OR v_ate IS NOT NULL THEN -- this workstation's share of the name's count
            UPDATE login_contagem c
               SET c.Falhas = GREATEST(v_falhas - v_nfalhas, 0),
                   c.BloqueadoAte = IF(v_falhas - v_nfalhas > 5, c.BloqueadoAte, NULL)
             WHERE c.CodEmpresa = p_CodEmpresa AND c.Nome = v_nome;
            DELETE FROM login_nome_estacao
             WHERE CodEmpresa = p_CodEmpresa AND Nome = v_nome AND EstacaoID = v_est;
        END IF;
        IF v_efalhas > 0 OR v_eate IS NOT NULL THEN
            UPDATE login_estacao k SET k.Falhas = 0, k.BloqueadoAte = NULL
             WHERE k.CodEmpresa = p_CodEmpresa AND k.EstacaoID = v_est;
        END IF;
        CALL adm_RegistrarSessao(p_CodEmpresa, v_usuario, v_gerente, 1);
        COMMIT;
        SET v_tx = 0;
    END IF;
    SELECT u.Codigo, u.Nome, u.Gerente, u.TCaixa, u.Caixa,
           COALESCE(c.NomeCaixa, '') AS NomeCaixa
      FROM usuario u
      LEFT JOIN caixa c ON c.CaixaID = u.Caixa
     WHERE u.Codigo = v_usuario;
    COMMIT; -- without autocommit the read above began a transaction; none is left open
END //

-- Every user of the company, with the columns of the login lookup. Nothing of a password leaves
-- the server.
DROP PROCEDURE IF EXISTS SP_ConsultarUsuario //
CREATE PROCEDURE SP_ConsultarUsuario(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT u.Codigo, u.Nome, u.Gerente, u.TCaixa, u.Caixa,
           COALESCE(c.NomeCaixa, '') AS NomeCaixa
      FROM usuario u
      LEFT JOIN caixa c ON c.CaixaID = u.Caixa
     WHERE u.CodEmpresa = p_CodEmpresa
     ORDER BY u.Codigo;
END //

-- New login. The password arrives in plain text (on a protected channel) and is stored in its
-- salted, iterated form (adm_FormaSenha).
-- Caixa 0 means no register. An empty name or one already used in the company is refused.
DROP PROCEDURE IF EXISTS SP_InserirUsuario //
CREATE PROCEDURE SP_InserirUsuario(IN p_Nome VARCHAR(100), IN p_Senha VARCHAR(255), IN p_Caixa INT,
                                   IN p_Gerente INT, IN p_TCaixa INT,
                                   IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_forma CHAR(64) CHARACTER SET ascii;
    DECLARE v_sal CHAR(32) CHARACTER SET ascii;
    DECLARE v_rodadas INT;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF p_Nome IS NULL OR TRIM(p_Nome) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do usuário.';
    END IF;
    IF COALESCE(p_Caixa, 0) <> 0 AND NOT EXISTS (
            SELECT 1 FROM caixa c WHERE c.CaixaID = p_Caixa AND c.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Caixa não encontrado nesta empresa.';
    END IF;
    IF EXISTS (SELECT 1 FROM usuario u
                WHERE u.CodEmpresa = p_CodEmpresa AND u.Nome = p_Nome COLLATE utf8mb4_nopad_bin) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Já existe um usuário com este nome.';
    END IF;
    CALL adm_VerificaCanal();
    CALL adm_FormaSenha(p_Senha, v_forma, v_sal, v_rodadas);
    INSERT INTO usuario (CodEmpresa, Nome, Senha, SenhaSal, SenhaRodadas, Gerente, TCaixa, Caixa)
    VALUES (p_CodEmpresa, p_Nome, v_forma, v_sal, v_rodadas,
            IF(COALESCE(p_Gerente, 0) <> 0, 1, 0), IF(COALESCE(p_TCaixa, 0) <> 0, 1, 0),
            NULLIF(p_Caixa, 0));
END //

-- Changes a login. A NULL or empty password keeps the stored one; a new one is stored in its
-- salted form and ends the user's session tokens (adm_GravarSenha). Caixa 0 keeps the user's
-- register.
-- The company's last manager cannot lose the manager flag.
DROP PROCEDURE IF EXISTS SP_AlterarUsuario //
CREATE PROCEDURE SP_AlterarUsuario(IN p_Nome VARCHAR(100), IN p_Senha VARCHAR(255), IN p_Caixa INT,
                                   IN p_Codigo INT, IN p_Gerente INT, IN p_TCaixa INT,
                                   IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_gerente TINYINT DEFAULT NULL;
    DECLARE v_outros INT DEFAULT 0;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF p_Nome IS NULL OR TRIM(p_Nome) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do usuário.';
    END IF;
    IF COALESCE(p_Caixa, 0) <> 0 AND NOT EXISTS (
            SELECT 1 FROM caixa c WHERE c.CaixaID = p_Caixa AND c.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Caixa não encontrado nesta empresa.';
    END IF;
    IF COALESCE(p_Senha, '') <> '' THEN
        CALL adm_VerificaCanal();
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    SELECT u.Gerente INTO v_gerente
      FROM usuario u
     WHERE u.Codigo = p_Codigo AND u.CodEmpresa = p_CodEmpresa
       FOR UPDATE;
    IF v_gerente IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Usuário não encontrado.';
    END IF;
    IF v_gerente = 1 AND COALESCE(p_Gerente, 0) = 0 THEN
        -- a manager taken away: conflicts with any other on the cluster (revisao_gerentes)
        INSERT INTO revisao_gerentes (CodEmpresa, Revisao) VALUES (p_CodEmpresa, 1)
            ON DUPLICATE KEY UPDATE Revisao = Revisao + 1;
    END IF;
    IF EXISTS (SELECT 1 FROM usuario u
                WHERE u.CodEmpresa = p_CodEmpresa AND u.Nome = p_Nome COLLATE utf8mb4_nopad_bin
                  AND u.Codigo <> p_Codigo) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Já existe um usuário com este nome.';
    END IF;
    SELECT COUNT(*) INTO v_outros
      FROM usuario u
     WHERE u.CodEmpresa = p_CodEmpresa AND u.Gerente = 1 AND u.Codigo <> p_Codigo
       FOR UPDATE;
    IF v_gerente = 1 AND COALESCE(p_Gerente, 0) = 0 AND v_outros = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A empresa precisa de ao menos um gerente.';
    END IF;
    UPDATE usuario u
       SET u.Nome = p_Nome,
           u.Caixa = IF(COALESCE(p_Caixa, 0) = 0, u.Caixa, p_Caixa),
           u.Gerente = IF(COALESCE(p_Gerente, 0) <> 0, 1, 0),
           u.TCaixa = IF(COALESCE(p_TCaixa, 0) <> 0, 1, 0)
     WHERE u.Codigo = p_Codigo AND u.CodEmpresa = p_CodEmpresa;
    IF COALESCE(p_Senha, '') <> '' THEN
        CALL adm_GravarSenha(p_Codigo, p_Senha);
    END IF;
    IF v_tx THEN COMMIT; END IF;
END //

-- Deletes a login (its history keeps the names it recorded). The company's last manager
-- cannot be deleted.
DROP PROCEDURE IF EXISTS SP_DeletarUsuario //
CREATE PROCEDURE SP_DeletarUsuario(IN p_Codigo INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_gerente TINYINT DEFAULT NULL;
    DECLARE v_outros INT DEFAULT 0;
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
    SELECT u.Gerente INTO v_gerente
      FROM usuario u
     WHERE u.Codigo = p_Codigo AND u.CodEmpresa = p_CodEmpresa
       FOR UPDATE;
    IF v_gerente IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Usuário não encontrado.';
    END IF;
    IF v_gerente = 1 THEN
        -- a manager taken away: conflicts with any other on the cluster (revisao_gerentes)
        INSERT INTO revisao_gerentes (CodEmpresa, Revisao) VALUES (p_CodEmpresa, 1)
            ON DUPLICATE KEY UPDATE Revisao = Revisao + 1;
    END IF;
    SELECT COUNT(*) INTO v_outros
      FROM usuario u
     WHERE u.CodEmpresa = p_CodEmpresa AND u.Gerente = 1 AND u.Codigo <> p_Codigo
       FOR UPDATE;
    IF v_gerente = 1 AND v_outros = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Não é possível excluir o último gerente da empresa.';
    END IF;
    DELETE u FROM usuario u WHERE u.Codigo = p_Codigo AND u.CodEmpresa = p_CodEmpresa;
    IF v_tx THEN COMMIT; END IF;
END //

DELIMITER ;
